// The bridge to the phone's Java classes, simulated: objects are created, static fields read and
// methods called by class and method name, and every call is recorded. The few classes the game
// uses behave as on the phone: an "android.content.Intent" keeps its action, type and extras,
// "createChooser" wraps it, and the activity's "startActivity" with a chooser of a "text/plain"
// send intent is a share, printed as the trace line "share: <subject> | <body>".
// Store pages open through eng::Application::OpenURL ("url: <address>").
#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace plat {

class JavaObject;
using JavaRef = std::shared_ptr<JavaObject>;
// An argument or result: nothing, an int, a string or an object.
using JavaValue = std::variant<std::monostate, int, std::string, JavaRef>;

class JavaObject {
public:
    explicit JavaObject(std::string className) : className_(std::move(className)) {}
    const std::string& className() const { return className_; }
    // Calls a method on the object (recorded); unknown methods return nothing.
    JavaValue Call(const std::string& method, const std::vector<JavaValue>& args = {});

    // An intent's state.
    std::string action, type;
    std::map<std::string, JavaValue> extras;

private:
    std::string className_;
};

struct BridgeCall {
    std::string className;
    std::string method;             // "<init>" for a constructor, "<get>" for a static field
    std::vector<std::string> args;  // printed: ints, strings, objects as their class name
};

class PhoneBridge {
public:
    // A new object of `className` (no-argument constructor).
    static JavaRef New(const std::string& className);
    // A static field's value.
    static JavaValue GetStatic(const std::string& className, const std::string& field);
    static JavaValue CallStatic(const std::string& className, const std::string& method,
                                const std::vector<JavaValue>& args = {});
    // The running activity of the game ("currentActivity" of the player class).
    static JavaRef CurrentActivity();

    // The store listing address of a package: "<store host>/store/apps/details?id=<package>".
    static std::string StorePageAddress(const std::string& packageId);
    // Opens that address (eng::Application::OpenURL) and records it.
    static void OpenStorePage(const std::string& packageId);
    static void SetStoreHost(std::string host);

    // What was asked of the bridge since the last reset (tests).
    static const std::vector<BridgeCall>& Calls();
    static const std::vector<std::string>& StorePages();
    // The shares made: subject and body.
    static const std::vector<std::pair<std::string, std::string>>& Shares();
    // Forgets the records. Runs at every runtime start.
    static void Reset();

    // Used by JavaObject::Call.
    static void Record(const std::string& cls, const std::string& method,
                       const std::vector<JavaValue>& args);
    static void Shared(const std::string& subject, const std::string& body);
};

}  // namespace plat
