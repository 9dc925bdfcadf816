// Any picture file through every decoder with the program's own bounds (sides up to 16384, the
// default pixel limit), not the small side bound of the per-format targets: the declared size is
// checked against what the file can hold before anything is allocated. Run with -malloc_limit_mb
// below the 1 GiB a 16384 x 16384 picture takes (scripts/fuzz-smoke.sh does), so a small file that
// gets such an allocation through is reported.
#include "image/image_io.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (auto decode : {decodeSgiMemory, decodeJpegMemory, decodeTiffMemory, decodeBmpMemory}) {
        auto image = decode(data, size, nullptr, kMaxImageSide, kDefaultMaxImagePixels);
        if (!image) continue;
        if (image->pixels.size() != std::size_t(image->width) * image->height) std::abort();
        if (static_cast<long long>(image->pixels.size()) > kDefaultMaxImagePixels) std::abort();
    }
    return 0;
}
