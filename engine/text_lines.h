// Lines of text from files the player or a tool hands the game (console scripts, records), read
// and quoted within bounds: one endless line neither fills memory nor floods the error output.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

namespace eng {

enum class LineRead { kLine, kEnd, kTooLong };

// Reads up to the next newline (not kept) into `line`. kEnd when nothing is left; kTooLong when
// more than `max` bytes come before a newline (the rest is left unread).
LineRead ReadLine(std::istream& in, std::string& line, size_t max);

// `text` for a message: whole when short, else its first `max` bytes, cut at a character
// boundary, and how long it was.
std::string Excerpt(std::string_view text, size_t max = 120);

}  // namespace eng
