// Per-class lists of the fields a scene or template sets and of the public operations that buttons,
// events and the console call. One list serves the scene loader, `print field`, `set` and `call`.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/assets.h"
#include "engine/detail/reflect_each.h"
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

// A fixed-length array: the same text as a list, with exactly N entries.
template <class T, size_t N>
struct FieldTraits<std::array<T, N>> {
    using List = FieldTraits<std::vector<T>>;
    static bool Load(const nlohmann::json& j, std::array<T, N>& v, const LoadContext& c,
                     std::string& e) {
        std::vector<T> list;
        if (!List::Load(j, list, c, e)) return false;
        if (list.size() != N) {
            e = "expected an array of " + std::to_string(N) + " entries";
            return false;
        }
        std::move(list.begin(), list.end(), v.begin());
        return true;
    }
    static std::string Print(const std::array<T, N>& v) {
        return List::Print(std::vector<T>(v.begin(), v.end()));
    }
    static bool Parse(std::string_view s, std::array<T, N>& v) {
        std::vector<T> list;
        if (!List::Parse(s, list) || list.size() != N) return false;
        std::move(list.begin(), list.end(), v.begin());
        return true;
    }
};

// A list whose length its owner sets (one entry per gun of the weapon table, say): a scene file
// or the console's `set` may change its entries, not how many there are.
template <class T>
struct FixedLengthList : std::vector<T> {
    using std::vector<T>::vector;
};

template <class T>
struct FieldTraits<FixedLengthList<T>> {
    using List = FieldTraits<std::vector<T>>;
    static bool Load(const nlohmann::json& j, FixedLengthList<T>& v, const LoadContext& c,
                     std::string& e) {
        std::vector<T> list;
        if (!List::Load(j, list, c, e)) return false;
        if (list.size() != v.size()) {
            e = "expected an array of " + std::to_string(v.size()) + " entries";
            return false;
        }
        std::move(list.begin(), list.end(), v.begin());
        return true;
    }
    static std::string Print(const FixedLengthList<T>& v) { return List::Print(v); }
    static bool Parse(std::string_view s, FixedLengthList<T>& v) {
        std::vector<T> list;
        if (!List::Parse(s, list) || list.size() != v.size()) return false;
        std::move(list.begin(), list.end(), v.begin());
        return true;
    }
};

// ---------------------------------------------------------------------------------------------
// Fields and handlers declared once per class, from the member names themselves:
//
//   class Door : public eng::Component {
//   public:
//       float speed = 1;
//       eng::Ref<eng::GameObject> panel;
//       void Open();
//       void Lock(int code);
//       BRASTION_FIELDS(Door, speed, panel)
//       BRASTION_HANDLERS(Door, Open, Lock)
//   };
//
// The tables are built on first use, once per class, and serve the scene loader, the console
// and buttons. A class without a declaration of its own has its base class's; a class adding to
// its base's declares BRASTION_DERIVED_FIELDS(Class, Base, ...) (BRASTION_DERIVED_HANDLERS
// likewise). A plain record (a struct that is a field of a component) declares BRASTION_FIELDS
// the same way. A static member is a field too, bound to its one value.

// One declared field. `self` is the instance: its Component part for a component, the record
// itself for a record, unused for a static member.
class FieldInfo {
public:
    explicit FieldInfo(std::string_view name) : name_(name) {}
    virtual ~FieldInfo() = default;
    FieldInfo(const FieldInfo&) = delete;
    FieldInfo& operator=(const FieldInfo&) = delete;
    std::string_view name() const { return name_; }
    virtual bool Load(void* self, const nlohmann::json& j, const LoadContext& ctx,
                      std::string& err) const = 0;
    virtual std::string Print(const void* self) const = 0;
    virtual bool Parse(void* self, std::string_view text) const = 0;

private:
    std::string_view name_;  // a string literal of the declaration
};

// The declared fields or handlers of one class: its base's first, then its own in declaration
// order. Built once per class, on first use.
template <class Info>
class DeclaredTable {
public:
    DeclaredTable() = default;
    template <class... E>
    explicit DeclaredTable(const DeclaredTable* base, E&&... entries) {
        if (base) all_ = base->all_;
        (Add(std::forward<E>(entries)), ...);
    }
    DeclaredTable(const DeclaredTable&) = delete;
    DeclaredTable& operator=(const DeclaredTable&) = delete;
    const std::vector<const Info*>& all() const { return all_; }
    const Info* Find(std::string_view name) const {
        for (const Info* e : all_)
            if (e->name() == name) return e;
        return nullptr;
    }

private:
    void Add(std::unique_ptr<Info> e) {
        all_.push_back(e.get());
        owned_.push_back(std::move(e));
    }
    std::vector<const Info*> all_;
    std::vector<std::unique_ptr<Info>> owned_;
};
using FieldTable = DeclaredTable<FieldInfo>;

namespace detail {
// T, made to depend on U so that what names it waits for U.
template <class T, class U>
using Dependent = std::conditional_t<sizeof(U*) != 0, T, T>;

// The instance of class C behind the type-erased `self` of a field or a handler.
template <class C>
C& SelfAs(void* self) {
    if constexpr (std::is_base_of_v<Component, C>) {
        return static_cast<C&>(*static_cast<Component*>(self));
    } else {
        return *static_cast<C*>(self);
    }
}

template <class C, class T>
class MemberField final : public FieldInfo {
public:
    MemberField(std::string_view name, T C::*member) : FieldInfo(name), member_(member) {}
    bool Load(void* self, const nlohmann::json& j, const LoadContext& c,
              std::string& e) const override {
        return FieldTraits<T>::Load(j, SelfAs<C>(self).*member_, c, e);
    }
    std::string Print(const void* self) const override {
        return FieldTraits<T>::Print(SelfAs<C>(const_cast<void*>(self)).*member_);
    }
    bool Parse(void* self, std::string_view s) const override {
        return FieldTraits<T>::Parse(s, SelfAs<C>(self).*member_);
    }

private:
    T C::*member_;
};

template <class T>
class StaticField final : public FieldInfo {
public:
    StaticField(std::string_view name, T* value) : FieldInfo(name), value_(value) {}
    bool Load(void*, const nlohmann::json& j, const LoadContext& c, std::string& e) const override {
        return FieldTraits<T>::Load(j, *value_, c, e);
    }
    std::string Print(const void*) const override { return FieldTraits<T>::Print(*value_); }
    bool Parse(void*, std::string_view s) const override {
        return FieldTraits<T>::Parse(s, *value_);
    }

private:
    T* value_;
};

// `&C::x` of a member declared in C or in a base of C, seen as a member of C.
template <class C, class T, class B>
requires(!std::is_function_v<T>) std::unique_ptr<FieldInfo> DeclareField(std::string_view name,
                                                                         T B::*member) {
    return std::make_unique<MemberField<C, T>>(name, static_cast<T C::*>(member));
}
template <class C, class T>
requires(!std::is_function_v<T>) std::unique_ptr<FieldInfo> DeclareField(std::string_view name,
                                                                         T* value) {
    return std::make_unique<StaticField<T>>(name, value);
}
}  // namespace detail

// The argument a button, an event or the console passes to a handler.
using HandlerArg = std::variant<std::monostate, int, float, std::string, Ref<GameObject>>;
std::string DescribeArg(const HandlerArg& a);

// How a handler's parameter of type A is taken from a HandlerArg; `kExpects` is the reason given
// for an argument that does not fit. A handler may take no parameter or one of these.
template <class A>
struct HandlerArgTrait;
template <>
struct HandlerArgTrait<int> {
    static constexpr const char* kExpects = "expects an int argument";
    static const int* Get(const HandlerArg& a, int&) { return std::get_if<int>(&a); }
};
template <>
struct HandlerArgTrait<float> {
    static constexpr const char* kExpects = "expects a number argument";
    static const float* Get(const HandlerArg& a, float& scratch) {
        if (auto* f = std::get_if<float>(&a)) return f;
        if (auto* i = std::get_if<int>(&a)) return &(scratch = static_cast<float>(*i));
        return nullptr;
    }
};
template <>
struct HandlerArgTrait<std::string> {
    static constexpr const char* kExpects = "expects a string argument";
    static const std::string* Get(const HandlerArg& a, std::string&) {
        return std::get_if<std::string>(&a);
    }
};
template <>
struct HandlerArgTrait<GameObject*> {
    static constexpr const char* kExpects = "expects an object argument";
    // A reference (null when gone) or no argument at all.
    static GameObject* const* Get(const HandlerArg& a, GameObject*& scratch);
};

// One declared handler: a public operation a button, an event or the console calls by name.
class HandlerInfo {
public:
    HandlerInfo(std::string_view name, bool takesArgument)
        : name_(name), takesArgument_(takesArgument) {}
    virtual ~HandlerInfo() = default;
    HandlerInfo(const HandlerInfo&) = delete;
    HandlerInfo& operator=(const HandlerInfo&) = delete;
    std::string_view name() const { return name_; }
    bool takesArgument() const { return takesArgument_; }
    // False with the reason when the argument does not fit the parameter.
    virtual bool Call(Component& self, const HandlerArg& arg, std::string& err) const = 0;

private:
    std::string_view name_;
    bool takesArgument_;
};

using HandlerTable = DeclaredTable<HandlerInfo>;

namespace detail {
// Arg is the handler's parameter without const and reference, or void for none.
template <class C, class M, class Arg>
class MethodHandler final : public HandlerInfo {
public:
    MethodHandler(std::string_view name, M method)
        : HandlerInfo(name, !std::is_void_v<Arg>), method_(method) {}
    bool Call(Component& self, const HandlerArg& arg, std::string& err) const override {
        C& c = static_cast<C&>(self);
        if constexpr (std::is_void_v<Arg>) {
            (c.*method_)();
        } else {
            Arg scratch{};
            auto* value = HandlerArgTrait<Arg>::Get(arg, scratch);
            if (!value) {
                err = HandlerArgTrait<Arg>::kExpects;
                return false;
            }
            (c.*method_)(*value);
        }
        return true;
    }

private:
    M method_;
};

template <class... A>
struct HandlerParam {
    static_assert(sizeof...(A) <= 1, "a handler takes no parameter or one");
    using type = void;
};
template <class A>
struct HandlerParam<A> {
    using type = std::remove_cvref_t<A>;
};

// `&C::Open` of a method declared in C or in a base of C; its result, if any, is dropped.
template <class C, class R, class B, class... A>
std::unique_ptr<HandlerInfo> DeclareHandler(std::string_view name, R (B::*m)(A...)) {
    using M = R (C::*)(A...);
    return std::make_unique<MethodHandler<C, M, typename HandlerParam<A...>::type>>(
        name, static_cast<M>(m));
}
template <class C, class R, class B, class... A>
std::unique_ptr<HandlerInfo> DeclareHandler(std::string_view name, R (B::*m)(A...) const) {
    using M = R (C::*)(A...) const;
    return std::make_unique<MethodHandler<C, M, typename HandlerParam<A...>::type>>(
        name, static_cast<M>(m));
}
}  // namespace detail

// Finds the declared tables of a class (the declaring macros make it a friend, so a declaration
// may sit in any section of the class).
struct Reflect {
    template <class T>
    static constexpr bool kHasFields = requires {
        T::BrastionFieldTable();
    };
    template <class T>
    static constexpr bool kHasHandlers = requires {
        T::BrastionHandlerTable();
    };

    // The declared fields of T (of its nearest base with a declaration); empty without one.
    template <class T>
    static const FieldTable& Fields() {
        if constexpr (kHasFields<T>) return T::BrastionFieldTable();
        return Empty<FieldTable>();
    }
    template <class T>
    static const HandlerTable& Handlers() {
        if constexpr (kHasHandlers<T>) return T::BrastionHandlerTable();
        return Empty<HandlerTable>();
    }
    template <class Table>
    static const Table& Empty() {
        static const Table none;
        return none;
    }
    // Both, once per class: what a component of class T points at.
    struct Tables {
        const FieldTable& fields;
        const HandlerTable& handlers;
    };
    template <class T>
    static const Tables& Of() {
        static const Tables t{Fields<T>(), Handlers<T>()};
        return t;
    }
};

// A plain record with declared fields (BRASTION_FIELDS), loaded from a JSON object.
template <class T>
concept FieldRecord = !std::is_base_of_v<Object, T> && Reflect::kHasFields<T>;

template <FieldRecord T>
struct FieldTraits<T> {
    static bool Load(const nlohmann::json& j, T& v, const LoadContext& c, std::string& e) {
        if (!fields::IsObject(j)) {
            e = "expected an object";
            return false;
        }
        T out{};
        const FieldTable& table = Reflect::Fields<T>();
        for (const std::string& key : fields::ObjectKeys(j)) {
            const FieldInfo* f = table.Find(key);
            if (!f) {
                e = "no field '" + key + "'";
                return false;
            }
            if (!f->Load(&out, fields::ObjectAt(j, key), c, e)) {
                e = key + ": " + e;
                return false;
            }
        }
        v = std::move(out);
        return true;
    }
    // "{a=1 b=2}"
    static std::string Print(const T& v) {
        std::string s = "{";
        const auto& all = Reflect::Fields<T>().all();
        for (size_t i = 0; i < all.size(); ++i) {
            if (i) s += ' ';
            s += std::string(all[i]->name()) + "=" + all[i]->Print(&v);
        }
        return s + "}";
    }
    static bool Parse(std::string_view, T&) { return false; }
};

}  // namespace eng

#define BRASTION_Field_ENTRY_(C, x) ::eng::detail::DeclareField<C>(#x, &C::x)
#define BRASTION_Handler_ENTRY_(C, x) ::eng::detail::DeclareHandler<C>(#x, &C::x)

// The entries of a table of fields built by hand, e.g. a record of static members:
//   static const eng::FieldTable table(nullptr, BRASTION_FIELD_LIST(Session, level, lives));
#define BRASTION_FIELD_LIST(C, ...) BRASTION_EACH(BRASTION_Field_ENTRY_, C, __VA_ARGS__)

// The tables are member templates so that only the class's own .cpp (where it registers and its
// references are complete) builds them, not every file that includes its header. A class's
// table of Kind (Field, Handler) starts with its base's.
#define BRASTION_DERIVED_TABLE_(Kind, C, Base, ...)                            \
    friend struct ::eng::Reflect;                                              \
    template <class Self_ = C>                                                 \
    static const ::eng::Kind##Table& Brastion##Kind##Table() {                 \
        static const ::eng::Kind##Table table(                                 \
            &::eng::Reflect::Kind##s<::eng::detail::Dependent<Base, Self_>>(), \
            BRASTION_EACH(BRASTION_##Kind##_ENTRY_, Self_, __VA_ARGS__));      \
        return table;                                                          \
    }
#define BRASTION_DERIVED_FIELDS(C, Base, ...) BRASTION_DERIVED_TABLE_(Field, C, Base, __VA_ARGS__)
#define BRASTION_FIELDS(C, ...) BRASTION_DERIVED_FIELDS(C, void, __VA_ARGS__)
#define BRASTION_DERIVED_HANDLERS(C, Base, ...) \
    BRASTION_DERIVED_TABLE_(Handler, C, Base, __VA_ARGS__)
#define BRASTION_HANDLERS(C, ...) BRASTION_DERIVED_HANDLERS(C, void, __VA_ARGS__)
