/*
 * Reads one bounded line straight from the stream buffer and shortens text for messages.
 */
#include "engine/text_lines.h"

namespace eng {

LineRead ReadLine(std::istream& in, std::string& line, size_t max) {
    line.clear();
    std::streambuf* buf = in.rdbuf();
    if (!buf || !in.good()) return LineRead::kEnd;
    for (;;) {
        int c = buf->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            // A last line without a newline still counts; the following call returns kEnd.
            return line.empty() ? LineRead::kEnd : LineRead::kLine;
        }
        if (c == '\n') return LineRead::kLine;
        // Tested after the newline, so exactly `max` bytes still make a line.
        if (line.size() == max) return LineRead::kTooLong;
        line.push_back(static_cast<char>(c));
    }
}

std::string Excerpt(std::string_view text, size_t max) {
    if (text.size() <= max) return std::string(text);
    // With `max` 2, "aéb" is cut to "a", as byte 2 continues the é.
    size_t cut = max;
    // Not inside a UTF-8 sequence: back up over continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace eng
