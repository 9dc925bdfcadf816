#include "geometry/seams.h"

#include <unordered_map>

namespace {

std::uint64_t edgeKey(int from, int to) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(from)) << 32 |
           static_cast<std::uint32_t>(to);
}

} // namespace

std::uint32_t d3MarkSeams(std::span<const int> vertices, std::span<D3Point> points) {
    const std::size_t n = vertices.size();
    if (n <= 7 || points.size() < n) return 0;
    // Edge m -> k (k = m + 1, or 0 for the last) pairs with every earlier edge j -> j + 1 that joins
    // the same vertices the other way, for j <= m - 4. So point m is a seam point when the first
    // such j is early enough, and point j when the last such m is late enough: one pass stores the
    // first forward edge of each key, another the last backward one, and a third compares them.
    std::unordered_map<std::uint64_t, std::size_t> firstForward; // edge j -> j+1, j in [0, n - 5]
    std::unordered_map<std::uint64_t, std::size_t> lastBackward; // edge k -> m, m in [4, n - 1]
    firstForward.reserve(n);
    lastBackward.reserve(n);
    for (std::size_t j = 0; j + 5 <= n; ++j)
        firstForward.try_emplace(edgeKey(vertices[j], vertices[j + 1]), j);
    for (std::size_t m = 4; m < n; ++m) {
        const std::size_t k = m + 1 == n ? 0 : m + 1;
        lastBackward[edgeKey(vertices[k], vertices[m])] = m;
    }
    std::uint32_t flags = 0;
    for (std::size_t m = 4; m < n; ++m) {
        const std::size_t k = m + 1 == n ? 0 : m + 1;
        const auto it = firstForward.find(edgeKey(vertices[k], vertices[m]));
        if (it != firstForward.end() && it->second + 4 <= m) {
            points[m].flags |= D3_POINT_SEAM;
            flags = D3_POINT_SEAM;
        }
    }
    for (std::size_t j = 0; j + 5 <= n; ++j) {
        const auto it = lastBackward.find(edgeKey(vertices[j], vertices[j + 1]));
        if (it != lastBackward.end() && it->second >= j + 4) {
            points[j].flags |= D3_POINT_SEAM;
            flags = D3_POINT_SEAM;
        }
    }
    return flags;
}
