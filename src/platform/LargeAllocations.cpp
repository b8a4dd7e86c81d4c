// Large blocks (decoded pictures, resample buffers) are the program's biggest allocations.
// They are placed on 2 MiB boundaries and offered to the kernel's transparent huge pages, so
// filling a freshly decoded 24-megapixel picture takes a few hundred page faults instead of
// tens of thousands. Small allocations go through malloc unchanged. Blocks from either path
// are released with free(), which the standard operator delete calls.
#include "platform/LargeAllocations.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

// Sanitizer builds keep their own allocator, which checks every block.
#if !defined(__SANITIZE_ADDRESS__) && !defined(LUMARIND_NO_LARGE_ALLOCATOR)

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kLargeBlock = std::size_t{8} << 20;

void* allocate(std::size_t size) noexcept {
    if (size < kLargeBlock) return std::malloc(size ? size : 1);
    void* p = nullptr;
    const std::size_t rounded = (size + kHugePage - 1) & ~(kHugePage - 1);
    if (posix_memalign(&p, kHugePage, rounded) != 0) return nullptr;
    ::madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

void* allocateOrThrow(std::size_t size) {
    for (;;) {
        if (void* p = allocate(size)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

}  // namespace

void* operator new(std::size_t size) {
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}

#endif

namespace platform {
void UseLargeAllocations() {}
}  // namespace platform
