// Any BMP file: headers, palettes and rows are read inside the file.
#include "image/image_io.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto image = decodeBmpMemory(data, size, nullptr, 1024);
    if (image && image->pixels.size() != std::size_t(image->width) * image->height) std::abort();
    return 0;
}
