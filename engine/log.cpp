#include "engine/log.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/number_text.h"
#include "engine/time.h"

namespace eng {

namespace {
// Recording is for tests and the console that ask for it; a game that runs for hours keeps no
// history. Even when on it keeps only the latest events, so a long run stays within bounds.
constexpr size_t kMaxRecorded = 1u << 16;
struct TraceState {
    Trace::Sink sink;
    bool recording = false;
    std::vector<std::string> recorded;
};
TraceState& State() {
    static TraceState s;
    return s;
}
template <class T>
std::string ToChars(T v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}
}  // namespace

std::string FormatNumber(float v) {
    if (v == 0) v = 0;  // no "-0"
    return ShortestText(v);
}
std::string FormatNumber(double v) {
    if (v == 0) v = 0;
    return ShortestText(v);
}
std::string FormatNumber(int v) {
    return ToChars(v);
}
std::string FormatNumber(long long v) {
    return ToChars(v);
}
std::string FormatRounded(double v, double perUnit) {
    return FormatNumber(std::round(v * perUnit) / perUnit);
}

void Trace::Emit(std::string_view event) {
    auto& s = State();
    if (s.recording) {
        // Dropping the older half at once keeps the cost of trimming constant per event.
        if (s.recorded.size() >= kMaxRecorded)
            s.recorded.erase(s.recorded.begin(), s.recorded.begin() + kMaxRecorded / 2);
        s.recorded.emplace_back(event);
    }
    if (s.sink) {
        char stamp[48];
        std::snprintf(stamp, sizeof stamp, "[%.3f] ", Time::realtimeSinceStartup());
        std::string line = stamp;
        line += event;
        s.sink(line);
    }
}
void Trace::SetSink(Sink sink) {
    State().sink = std::move(sink);
}
void Trace::SetRecording(bool on) {
    State().recording = on;
}
const std::vector<std::string>& Trace::Recorded() {
    return State().recorded;
}
void Trace::ClearRecorded() {
    State().recorded.clear();
}

void Log::Info(std::string_view text) {
    Trace::Emit(std::string("log info: ").append(text));
}
void Log::Warning(std::string_view text) {
    Trace::Emit(std::string("log warning: ").append(text));
}
void Log::Error(std::string_view text) {
    Trace::Emit(std::string("log error: ").append(text));
}

}  // namespace eng
