// The engine log and the trace: every diagnostic line and every outside-visible event (a sound, an
// opened template, a scene change, an advertisement) goes through here, stamped with real time.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Shortest round-trip text of a number ("0.045", "1", "-102").
std::string FormatNumber(float v);
std::string FormatNumber(double v);
std::string FormatNumber(int v);
std::string FormatNumber(long long v);
// `v` rounded to a multiple of 1 / `perUnit` (1000: millimetres), as FormatNumber writes it.
std::string FormatRounded(double v, double perUnit);

class Trace {
public:
    using Sink = std::function<void(std::string_view line)>;
    // Emits "[<real seconds>] <event>" to the installed sink and, while recording, keeps it.
    static void Emit(std::string_view event);
    // Replaces the sink.
    static void SetSink(Sink sink);
    // Off unless a test asks for it; when on, only the latest 65536 events are kept.
    static void SetRecording(bool on);
    static const std::vector<std::string>& Recorded();  // events, without the time stamp
    static void ClearRecorded();
};

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
};

}  // namespace eng
