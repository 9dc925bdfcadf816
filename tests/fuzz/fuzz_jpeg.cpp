// Any JPEG file: libjpeg's errors end the decoding with nothing instead of ending the program.
#include "image/image_io.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A smaller size bound than the program's keeps each input fast; the checks are the same.
    auto image = decodeJpegMemory(data, size, nullptr, 1024);
    if (image && image->pixels.size() != std::size_t(image->width) * image->height) std::abort();
    return 0;
}
