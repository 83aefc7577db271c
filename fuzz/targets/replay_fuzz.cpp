// The replay reader: an input is a record of the window. Read as `brastion run --replay` reads
// it: refused with a reason, or read into frames.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/desktop/record.h"
#include "fuzz/targets/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzzing::ScratchDir() + "/input.record";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    eng::desktop::Record record;
    std::string error;
    if (!eng::desktop::ReadRecord(file, record, error) && error.empty()) std::abort();
    return 0;
}
