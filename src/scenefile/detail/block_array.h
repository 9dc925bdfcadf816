#pragma once
// Storage of the reader's symbol table: elements kept in blocks that double in size and never move,
// so that a table of millions of definitions grows without copying what it already holds, and
// never holds an old and a new copy of itself at once. Element i lives in block
// k = floor(log2(i / First + 1)); a block is allocated when the first element reaches it and is
// touched only as far as it is filled.

#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>

// Uninitialised memory for a block (out of memory goes through the new handler); blocks of several
// megabytes are asked to sit on huge pages, which cuts the page faults of filling them and the
// translation misses of looking things up in them.
void* i3AllocateBlock(std::size_t bytes);
void i3FreeBlock(void* block, std::size_t bytes);

template <typename T, unsigned FirstBits>
class I3BlockArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    static constexpr unsigned kBlocks = 33 - FirstBits; // enough for UINT32_MAX elements

public:
    I3BlockArray() = default;
    ~I3BlockArray() { release(); }
    I3BlockArray(const I3BlockArray&) = delete;
    I3BlockArray& operator=(const I3BlockArray&) = delete;

    std::uint32_t size() const { return size_; }

    T& operator[](std::uint32_t i) { return blocks_[blockOf(i)][i - startOf(blockOf(i))]; }
    const T& operator[](std::uint32_t i) const { return blocks_[blockOf(i)][i - startOf(blockOf(i))]; }

    // Appends one element and returns its index.
    std::uint32_t push(const T& value) {
        if (size_ == UINT32_MAX) throw std::length_error("symbol table full");
        const unsigned k = blockOf(size_);
        ensure(k);
        blocks_[k][size_ - startOf(k)] = value;
        return size_++;
    }

    // Appends n elements that stay side by side (within one block) and returns the index of the
    // first; the rest of a block too small for them is left unused.
    std::uint32_t append(const T* values, std::uint32_t n) {
        if (n == 0) return size_;
        std::uint64_t at = size_;
        unsigned k = blockOf(size_);
        if (at + n > endOf(k)) {
            do ++k;
            while (k < kBlocks && sizeOf(k) < n);
            at = startOf(k);
        }
        if (k >= kBlocks || at + n > UINT32_MAX) throw std::length_error("symbol table full");
        ensure(k);
        std::memcpy(blocks_[k] + (at - startOf(k)), values, std::size_t(n) * sizeof(T));
        size_ = static_cast<std::uint32_t>(at + n);
        return static_cast<std::uint32_t>(at);
    }

    // Contiguous elements [i, i + n) given by append.
    const T* run(std::uint32_t i) const { return &(*this)[i]; }

    void swap(I3BlockArray& other) noexcept {
        for (unsigned k = 0; k < kBlocks; ++k) std::swap(blocks_[k], other.blocks_[k]);
        std::swap(size_, other.size_);
    }

private:
    static unsigned blockOf(std::uint64_t i) { return std::bit_width((i >> FirstBits) + 1) - 1; }
    static std::uint64_t startOf(unsigned k) { return ((std::uint64_t(1) << k) - 1) << FirstBits; }
    static std::uint64_t sizeOf(unsigned k) { return std::uint64_t(1) << (k + FirstBits); }
    static std::uint64_t endOf(unsigned k) { return startOf(k) + sizeOf(k); }

    void ensure(unsigned k) {
        if (!blocks_[k]) blocks_[k] = static_cast<T*>(i3AllocateBlock(sizeOf(k) * sizeof(T)));
    }
    void release() {
        for (unsigned k = 0; k < kBlocks; ++k) {
            if (blocks_[k]) i3FreeBlock(blocks_[k], sizeOf(k) * sizeof(T));
            blocks_[k] = nullptr;
        }
        size_ = 0;
    }

    T* blocks_[kBlocks] = {};
    std::uint32_t size_ = 0;
};
