#include "engine/number_text.h"

#include <fmt/format.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace eng {

namespace {

// {fmt} finds the shortest digits that round-trip (the same ones to_chars finds); its layout
// differs from to_chars' (it prints 1e5 as "100000"), so only the digits and the exponent are
// taken from it and the text is laid out here.
std::string Layout(std::string_view shortest, double value) {
    std::string out;
    size_t i = 0;
    if (i < shortest.size() && shortest[i] == '-') {
        out += '-';
        ++i;
    }
    if (i < shortest.size() && (shortest[i] == 'i' || shortest[i] == 'n'))
        return out.append(shortest.substr(i));  // inf, nan

    std::string digits;
    int point = -1;  // digits before the decimal point
    int exponent = 0;
    for (; i < shortest.size(); ++i) {
        char c = shortest[i];
        if (c == '.') {
            point = int(digits.size());
        } else if (c == 'e' || c == 'E') {
            exponent = std::atoi(std::string(shortest.substr(i + 1)).c_str());
            break;
        } else {
            digits += c;
        }
    }
    if (point < 0) point = int(digits.size());
    size_t lead = digits.find_first_not_of('0');
    if (lead == std::string::npos) return out + "0";
    digits.erase(0, lead);
    point -= int(lead);
    digits.erase(digits.find_last_not_of('0') + 1);

    // value = d1.d2...dn x 10^sci
    const int n = int(digits.size());
    const int sci = point - 1 + exponent;
    const int absSci = sci < 0 ? -sci : sci;
    const int expDigits = absSci >= 100 ? 3 : 2;
    const int sciLength = n + (n > 1 ? 1 : 0) + 2 + expDigits;
    int fixedLength;
    if (sci >= 0)
        fixedLength = n <= sci + 1 ? sci + 1 : n + 1;
    else
        fixedLength = 2 + (-sci - 1) + n;

    if (fixedLength <= sciLength) {
        if (sci >= 0 && n <= sci + 1) {
            // A whole number written plainly shows all its digits, exact, as to_chars does
            // (2^40 as a float: "1099511627776", not "1099511600000").
            char exact[64];
            std::snprintf(exact, sizeof exact, "%.0f", std::fabs(value));
            out += exact;
        } else if (sci >= 0) {
            out.append(digits, 0, size_t(sci + 1));
            out += '.';
            out.append(digits, size_t(sci + 1));
        } else {
            out += "0.";
            out.append(size_t(-sci - 1), '0');
            out += digits;
        }
        return out;
    }
    out += digits[0];
    if (n > 1) {
        out += '.';
        out.append(digits, 1);
    }
    out += sci < 0 ? "e-" : "e+";
    if (absSci < 10) out += '0';
    out += std::to_string(absSci);
    return out;
}

template <class T>
size_t Read(std::string_view text, T& out) {
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    // from_chars takes no space and no '+'; in its general format "0x1" is the number 0.
    if (i >= text.size()) return 0;
    char c = text[i];
    if (!(std::isdigit((unsigned char)c) || c == '.' || c == 'i' || c == 'I' || c == 'n' ||
          c == 'N'))
        return 0;
    if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        out = i ? T(-0.0) : T(0);
        return i + 1;
    }
    std::string copy(text);
    char* end = nullptr;
    errno = 0;
    T v;
    if constexpr (sizeof(T) == sizeof(float))
        v = std::strtof(copy.c_str(), &end);
    else
        v = std::strtod(copy.c_str(), &end);
    size_t used = size_t(end - copy.c_str());
    if (used == 0) return 0;
    if (errno == ERANGE && (std::isinf(v) || v == 0)) return 0;
    out = v;
    return used;
}

}  // namespace

std::string ShortestText(float v) {
    return Layout(fmt::format("{}", v), v);
}
std::string ShortestText(double v) {
    return Layout(fmt::format("{}", v), v);
}

size_t ReadNumber(std::string_view text, float& out) {
    return Read(text, out);
}
size_t ReadNumber(std::string_view text, double& out) {
    return Read(text, out);
}

}  // namespace eng
