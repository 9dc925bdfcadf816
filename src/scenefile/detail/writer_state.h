#pragma once
// The state of one file being written (internal to the writers).

#include "scenefile/writer.h"

#include "platform/files.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

// Classes of objects written at most once per file.
enum class I3Written { Group, Light, LightGroup, Effect, EffectGroup, Camera, Image, Model, Time, Count };

class I3Output {
public:
    I3Output() = default; // an output that was never closed is abandoned: the target stays as it was
    I3Output(const I3Output&) = delete;
    I3Output& operator=(const I3Output&) = delete;

    I3Output& operator<<(std::string_view text) {
        if (memory)
            memory->append(text);
        else
            file.write(text);
        return *this;
    }
    // Writes everything buffered, then closes and renames; false when any step failed. An output
    // into memory has nothing to finish.
    bool finish(std::string* error) { return memory ? true : file.commit(error); }

    platform::AtomicFile file;
    // Set for an output kept in memory (the caller decides where the text goes).
    std::optional<std::string> memory;

    // False when the object was written to this file before; else notes it.
    bool firstTime(I3Written kind, const void* object) {
        return written_[static_cast<std::size_t>(kind)].insert(object).second;
    }

    // The group being saved as the file's document: written with its contents even when it stands
    // for an included file.
    const D3Group* document = nullptr;

    int faceCounter = 0;
    int lineCounter = 0;
    int linkCounter = 0;
    bool concave = false;

    // The coordinates written for the current group, by the bytes of x, y, z, with their numbers.
    struct CoordKey {
        std::uint64_t x, y, z;
        bool operator==(const CoordKey&) const = default;
    };
    struct CoordHash {
        std::size_t operator()(const CoordKey& k) const {
            return static_cast<std::size_t>(k.x * 0x9E3779B97F4A7C15ull ^ (k.y + 0x632BE59BD9B4E019ull) * 31 ^
                                            k.z);
        }
    };
    std::unordered_map<CoordKey, int, CoordHash> coords;

private:
    std::array<std::unordered_set<const void*>, static_cast<std::size_t>(I3Written::Count)> written_;
};

// A name or argument as written: quoted when it holds a delimiter or a blank.
std::string i3QuoteIfNeeded(const std::string& text);

// An output into memory, with the header a file gets.
I3OutputPtr i3OpenMemoryOutput();

// "%.2d": at least two digits.
std::string i3Number2(int n);
