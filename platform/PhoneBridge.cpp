/*
 * Answers calls made by class and method name from one shared state. JavaObject::Call, New,
 * GetStatic and CallStatic first record the request, then act on the few names known here. A
 * startActivity call goes to StartActivity, which unwraps a chooser and hands a plain-text send to
 * PhoneBridge::Shared to be stored, traced and presented. Store pages take their own path, through
 * a package check, and end in the same PhoneSheet.
 */
#include "platform/PhoneBridge.h"

#include <cctype>

#include "engine/application.h"
#include "engine/log.h"
#include "platform/PhoneSheet.h"

namespace plat {

namespace {

constexpr const char* kIntent = "android.content.Intent";
constexpr const char* kActionSend = "android.intent.action.SEND";
constexpr const char* kActionChooser = "android.intent.action.CHOOSER";
constexpr const char* kExtraSubject = "android.intent.extra.SUBJECT";
constexpr const char* kExtraText = "android.intent.extra.TEXT";
constexpr const char* kExtraIntent = "android.intent.extra.INTENT";
constexpr const char* kExtraTitle = "android.intent.extra.TITLE";

struct BridgeState {
    std::vector<BridgeCall> calls;
    std::vector<std::string> storePages;
    std::vector<std::pair<std::string, std::string>> shares;
    std::string storeHost = "https://play.google.com";
    JavaRef activity;
};

// Built on first use, so callers need not care about static initialisation order. Reset assigns to
// this same object, so references returned by Calls, StorePages and Shares stay valid and then see
// empty vectors.
BridgeState& S() {
    static BridgeState s;
    return s;
}

std::string Describe(const JavaValue& v) {
    if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* o = std::get_if<JavaRef>(&v)) return *o ? (*o)->className() : "null";
    return "null";
}

// The pointer leads into `args` and is good only as long as that vector; nullptr covers both a
// missing argument and one of another type.
const std::string* StringArg(const std::vector<JavaValue>& args, size_t i) {
    return i < args.size() ? std::get_if<std::string>(&args[i]) : nullptr;
}

JavaRef ObjectArg(const std::vector<JavaValue>& args, size_t i) {
    if (i >= args.size()) return nullptr;
    auto* o = std::get_if<JavaRef>(&args[i]);
    return o ? *o : nullptr;
}

std::string Extra(const JavaObject& intent, const std::string& key) {
    auto it = intent.extras.find(key);
    if (it == intent.extras.end()) return {};
    auto* s = std::get_if<std::string>(&it->second);
    return s ? *s : std::string();
}

// The activity starts an intent: a plain-text send, directly or through a chooser, is a share.
void StartActivity(const JavaRef& intent) {
    if (!intent || intent->className() != kIntent) return;
    JavaRef target = intent;
    // One level of wrapping is undone. A chooser with no object under kExtraIntent leaves the
    // target null, and a chooser inside a chooser fails the action test below, so neither counts
    // as a share.
    if (intent->action == kActionChooser) {
        auto it = intent->extras.find(kExtraIntent);
        auto* inner = it == intent->extras.end() ? nullptr : std::get_if<JavaRef>(&it->second);
        target = inner ? *inner : nullptr;
    }
    if (!target || target->action != kActionSend || target->type != "text/plain") return;
    // A missing or non-text extra becomes an empty string, so a send without a subject is still
    // shared.
    PhoneBridge::Shared(Extra(*target, kExtraSubject), Extra(*target, kExtraText));
}

// A package identifier: letters, digits, '_' and '.', so it cannot change the address around it.
bool IsPackageId(const std::string& id) {
    if (id.empty()) return false;
    // std::isalnum is undefined for negative values other than EOF, which a plain char above 127
    // can be; the cast to unsigned char prevents that.
    for (char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.') return false;
    return true;
}

}  // namespace

JavaValue JavaObject::Call(const std::string& method, const std::vector<JavaValue>& args) {
    PhoneBridge::Record(className_, method, args);
    if (className_ == kIntent) {
        if (method == "setAction") {
            if (auto* s = StringArg(args, 0)) action = *s;
        } else if (method == "setType") {
            if (auto* s = StringArg(args, 0)) type = *s;
        } else if (method == "putExtra") {
            // A repeated key replaces the earlier value. The value keeps its variant type, which
            // lets StartActivity get an intent back out as an object.
            if (auto* key = StringArg(args, 0); key && args.size() >= 2) extras[*key] = args[1];
        }
        return JavaValue{};
    }
    if (method == "startActivity") StartActivity(ObjectArg(args, 0));
    return JavaValue{};
}

JavaRef PhoneBridge::New(const std::string& className) {
    Record(className, "<init>", {});
    return std::make_shared<JavaObject>(className);
}

JavaValue PhoneBridge::GetStatic(const std::string& className, const std::string& field) {
    Record(className, "<get>", {field});
    if (className == kIntent) {
        if (field == "ACTION_SEND") return std::string(kActionSend);
        if (field == "ACTION_CHOOSER") return std::string(kActionChooser);
        if (field == "EXTRA_SUBJECT") return std::string(kExtraSubject);
        if (field == "EXTRA_TEXT") return std::string(kExtraText);
    }
    eng::Log::Warning("phone bridge: no static field " + className + "." + field);
    return JavaValue{};
}

JavaValue PhoneBridge::CallStatic(const std::string& className, const std::string& method,
                                  const std::vector<JavaValue>& args) {
    Record(className, method, args);
    if (className == kIntent && method == "createChooser") {
        auto chooser = std::make_shared<JavaObject>(kIntent);
        chooser->action = kActionChooser;
        // Without an object as first argument the extra is left out, and starting this chooser
        // later shares nothing.
        if (JavaRef target = ObjectArg(args, 0)) chooser->extras[kExtraIntent] = target;
        if (auto* title = StringArg(args, 1)) chooser->extras[kExtraTitle] = *title;
        return chooser;
    }
    eng::Log::Warning("phone bridge: no static method " + className + "." + method);
    return JavaValue{};
}

JavaRef PhoneBridge::CurrentActivity() {
    // Made once and kept, so repeated calls return the same object until Reset drops it.
    if (!S().activity) S().activity = std::make_shared<JavaObject>("android.app.Activity");
    return S().activity;
}

std::string PhoneBridge::StorePageAddress(const std::string& packageId) {
    return S().storeHost + "/store/apps/details?id=" + packageId;
}

void PhoneBridge::OpenStorePage(const std::string& packageId) {
    // The identifier is put into the address unescaped, so this test comes first: "com.a_b"
    // passes, while "x&y=1" is logged and its page is neither recorded nor opened.
    if (!IsPackageId(packageId)) {
        eng::Log::Error("phone bridge: '" + packageId + "' is not a package identifier");
        return;
    }
    std::string address = StorePageAddress(packageId);
    S().storePages.push_back(address);
    eng::Application::OpenURL(address);
    PhoneSheet::Present("STORE PAGE", "The app store opens the listing:\n" + address);
}

void PhoneBridge::SetStoreHost(std::string host) {
    S().storeHost = std::move(host);
}

const std::vector<BridgeCall>& PhoneBridge::Calls() {
    return S().calls;
}

const std::vector<std::string>& PhoneBridge::StorePages() {
    return S().storePages;
}

const std::vector<std::pair<std::string, std::string>>& PhoneBridge::Shares() {
    return S().shares;
}

void PhoneBridge::Reset() {
    // The whole state is replaced, so a host given to SetStoreHost also returns to its default,
    // not just the records.
    S() = BridgeState{};
}

void PhoneBridge::Record(const std::string& cls, const std::string& method,
                         const std::vector<JavaValue>& args) {
    BridgeCall call{cls, method, {}};
    // Arguments are turned into text at the time of the call, so changing an object afterwards
    // does not alter its record.
    for (const JavaValue& a : args)
        call.args.push_back(Describe(a));
    S().calls.push_back(std::move(call));
}

void PhoneBridge::Shared(const std::string& subject, const std::string& body) {
    S().shares.emplace_back(subject, body);
    eng::Trace::Emit("share: " + subject + " | " + body);
    PhoneSheet::Present("SHARE", "The phone's share sheet sends:\n" + subject + "\n" + body);
}

}  // namespace plat
