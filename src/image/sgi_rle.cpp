// Run-length coding of SGI rows: a unit whose low seven bits are 0 ends the row; a unit with the
// high bit set is followed by that many literal values; any other unit by one value repeated that
// many times.
#include "sgi.h"

#include <cstdint>

namespace {

constexpr int kMaxPacket = 126;

template <typename In, typename Out> int compact(const In* in, Out* out, int count, std::size_t capacity) {
    std::size_t o = 0;
    auto emit = [&](unsigned v) {
        if (o >= capacity) return false;
        out[o++] = static_cast<Out>(v);
        return true;
    };
    int i = 0;
    while (i < count) {
        // Literals run up to the first place where three consecutive values are equal; fewer than
        // three values at the end are always literals.
        int runStart = i;
        while (runStart + 2 < count &&
               !(in[runStart] == in[runStart + 1] && in[runStart + 1] == in[runStart + 2]))
            ++runStart;
        if (runStart + 2 >= count) runStart = count;
        while (i < runStart) {
            int todo = runStart - i < kMaxPacket ? runStart - i : kMaxPacket;
            if (!emit(0x80u | unsigned(todo))) return -1;
            for (int k = 0; k < todo; ++k)
                if (!emit(in[i++])) return -1;
        }
        if (i >= count) break;
        const In value = in[i];
        int end = i + 1;
        while (end < count && in[end] == value)
            ++end;
        int run = end - i;
        while (run > 0) {
            int todo = run < kMaxPacket ? run : kMaxPacket;
            if (!emit(unsigned(todo)) || !emit(value)) return -1;
            run -= todo;
        }
        i = end;
    }
    if (!emit(0)) return -1;
    return static_cast<int>(o);
}

template <typename In, typename Out>
int expand(const In* in, std::size_t inputUnits, Out* out, std::size_t capacity) {
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < inputUnits) {
        const unsigned unit = in[i++];
        const std::size_t count = unit & 0x7f;
        if (count == 0) break;
        if (count > capacity - o) return -1;
        if (unit & 0x80) {
            if (count > inputUnits - i) return -1;
            for (std::size_t k = 0; k < count; ++k)
                out[o++] = static_cast<Out>(in[i++]);
        } else {
            if (i >= inputUnits) return -1;
            const Out value = static_cast<Out>(in[i++]);
            for (std::size_t k = 0; k < count; ++k)
                out[o++] = value;
        }
    }
    // A row may end with its last packet instead of an end unit.
    return static_cast<int>(o);
}

} // namespace

int rle_compact(const void* input, int inputBpp, void* output, int outputBpp, int count,
                std::size_t capacity) {
    if (count < 0) return -1;
    using U8 = std::uint8_t;
    using U16 = std::uint16_t;
    if (inputBpp == 1 && outputBpp == 1)
        return compact(static_cast<const U8*>(input), static_cast<U8*>(output), count, capacity);
    if (inputBpp == 1 && outputBpp == 2)
        return compact(static_cast<const U8*>(input), static_cast<U16*>(output), count, capacity);
    if (inputBpp == 2 && outputBpp == 1)
        return compact(static_cast<const U16*>(input), static_cast<U8*>(output), count, capacity);
    if (inputBpp == 2 && outputBpp == 2)
        return compact(static_cast<const U16*>(input), static_cast<U16*>(output), count, capacity);
    sgiError("rle_compact: bad bpp: %d %d\n", inputBpp, outputBpp);
    return -1;
}

int rle_expand(const void* input, int inputBpp, std::size_t inputUnits, void* output, int outputBpp,
               std::size_t capacity) {
    using U8 = std::uint8_t;
    using U16 = std::uint16_t;
    if (inputBpp == 1 && outputBpp == 1)
        return expand(static_cast<const U8*>(input), inputUnits, static_cast<U8*>(output), capacity);
    if (inputBpp == 1 && outputBpp == 2)
        return expand(static_cast<const U8*>(input), inputUnits, static_cast<U16*>(output), capacity);
    if (inputBpp == 2 && outputBpp == 1)
        return expand(static_cast<const U16*>(input), inputUnits, static_cast<U8*>(output), capacity);
    if (inputBpp == 2 && outputBpp == 2)
        return expand(static_cast<const U16*>(input), inputUnits, static_cast<U16*>(output), capacity);
    sgiError("rle_expand: bad bpp: %d %d\n", inputBpp, outputBpp);
    return -1;
}
