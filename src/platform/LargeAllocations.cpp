// Large blocks (decoded pictures, resample buffers) are the program's biggest allocations.
// They are placed on 2 MiB boundaries and offered to the kernel's transparent huge pages, so
// filling a freshly decoded 24-megapixel picture takes a few hundred page faults instead of
// tens of thousands. Small allocations go through malloc unchanged. The libraries' own large
// blocks, which they take with malloc (the coefficients of a progressive JPEG), are placed the
// same way: on a virtual machine a page fault costs more than clearing its page, and a large
// progressive photo otherwise takes ten thousand of them each time it is decoded.
//
// The last two large blocks given back are kept for the next large requests. malloc returns
// every block this large to the kernel at once, and a freshly mapped block pays for its pages
// again when it is filled: opening a photo takes one block for the decoded picture and one for
// its untouched copy, and on a virtual machine filling fresh memory costs up to ten times what
// filling memory already in use does. A kept block is handed out only to a request that fills
// at least four fifths of it, so a small picture never holds a large block.
//
// Every other block of 128 KiB and more goes back to the system when it is freed: glibc's
// thresholds are fixed at its own starting values once, before main and any thread. Left to
// itself, glibc raises its threshold to the size of each mapped block freed (up to 32 MiB) and
// from then on serves blocks up to that size from the arena of the thread asking, which keeps
// them when they are freed: a batch run's workers each left the blocks of their pictures (a
// progressive photo's bytes, libjpeg's coefficients, the canvas's copy) in their arenas, and the
// run's peak grew with its number of pictures. Fixed, a run over 256 copies of a photo peaks as
// one over 64 does. The pages of a mapped block are faulted in again at each picture: 1 ms of
// system time a photo of the batch benchmark, 5 ms a 12.5 MB progressive photo, which is 1 to 3%
// of a run on one worker and nothing measurable with a worker per core. A threshold at 8 MiB,
// glibc keeping the blocks below it, costs as much system time and peaks 50 MB higher.
#include "platform/LargeAllocations.h"

#include <malloc.h>
#include <sys/mman.h>

#include <array>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>
#include <utility>

#include "platform/Sanitizers.h"

// Sanitizer builds keep their own allocator, which checks every block (AddressSanitizer) or
// follows every block from thread to thread (ThreadSanitizer, which would die before main in a
// malloc of ours that it has not yet started to follow).
#if !defined(__SANITIZE_ADDRESS__) && !defined(LUMARIND_THREAD_SANITIZER) && \
    !defined(LUMARIND_NO_LARGE_ALLOCATOR)

// glibc's own allocator, which the malloc below hands the small blocks to.
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_memalign(std::size_t alignment, std::size_t size);

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kLargeBlock = std::size_t{8} << 20;
// Blocks above this (pictures of over 64 megapixels) go back to the kernel at once.
constexpr std::size_t kLargestKept = std::size_t{256} << 20;
// glibc maps every block from this size on for itself, and gives the top of an arena back from
// this size of free space on.
constexpr int kMappedFrom = 128 << 10;

// Made during the program's static initialization, before main starts a thread.
struct FixedThresholds {
    FixedThresholds() {
        mallopt(M_MMAP_THRESHOLD, kMappedFrom);
        mallopt(M_TRIM_THRESHOLD, kMappedFrom);
    }
} gFixedThresholds;

std::mutex gKeptMutex;
std::array<void*, 2> gKept{};

// A kept block that `size` fills well enough, taken out of the keeping; nullptr when none.
void* takeKept(std::size_t size) noexcept {
    std::lock_guard lock(gKeptMutex);
    for (void*& kept : gKept) {
        if (!kept) continue;
        const std::size_t have = malloc_usable_size(kept);
        if (have >= size && have - size <= have / 5) return std::exchange(kept, nullptr);
    }
    return nullptr;
}

// Frees `p`, keeping a large block in place of the smaller kept one (or an empty place).
// `asked` is the size it was allocated with, where the caller knows it: a small block then goes
// straight back to malloc.
void release(void* p, std::size_t asked = kLargeBlock) noexcept {
    if (!p) return;
    if (asked < kLargeBlock) {
        std::free(p);
        return;
    }
    const std::size_t size = malloc_usable_size(p);
    if (size < kLargeBlock || size > kLargestKept) {
        std::free(p);
        return;
    }
    void* dropped = p;
    {
        std::lock_guard lock(gKeptMutex);
        void** place = &gKept[0];
        for (void*& kept : gKept)
            if (!kept || (*place && malloc_usable_size(kept) < malloc_usable_size(*place))) place = &kept;
        if (!*place || malloc_usable_size(*place) < size) dropped = std::exchange(*place, p);
    }
    std::free(dropped);
}

void* allocate(std::size_t size) noexcept {
    if (size < kLargeBlock) return std::malloc(size ? size : 1);
    if (void* kept = takeKept(size)) return kept;
    // Rounding a size this close to the largest would wrap around to a small block.
    if (size > std::numeric_limits<std::size_t>::max() - kHugePage) return nullptr;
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

// malloc is ours for large blocks and glibc's for the rest; every block, ours included, is a
// block of glibc's and goes back through its free.
extern "C" void* malloc(std::size_t size) {
    if (size < kLargeBlock) return __libc_malloc(size);
    const std::size_t rounded = (size + kHugePage - 1) & ~(kHugePage - 1);
    void* p = __libc_memalign(kHugePage, rounded);
    if (p) ::madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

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
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t size) noexcept {
    release(p, size);
}
void operator delete[](void* p, std::size_t size) noexcept {
    release(p, size);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}

#endif

namespace platform {
void UseLargeAllocations() {}
}  // namespace platform
