// The large-block allocator as the program ships it (built without sanitizers): large blocks on
// 2 MiB boundaries with the huge-page advice, the two blocks last given back kept for the next
// request they fit well, every form of new and delete going through it, from many threads, and
// large blocks freed going back to the system on every thread.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/LargeAllocations.h"

#if defined(__SANITIZE_ADDRESS__) || defined(LUMARIND_NO_LARGE_ALLOCATOR)
#error "built with a sanitizer's allocator: the large-block allocator is left out"
#endif

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kHugePage = 2 * kMiB;

// Where a block starts; blocks given back are compared by where they were.
std::uintptr_t At(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// The VmFlags of the mapping that holds `p`, from /proc/self/smaps; empty when none does.
std::string MappingFlags(const void* p) {
    const std::uintptr_t at = At(p);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= at && at < to;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line.substr(8);
        }
    }
    return {};
}

class LargeAllocations : public ::testing::Test {
protected:
    // Two blocks of the largest size that is kept, given back and taken again: whatever earlier
    // tests left in the keeping is pushed out, and the keeping is empty while the test runs.
    void SetUp() override {
        platform::UseLargeAllocations();
        void* a = ::operator new(kLargestKept);
        void* b = ::operator new(kLargestKept);
        const std::uintptr_t first = At(a), second = At(b);
        ::operator delete(a);
        ::operator delete(b);
        held_[0] = ::operator new(kLargestKept);
        held_[1] = ::operator new(kLargestKept);
        ASSERT_TRUE((At(held_[0]) == first && At(held_[1]) == second) ||
                    (At(held_[0]) == second && At(held_[1]) == first))
            << "the two blocks given back were not kept";
    }
    void TearDown() override {
        ::operator delete(held_[0]);
        ::operator delete(held_[1]);
    }

    static constexpr std::size_t kLargestKept = 250 * kMiB;
    void* held_[2] = {};
};

TEST_F(LargeAllocations, LargeBlocksStartOnAHugePageWithTheHugePageAdvice) {
    const bool advice = std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled").good();
    for (std::size_t size : {8 * kMiB, 8 * kMiB + 1, 23 * kMiB + 17, 96 * kMiB}) {
        SCOPED_TRACE(size);
        auto* p = static_cast<unsigned char*>(::operator new(size));
        EXPECT_EQ(At(p) % kHugePage, 0u);
        EXPECT_GE(malloc_usable_size(p), size);
        // The whole block is there to be written.
        p[0] = 1;
        p[size - 1] = 2;
        if (advice) {
            EXPECT_NE(MappingFlags(p).find(" hg"), std::string::npos) << MappingFlags(p);
        }
        ::operator delete(p, size);
    }
    // Small blocks are malloc's own, of any size down to nothing.
    void* none = ::operator new(0);
    void* other = ::operator new(0);
    EXPECT_NE(none, nullptr);
    EXPECT_NE(none, other);
    ::operator delete(none);
    ::operator delete(other);
}

TEST_F(LargeAllocations, AGivenBackBlockServesTheNextRequestThatFillsFourFifthsOfIt) {
    void* block = ::operator new(20 * kMiB);
    const std::size_t have = malloc_usable_size(block);
    const std::uintptr_t kept = At(block);
    ::operator delete(block);
    // Requests too small for it, or too large, get blocks of their own and leave it kept. They
    // hold their blocks to the end, so that it is the only block kept.
    std::vector<std::pair<void*, std::size_t>> others;
    for (std::size_t size : {have / 2, have * 7 / 10, have + 1, std::size_t{4096}}) {
        SCOPED_TRACE(size);
        others.emplace_back(::operator new(size), size);
        EXPECT_NE(At(others.back().first), kept);
    }
    void* again = ::operator new(have * 17 / 20);
    EXPECT_EQ(At(again), kept);
    ::operator delete(again);
    void* whole = ::operator new(have);
    EXPECT_EQ(At(whole), kept);
    ::operator delete(whole);
    for (const auto& [p, size] : others) ::operator delete(p, size);
}

TEST_F(LargeAllocations, TheTwoLargestBlocksGivenBackAreKept) {
    void* large = ::operator new(40 * kMiB);
    void* small = ::operator new(20 * kMiB);
    void* middle = ::operator new(30 * kMiB);
    void* huge = ::operator new(300 * kMiB);
    void* tiny = ::operator new(4096);
    const std::size_t largeHas = malloc_usable_size(large), middleHas = malloc_usable_size(middle);
    const std::uintptr_t largeAt = At(large), middleAt = At(middle);
    ::operator delete(large);
    ::operator delete(small);
    // The middle block takes the small one's place; a block over the largest size kept and a
    // small one go back at once and leave the two kept.
    ::operator delete(middle);
    ::operator delete(huge, 300 * kMiB);
    ::operator delete(tiny);

    void* takesMiddle = ::operator new(middleHas * 9 / 10);
    void* takesLarge = ::operator new(largeHas * 9 / 10);
    EXPECT_EQ(At(takesMiddle), middleAt);
    EXPECT_EQ(At(takesLarge), largeAt);
    ::operator delete(takesMiddle);
    ::operator delete(takesLarge);
}

TEST_F(LargeAllocations, EveryFormOfNewAndDeleteGoesThroughTheKeeping) {
    constexpr std::size_t size = 20 * kMiB;
    struct Form {
        const char* name;
        std::function<void*()> allocate;
        std::function<void(void*)> release;
    };
    const Form forms[] = {
        {"new, delete", [] { return ::operator new(size); }, [](void* p) { ::operator delete(p); }},
        {"new[], delete[]", [] { return ::operator new[](size); }, [](void* p) { ::operator delete[](p); }},
        {"sized delete", [] { return ::operator new(size); }, [](void* p) { ::operator delete(p, size); }},
        {"sized delete[]", [] { return ::operator new[](size); },
         [](void* p) { ::operator delete[](p, size); }},
        {"nothrow", [] { return ::operator new(size, std::nothrow); },
         [](void* p) { ::operator delete(p, std::nothrow); }},
        {"nothrow[]", [] { return ::operator new[](size, std::nothrow); },
         [](void* p) { ::operator delete[](p, std::nothrow); }},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        void* p = form.allocate();
        ASSERT_NE(p, nullptr);
        const std::uintptr_t at = At(p);
        EXPECT_EQ(at % kHugePage, 0u);
        form.release(p);
        // Kept, so the next request of that size is served with it.
        void* again = ::operator new(size);
        EXPECT_EQ(At(again), at);
        ::operator delete(again, size);
    }
}

// A request larger than memory, up to the largest size there is, asks the new handler while it
// has one and then fails; it is never rounded to a small block.
TEST_F(LargeAllocations, ARequestThatCannotBeMetAsksTheNewHandlerThenFails) {
    static int calls;
    for (std::size_t size : {std::size_t{1} << 62, SIZE_MAX - kHugePage + 2, SIZE_MAX}) {
        SCOPED_TRACE(size);
        calls = 0;
        std::set_new_handler([] {
            if (++calls == 2) std::set_new_handler(nullptr);
        });
        EXPECT_THROW((void)::operator new(size), std::bad_alloc);
        EXPECT_EQ(calls, 2);
        EXPECT_THROW((void)::operator new[](size), std::bad_alloc);
        EXPECT_EQ(::operator new(size, std::nothrow), nullptr);
        EXPECT_EQ(::operator new[](size, std::nothrow), nullptr);
    }
    std::set_new_handler(nullptr);
}

// Threads taking and giving back large blocks at once never share one: each marks its block and
// finds its marks intact before it gives it back.
TEST_F(LargeAllocations, ThreadsNeverGetTheSameBlock) {
    constexpr int kThreads = 8, kRounds = 300;
    std::atomic<int> clashes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &clashes] {
            const auto mark = static_cast<unsigned char>(t + 1);
            for (int r = 0; r < kRounds; ++r) {
                const std::size_t size = (8 + std::size_t((t * 7 + r * 3) % 17)) * kMiB;
                auto* p = static_cast<unsigned char*>(r % 2 ? ::operator new[](size) : ::operator new(size));
                const std::size_t places[] = {0, size / 2, size - 1};
                for (std::size_t at : places) p[at] = mark;
                std::this_thread::yield();
                for (std::size_t at : places)
                    if (p[at] != mark) ++clashes;
                if (r % 2)
                    ::operator delete[](p);
                else
                    ::operator delete(p, size);
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(clashes.load(), 0);
}

// How many of the pages of [at, at + size) are in memory; -1 when the range is no longer mapped.
// `resident` is reserved by the caller, so that asking allocates nothing.
long ResidentPages(std::uintptr_t at, std::size_t size, std::vector<unsigned char>& resident) {
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = at & ~(page - 1), to = (at + size + page - 1) & ~(page - 1);
    resident.assign((to - from) / page, 0);
    if (::mincore(reinterpret_cast<void*>(from), to - from, resident.data()) != 0)
        return errno == ENOMEM ? -1 : -2;
    long pages = 0;
    for (unsigned char r : resident) pages += r & 1;
    return pages;
}

// A block freed goes back to the system at once, on the main thread and on a worker (each has
// an arena of its own), after a larger block has come and gone: glibc would otherwise raise its
// threshold past that block's size and keep every later block up to it, so that each picture of
// a run left its memory behind. Blocks below 8 MiB are glibc's, larger ones are the program's,
// and the libraries free both with free().
TEST(LargeAllocationsGoBack, AFreedBlockLeavesNoPageInMemoryAfterALargerOneCameAndWent) {
    const std::size_t sizes[] = {256 * 1024, 3 * kMiB, 12 * kMiB + 5};
    const auto freeAndLook = [&](std::string& report) {
        std::vector<unsigned char> resident;
        resident.reserve(64 * kMiB / 4096);
        for (std::size_t size : sizes) {
            std::free(std::malloc(20 * kMiB));
            auto* p = static_cast<unsigned char*>(std::malloc(size));
            std::memset(p, 1, size);
            const std::uintptr_t at = At(p);
            const long before = ResidentPages(at, size, resident);
            std::free(p);
            const long after = ResidentPages(at, size, resident);
            if (before <= 0 || after > 0 || after == -2)
                report += std::to_string(size) + " bytes: " + std::to_string(before) + " pages before, " +
                          std::to_string(after) + " after; ";
        }
    };
    std::string onMain, onWorker;
    freeAndLook(onMain);
    std::thread worker([&] { freeAndLook(onWorker); });
    worker.join();
    EXPECT_EQ(onMain, "");
    EXPECT_EQ(onWorker, "");
}

}  // namespace
