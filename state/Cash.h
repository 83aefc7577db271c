// The player's cash, the stored key "TotalCash". Every payment into it goes through Add, which
// stops at the largest value the key can hold: survival waves pay without end, and a long run
// must not wrap the balance round to a negative number.
#pragma once

#include <cstdint>

namespace eng {
class Text;
}

class Cash {
public:
    // Adds `amount` to "TotalCash", stores the result at once and returns it. The sum is held
    // between the smallest and the largest 32-bit value instead of wrapping.
    static int32_t Add(int64_t amount);
    // Shows "TotalCash" in decimal on `text`, as every cash display does; nothing without one.
    static void Show(eng::Text* text);
};
