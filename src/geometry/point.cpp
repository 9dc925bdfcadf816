#include "geometry/model.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Slots are reused newest-freed first; a slot's liveness is kept beside it so that a handle released
// twice (a point copied bytewise somewhere) stops the program instead of corrupting other points.
struct AttributePool {
    std::vector<D3PointAttributes> slots;
    std::vector<std::uint8_t> live;
    std::vector<std::uint32_t> free;
};

// Never destroyed: points in static storage may be destroyed after it would have been.
AttributePool& pool() {
    static AttributePool* p = new AttributePool;
    return *p;
}

[[noreturn]] void corrupted(const char* what) {
    std::fprintf(stderr, "point attributes: %s\n", what);
    std::abort();
}

} // namespace

namespace d3detail {

std::uint32_t newPointAttributes(const D3PointAttributes& value) {
    AttributePool& p = pool();
    if (!p.free.empty()) {
        const std::uint32_t slot = p.free.back();
        p.free.pop_back();
        p.slots[slot] = value;
        p.live[slot] = 1;
        return slot + 1;
    }
    if (p.slots.size() >= UINT32_MAX - 1) throw std::bad_alloc();
    p.slots.push_back(value);
    p.live.push_back(1);
    return static_cast<std::uint32_t>(p.slots.size());
}

void releasePointAttributes(std::uint32_t handle) noexcept {
    AttributePool& p = pool();
    const std::uint32_t slot = handle - 1;
    if (slot >= p.live.size() || !p.live[slot]) corrupted("released twice or never made");
    p.live[slot] = 0;
    try {
        p.free.push_back(slot);
    } catch (...) {
        // Out of memory for the free list: the slot is lost, not reused.
    }
}

D3PointAttributes& pointAttributes(std::uint32_t handle) {
    AttributePool& p = pool();
    const std::uint32_t slot = handle - 1;
    if (slot >= p.live.size() || !p.live[slot]) corrupted("read after release");
    return p.slots[slot];
}

} // namespace d3detail

bool d3SamePoint(const D3Point& a, const D3Point& b) {
    const D3PointValue va = d3PointValue(a), vb = d3PointValue(b);
    return std::memcmp(&va, &vb, sizeof(D3PointValue)) == 0;
}
