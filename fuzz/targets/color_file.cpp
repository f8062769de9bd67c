// The colour-assignment side file from arbitrary bytes.
#include "model/ColorAssignments.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ColorAssignments colors;
    colors.readFileImage(data, size);
    // Whatever was read must write back out without trouble.
    colors.toFileImage();
    return 0;
}
