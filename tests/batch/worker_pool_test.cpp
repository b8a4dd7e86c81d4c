// The ordered worker pool runs ahead of the list by bytes on the picture budget, not by a count
// of items: small items pass a slow one, the bytes held never pass the budget (but for the item
// the list holds and the one it waits for), items larger than the budget still go through, and
// results come strictly in list order.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "batch/WorkerPool.h"
#include "platform/PictureBudget.h"

namespace {

using Pool = batch::WorkerPool<int>;

struct Item {
    int value = -1;
    platform::BudgetClaim claim;
};

TEST(WorkerPool, ResultsComeInListOrderWithTheBytesHeldWithinTheBudget) {
    // 40 items of 10 bytes on a budget of 50, and two items far larger than the whole budget.
    platform::PictureBudget budget(50);
    std::atomic<uint64_t> mostHeld{0};
    std::vector<Item> taken;
    {
        batch::WorkerPool<Item> pool(
            40, 4,
            [&](size_t i, const batch::WorkerPool<Item>::Claim& claim) {
                Item item;
                item.claim = claim(i == 7 || i == 30 ? 500 : 10);
                uint64_t held = budget.Held(), seen = mostHeld.load();
                while (held > seen && !mostHeld.compare_exchange_weak(seen, held)) {
                }
                item.value = int(i);
                return item;
            },
            [](const char*) { return Item{}; }, budget);
        for (size_t i = 0; i < pool.Count(); ++i) {
            Item item;
            ASSERT_TRUE(pool.Take(i, nullptr, item));
            taken.push_back(std::move(item));
            // The list holds only the item it works on.
            taken.back().claim.Reset();
        }
    }
    ASSERT_EQ(taken.size(), 40u);
    for (size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i].value, int(i));
    // The budget, and beyond it only the item the list holds while it takes it (here 500 at the
    // most) and the one it waits for next (then 10).
    EXPECT_LE(mostHeld.load(), 50u + 500u + 10u);
    EXPECT_EQ(budget.Held(), 0u);
}

TEST(WorkerPool, SmallItemsRunAheadOfASlowOneAsFarAsTheBudgetGoes) {
    // Item 0 is held back until the items behind it are all done: workers that counted items
    // ahead of the list would wait for it for ever.
    platform::PictureBudget budget(1000);
    std::atomic<int> done{0};
    std::atomic<bool> release{false};
    const size_t count = 30;
    Pool pool(
        count, 2,
        [&](size_t i, const Pool::Claim& claim) {
            platform::BudgetClaim held = claim(10);
            if (i == 0) {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (!release && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
            }
            ++done;
            return int(i);
        },
        [](const char*) { return -1; }, budget);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (done.load() < int(count) - 1 && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        std::this_thread::yield();
    }
    EXPECT_EQ(done.load(), int(count) - 1) << "the items behind the slow one were not worked";
    release = true;
    for (size_t i = 0; i < count; ++i) {
        int value = -1;
        ASSERT_TRUE(pool.Take(i, nullptr, value));
        EXPECT_EQ(value, int(i));
    }
}

}  // namespace
