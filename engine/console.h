// The automation console behind `brastion run`: one command a line, run between frames, with a
// trace of what happened. Each layer adds the commands for the systems it owns.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect.h"

namespace eng {

class Console {
public:
    struct Context {
        int fps = 60;
        int line = 0;
        std::function<void(std::string_view)> out;  // a printed line
        void Print(std::string_view text) const { out(text); }
        // "note: <command>: <reason>": nothing to act on; the run goes on.
        void Note(std::string_view command, std::string_view reason) const;
        void RunFrames(int n) const;
    };
    // A command gets the words after its name (a "quoted string" stays one word, quotes kept).
    // It returns false with a reason for a bad line.
    using Command =
        std::function<bool(Context&, const std::vector<std::string>& args, std::string& error)>;

    static void Register(const std::string& name, Command command);
    // `print WHAT ...` forms added by other layers.
    static void RegisterPrint(const std::string& what, Command command);
    // A process-wide record of fields: `set NAME.FIELD VALUE` and `print field NAME.FIELD`.
    // Its fields are static members (BRASTION_FIELD_LIST); the table outlives the console.
    static void RegisterRecord(const std::string& name, const FieldTable& fields);
    static const FieldTable* FindRecord(const std::string& name);

    // Runs a script; returns the exit code: 0; 1 when a scene or template failed to build while
    // it ran (the error is in the log); 2 after a bad line, reported on `err`.
    static int Run(std::istream& script, std::ostream& out, std::ostream& err, int fps);
    // Runs one line (tests). Returns false with the reason for a bad line.
    static bool RunLine(std::string_view line, Context& ctx, std::string& error);

    // Splits a line into words, keeping "quoted strings" together.
    static std::vector<std::string> Split(std::string_view line);
    // An int, a float or a "string".
    static bool ParseArg(const std::string& word, HandlerArg& arg);
};

}  // namespace eng
