// Per-class lists of the fields a scene or template sets and of the public operations that buttons,
// events and the console call. One list serves the scene loader, `print field`, `set` and `call`.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/assets.h"
#include "engine/math.h"
#include "engine/object.h"

namespace eng {

class GameObject;
class Component;
struct ButtonAction;

// What a reference path resolves against while a file is being built.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // "@A/B" inside the file being built, or nullptr with a reason.
    virtual GameObject* ResolvePath(std::string_view path, std::string& error) const = 0;
};

// Picks the target of a reference field from the object a path names.
using RefResolver = Object* (*)(GameObject&);

namespace fields {
bool Load(const nlohmann::json& j, int& v, const LoadContext&, std::string& err);
bool Load(const nlohmann::json& j, float& v, const LoadContext&, std::string& err);
bool Load(const nlohmann::json& j, bool& v, const LoadContext&, std::string& err);
bool Load(const nlohmann::json& j, std::string& v, const LoadContext&, std::string& err);
bool Load(const nlohmann::json& j, Vec2& v, const LoadContext&, std::string& err);
bool Load(const nlohmann::json& j, Vec3& v, const LoadContext&, std::string& err);
bool Load(const nlohmann::json& j, Color& v, const LoadContext&, std::string& err);
bool Load(const nlohmann::json& j, Quat& v, const LoadContext&, std::string& err);
bool Load(const nlohmann::json& j, TemplateRef& v, const LoadContext&, std::string& err);
bool Load(const nlohmann::json& j, Sprite& v, const LoadContext&, std::string& err);
bool Load(const nlohmann::json& j, ClipRef& v, const LoadContext&, std::string& err);
bool Load(const nlohmann::json& j, ButtonAction& v, const LoadContext&, std::string& err);
bool LoadRef(const nlohmann::json& j, RefBase& v, RefResolver resolve, const char* typeName,
             const LoadContext&, std::string& err);
bool IsArray(const nlohmann::json& j);
bool IsObject(const nlohmann::json& j);
std::vector<std::string> ObjectKeys(const nlohmann::json& j);
const nlohmann::json& ObjectAt(const nlohmann::json& j, const std::string& key);
size_t ArraySize(const nlohmann::json& j);
const nlohmann::json& ArrayAt(const nlohmann::json& j, size_t i);

std::string Print(int v);
std::string Print(float v);
std::string Print(bool v);
std::string Print(const std::string& v);
std::string Print(Vec2 v);
std::string Print(Vec3 v);
std::string Print(Color v);
std::string Print(Quat v);
std::string Print(const TemplateRef& v);
std::string Print(const Sprite& v);
std::string Print(const ClipRef& v);
std::string Print(const ButtonAction& v);
std::string PrintRef(const RefBase& v);

// Text forms used by the console's `set`: ints, floats, true/false, "quoted strings", object
// names (or none) for references.
bool Parse(std::string_view s, int& v);
bool Parse(std::string_view s, float& v);
bool Parse(std::string_view s, bool& v);
bool Parse(std::string_view s, std::string& v);
bool Parse(std::string_view s, Vec2& v);
bool Parse(std::string_view s, Vec3& v);
bool Parse(std::string_view s, Color& v);
// A rotation as its four quaternion components (x y z w).
bool Parse(std::string_view s, Quat& v);
bool Parse(std::string_view s, TemplateRef& v);
bool Parse(std::string_view s, Sprite& v);
bool Parse(std::string_view s, ClipRef& v);
bool Parse(std::string_view s, ButtonAction& v);
bool ParseRef(std::string_view s, RefBase& v, RefResolver resolve);

template <class T>
Object* ResolveAs(GameObject& o);
}  // namespace fields

// One field: how to load it from a scene file, print it and set it from text.
class FieldCodec {
public:
    virtual ~FieldCodec() = default;
    virtual bool Load(const nlohmann::json& j, const LoadContext& ctx, std::string& err) = 0;
    virtual std::string Print() const = 0;
    virtual bool Parse(std::string_view text) = 0;
};

template <class T>
struct FieldTraits {
    static bool Load(const nlohmann::json& j, T& v, const LoadContext& c, std::string& e) {
        return fields::Load(j, v, c, e);
    }
    static std::string Print(const T& v) { return fields::Print(v); }
    static bool Parse(std::string_view s, T& v) { return fields::Parse(s, v); }
};

template <class T>
struct FieldTraits<Ref<T>> {
    static bool Load(const nlohmann::json& j, Ref<T>& v, const LoadContext& c, std::string& e) {
        return fields::LoadRef(j, v, &fields::ResolveAs<T>, typeid(T).name(), c, e);
    }
    static std::string Print(const Ref<T>& v) { return fields::PrintRef(v); }
    static bool Parse(std::string_view s, Ref<T>& v) {
        return fields::ParseRef(s, v, &fields::ResolveAs<T>);
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static bool Load(const nlohmann::json& j, std::vector<T>& v, const LoadContext& c,
                     std::string& e) {
        if (!fields::IsArray(j)) {
            e = "expected an array";
            return false;
        }
        std::vector<T> out(fields::ArraySize(j));
        for (size_t i = 0; i < out.size(); ++i) {
            if (!FieldTraits<T>::Load(fields::ArrayAt(j, i), out[i], c, e)) {
                e = "entry " + std::to_string(i) + ": " + e;
                return false;
            }
        }
        v = std::move(out);
        return true;
    }
    static std::string Print(const std::vector<T>& v) {
        std::string s = "[";
        for (size_t i = 0; i < v.size(); ++i) {
            if (i) s += ' ';
            s += FieldTraits<T>::Print(v[i]);
        }
        return s + "]";
    }
    // "[a b c]": entries separated by spaces.
    static bool Parse(std::string_view s, std::vector<T>& v) {
        if (s.size() < 2 || s.front() != '[' || s.back() != ']') return false;
        s = s.substr(1, s.size() - 2);
        std::vector<T> out;
        while (!s.empty()) {
            size_t start = s.find_first_not_of(' ');
            if (start == std::string_view::npos) break;
            s = s.substr(start);
            size_t end = s.find(' ');
            T item{};
            if (!FieldTraits<T>::Parse(s.substr(0, end), item)) return false;
            out.push_back(std::move(item));
            if (end == std::string_view::npos) break;
            s = s.substr(end);
        }
        v = std::move(out);
        return true;
    }
};

class FieldMap;

// A plain record with its own field list (`void Fields(FieldMap&)`), loaded from a JSON object.
template <class T>
concept FieldRecord = !std::is_base_of_v<Object, T> && requires(T t, FieldMap& f) {
    t.Fields(f);
};

template <FieldRecord T>
struct FieldTraits<T> {
    static bool Load(const nlohmann::json& j, T& v, const LoadContext& c, std::string& e);
    static std::string Print(const T& v);
    static bool Parse(std::string_view, T&) { return false; }
};

template <class T>
class TypedFieldCodec final : public FieldCodec {
public:
    explicit TypedFieldCodec(T& v) : v_(v) {}
    bool Load(const nlohmann::json& j, const LoadContext& c, std::string& e) override {
        return FieldTraits<T>::Load(j, v_, c, e);
    }
    std::string Print() const override { return FieldTraits<T>::Print(v_); }
    bool Parse(std::string_view s) override { return FieldTraits<T>::Parse(s, v_); }

private:
    T& v_;
};

// The fields of one component instance, in declaration order.
class FieldMap {
public:
    template <class T>
    void operator()(std::string_view name, T& value) {
        entries_.push_back({std::string(name), std::make_unique<TypedFieldCodec<T>>(value)});
    }
    struct Entry {
        std::string name;
        std::unique_ptr<FieldCodec> codec;
    };
    const std::vector<Entry>& entries() const { return entries_; }
    FieldCodec* Find(std::string_view name) const;

private:
    std::vector<Entry> entries_;
};

template <FieldRecord T>
bool FieldTraits<T>::Load(const nlohmann::json& j, T& v, const LoadContext& c, std::string& e) {
    if (!fields::IsObject(j)) {
        e = "expected an object";
        return false;
    }
    T out{};
    FieldMap fm;
    out.Fields(fm);
    for (const std::string& key : fields::ObjectKeys(j)) {
        FieldCodec* codec = fm.Find(key);
        if (!codec) {
            e = "no field '" + key + "'";
            return false;
        }
        if (!codec->Load(fields::ObjectAt(j, key), c, e)) {
            e = key + ": " + e;
            return false;
        }
    }
    v = std::move(out);
    return true;
}

template <FieldRecord T>
std::string FieldTraits<T>::Print(const T& v) {
    FieldMap fm;
    const_cast<T&>(v).Fields(fm);
    std::string s = "{";
    for (size_t i = 0; i < fm.entries().size(); ++i) {
        if (i) s += ' ';
        s += fm.entries()[i].name + "=" + fm.entries()[i].codec->Print();
    }
    return s + "}";
}

// The argument a button, an event or the console passes to a handler.
using HandlerArg = std::variant<std::monostate, int, float, std::string, Ref<GameObject>>;
std::string DescribeArg(const HandlerArg& a);

// The public operations of one component instance.
class HandlerMap {
public:
    struct Entry {
        std::string name;
        std::function<bool(const HandlerArg&, std::string& err)> call;
        bool takesArgument = true;  // false: an operation without a parameter
    };
    template <class C>
    void operator()(std::string_view name, void (C::*m)());
    template <class C>
    void operator()(std::string_view name, void (C::*m)(int));
    template <class C>
    void operator()(std::string_view name, void (C::*m)(float));
    template <class C>
    void operator()(std::string_view name, void (C::*m)(std::string));
    template <class C>
    void operator()(std::string_view name, void (C::*m)(const std::string&));
    template <class C>
    void operator()(std::string_view name, void (C::*m)(GameObject*));

    explicit HandlerMap(Component& self) : self_(self) {}
    const std::vector<Entry>& entries() const { return entries_; }
    const Entry* Find(std::string_view name) const;

private:
    template <class C>
    C& Self() {
        return static_cast<C&>(self_);
    }
    Component& self_;
    std::vector<Entry> entries_;
};

template <class C>
void HandlerMap::operator()(std::string_view name, void (C::*m)()) {
    entries_.push_back({std::string(name),
                        [this, m](const HandlerArg&, std::string&) {
                            (Self<C>().*m)();
                            return true;
                        },
                        false});
}
template <class C>
void HandlerMap::operator()(std::string_view name, void (C::*m)(int)) {
    entries_.push_back({std::string(name), [this, m](const HandlerArg& a, std::string& err) {
                            if (auto* i = std::get_if<int>(&a)) {
                                (Self<C>().*m)(*i);
                                return true;
                            }
                            err = "expects an int argument";
                            return false;
                        }});
}
template <class C>
void HandlerMap::operator()(std::string_view name, void (C::*m)(float)) {
    entries_.push_back({std::string(name), [this, m](const HandlerArg& a, std::string& err) {
                            if (auto* f = std::get_if<float>(&a)) {
                                (Self<C>().*m)(*f);
                                return true;
                            }
                            if (auto* i = std::get_if<int>(&a)) {
                                (Self<C>().*m)(static_cast<float>(*i));
                                return true;
                            }
                            err = "expects a number argument";
                            return false;
                        }});
}
template <class C>
void HandlerMap::operator()(std::string_view name, void (C::*m)(std::string)) {
    entries_.push_back({std::string(name), [this, m](const HandlerArg& a, std::string& err) {
                            if (auto* s = std::get_if<std::string>(&a)) {
                                (Self<C>().*m)(*s);
                                return true;
                            }
                            err = "expects a string argument";
                            return false;
                        }});
}
template <class C>
void HandlerMap::operator()(std::string_view name, void (C::*m)(const std::string&)) {
    entries_.push_back({std::string(name), [this, m](const HandlerArg& a, std::string& err) {
                            if (auto* s = std::get_if<std::string>(&a)) {
                                (Self<C>().*m)(*s);
                                return true;
                            }
                            err = "expects a string argument";
                            return false;
                        }});
}
template <class C>
void HandlerMap::operator()(std::string_view name, void (C::*m)(GameObject*)) {
    entries_.push_back({std::string(name), [this, m](const HandlerArg& a, std::string& err) {
                            if (auto* r = std::get_if<Ref<GameObject>>(&a)) {
                                (Self<C>().*m)(r->get());
                                return true;
                            }
                            if (std::holds_alternative<std::monostate>(a)) {
                                (Self<C>().*m)(nullptr);
                                return true;
                            }
                            err = "expects an object argument";
                            return false;
                        }});
}

}  // namespace eng
