// Numbers as text, the same on every build: the shortest text that reads back as the same
// value (as std::to_chars writes it: plain or with an exponent, whichever is shorter, plain on
// a tie), and the reading back. The browser build's C++ library has no floating-point
// to_chars/from_chars, so both builds go through these.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

std::string ShortestText(float v);
std::string ShortestText(double v);

// Reads a number from the start of `text` as std::from_chars does in its general format (no
// leading space, no '+', no hexadecimal): the count of characters read, or 0, with `out`
// untouched, when there is no number there or it is out of range.
size_t ReadNumber(std::string_view text, float& out);
size_t ReadNumber(std::string_view text, double& out);

// The whole of `text` as one number.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    T v{};
    if (text.empty() || ReadNumber(text, v) != text.size()) return false;
    out = v;
    return true;
}

}  // namespace eng
