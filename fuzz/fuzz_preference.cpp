// The language preference file of any content and length, read as start-up
// reads it.  The answer must follow the file's first seven bytes.
#include "app/shell.h"
#include "fuzz/fuzz_support.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzStartProgram();
    static const std::string path = PreferencePath();
    FuzzWriteFile(path, data, size);
    const uint8_t language = SoftwareConfigCheck();
    uint8_t expected = 0;
    if (size >= 7 && std::memcmp(data, "lange=1", 7) == 0)
        expected = 1;
    else if (size >= 7 && std::memcmp(data, "lange=2", 7) == 0)
        expected = 2;
    if (language != expected)
        std::abort();
    return 0;
}
