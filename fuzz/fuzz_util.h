// What the fuzz targets share: a failed property aborts with a message, and
// libFuzzer keeps the input that made it fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kivbcd::fuzz {

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

inline void Require(bool holds, const char* what) {
    if (!holds) Fail(what);
}

// A heap block of `size` bytes with canary bytes on both sides. Writes that
// stay inside the block's own allocation but miss the middle show up as
// changed canaries; AddressSanitizer catches anything beyond the block.
class Guarded {
public:
    static constexpr size_t kCanarySize = 64;
    static constexpr uint8_t kCanary = 0xA5;

    explicit Guarded(size_t size)
        : size_(size), bytes_(std::make_unique<uint8_t[]>(size + 2 * kCanarySize)) {
        std::memset(bytes_.get(), kCanary, kCanarySize);
        std::memset(bytes_.get() + kCanarySize + size, kCanary, kCanarySize);
    }

    uint8_t* Middle() { return bytes_.get() + kCanarySize; }

    bool CanariesIntact() const {
        for (size_t i = 0; i < kCanarySize; ++i)
            if (bytes_[i] != kCanary || bytes_[kCanarySize + size_ + i] != kCanary) return false;
        return true;
    }

private:
    size_t size_;
    std::unique_ptr<uint8_t[]> bytes_;
};

}  // namespace kivbcd::fuzz
