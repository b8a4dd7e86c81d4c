// The worker pool runs what is posted on as many threads as it was given, at the priority it
// was given, and a stop drops what has not started while what runs completes. The ordered work
// built on it runs ahead of the list by bytes on the picture budget, not by a count of items:
// small items pass a slow one, the bytes held never pass the budget (but for the item the list
// holds and the one it waits for), items larger than the budget still go through, and results
// come strictly in list order.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/OrderedWork.h"
#include "platform/PictureBudget.h"
#include "platform/WorkerPool.h"

namespace {

using Pool = platform::OrderedWork<int>;

// Waits, with a deadline, until `done` holds; false when it never did.
template <class Done>
bool WaitFor(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// Lets tasks through once opened.
class Gate {
public:
    void Open() {
        std::lock_guard lock(m_);
        open_ = true;
        cv_.notify_all();
    }
    void Pass() {
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
};

TEST(WorkerPool, RunsAsManyTasksAtOnceAsItHasWorkersAtItsNiceness) {
    struct Case {
        int workers;
        int niceness;
    };
    // A test run that is itself lowered keeps its priority where the pool's is not lower.
    const int base = getpriority(PRIO_PROCESS, 0);
    for (const Case c : {Case{1, 0}, Case{3, 0}, Case{2, 7}}) {
        const int expected = std::max(base, c.niceness);
        std::atomic<int> running{0}, most{0}, met{0}, done{0}, wrongNiceness{0};
        {
            platform::WorkerPool pool(c.workers, c.niceness);
            for (int i = 0; i < 12; ++i) {
                ASSERT_TRUE(pool.Post([&, i] {
                    const int now = ++running;
                    int seen = most.load();
                    while (now > seen && !most.compare_exchange_weak(seen, now)) {
                    }
                    // The first tasks meet, one on each worker, before any of them ends.
                    if (i < c.workers) {
                        ++met;
                        WaitFor([&] { return met.load() == c.workers; });
                    }
                    if (getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid))) != expected) ++wrongNiceness;
                    --running;
                    ++done;
                }));
            }
            pool.Wait();
            EXPECT_EQ(done.load(), 12) << c.workers;
        }
        EXPECT_EQ(most.load(), c.workers);
        EXPECT_EQ(wrongNiceness.load(), 0) << c.niceness;
    }
}

TEST(WorkerPool, AStopDropsWhatWaitsAndWaitsForWhatRuns) {
    platform::WorkerPool pool(1);
    Gate gate;
    std::atomic<bool> entered{false}, finished{false};
    std::atomic<int> laterRan{0};
    ASSERT_TRUE(pool.Post([&] {
        entered = true;
        gate.Pass();
        finished = true;
    }));
    ASSERT_TRUE(WaitFor([&] { return entered.load(); }));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(pool.Post([&] { ++laterRan; }));
    std::thread stopper([&] { pool.Stop(); });
    // Once posts are refused the stop has dropped what waited; the running task is let go then.
    ASSERT_TRUE(WaitFor([&] { return !pool.Post([&] { ++laterRan; }); }));
    EXPECT_FALSE(finished.load());
    gate.Open();
    stopper.join();
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(laterRan.load(), 0);
}

struct Item {
    int value = -1;
    platform::BudgetClaim claim;
};

TEST(OrderedWork, ResultsComeInListOrderWithTheBytesHeldWithinTheBudget) {
    // 40 items of 10 bytes on a budget of 50, and two items far larger than the whole budget.
    platform::PictureBudget budget(50);
    std::atomic<uint64_t> mostHeld{0};
    std::vector<Item> taken;
    {
        platform::OrderedWork<Item> pool(
            40, 4,
            [&](size_t i, const platform::OrderedWork<Item>::Claim& claim) {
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

TEST(OrderedWork, SmallItemsRunAheadOfASlowOneAsFarAsTheBudgetGoes) {
    // Item 0 is held back until the items behind it are all done: workers that counted items
    // ahead of the list would wait for it for ever.
    platform::PictureBudget budget(1000);
    std::atomic<int> done{0};
    Gate release;
    const size_t count = 30;
    Pool pool(
        count, 2,
        [&](size_t i, const Pool::Claim& claim) {
            platform::BudgetClaim held = claim(10);
            if (i == 0) release.Pass();
            ++done;
            return int(i);
        },
        [](const char*) { return -1; }, budget);
    EXPECT_TRUE(WaitFor([&] { return done.load() == int(count) - 1; }))
        << "the items behind the slow one were not worked";
    // The taker's own work goes on while it waits: here it lets the slow item go.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int value = -1;
    ASSERT_TRUE(pool.Take(
        0, [&] { return std::chrono::steady_clock::now() > deadline; }, value, [&] { release.Open(); }));
    EXPECT_EQ(value, 0);
    for (size_t i = 1; i < count; ++i) {
        ASSERT_TRUE(pool.Take(i, nullptr, value));
        EXPECT_EQ(value, int(i));
    }
}

TEST(OrderedWork, AFailedItemAndACancelledTakeLeaveTheRestInOrder) {
    Gate gate;
    std::atomic<int> started{0};
    Pool pool(
        6, 2,
        [&](size_t i, const Pool::Claim&) {
            ++started;
            if (i == 1) throw std::runtime_error("broken");
            if (i == 2) gate.Pass();
            return int(i);
        },
        [](const char*) { return -1; });
    int value = 0;
    ASSERT_TRUE(pool.Take(0, nullptr, value));
    EXPECT_EQ(value, 0);
    ASSERT_TRUE(pool.Take(1, nullptr, value));
    EXPECT_EQ(value, -1);
    // Item 2 waits at the gate: a take that is cancelled meanwhile gives nothing.
    EXPECT_FALSE(pool.Take(
        2, [] { return true; }, value));
    gate.Open();
    // Passing over items drops them; the rest still come.
    ASSERT_TRUE(pool.Take(4, nullptr, value));
    EXPECT_EQ(value, 4);
    ASSERT_TRUE(pool.Take(5, nullptr, value));
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(pool.Take(6, nullptr, value));
}

// A decode that needs more than its claim counted takes a top-up: at once when it fits or when
// no other top-up is held, so top-ups never wait on each other for ever and only one is ever
// held beyond the budget; else it waits for the one held to be given back. A stop ends the wait
// with nothing taken.
TEST(PictureBudget, ATopUpBeyondTheBudgetWaitsForTheOneHeld) {
    platform::PictureBudget budget(100);
    ASSERT_TRUE(budget.Acquire(90));
    ASSERT_TRUE(budget.AcquireTopUp(50));
    EXPECT_EQ(budget.Held(), 140u);
    std::atomic<bool> waiting{false}, stop{false};
    std::atomic<uint64_t> heldWhenGranted{0};
    std::thread second([&] {
        const auto stopped = [&] {
            waiting = true;
            return stop.load();
        };
        if (budget.AcquireTopUp(30, stopped)) {
            heldWhenGranted = budget.Held();
            budget.ReleaseTopUp(30);
        }
    });
    ASSERT_TRUE(WaitFor([&] { return waiting.load(); }));
    budget.ReleaseTopUp(50);
    second.join();
    EXPECT_EQ(heldWhenGranted.load(), 90u + 30u);

    ASSERT_TRUE(budget.AcquireTopUp(50));
    waiting = false;
    bool granted = true;
    std::thread third([&] {
        granted = budget.AcquireTopUp(30, [&] {
            waiting = true;
            return stop.load();
        });
    });
    ASSERT_TRUE(WaitFor([&] { return waiting.load(); }));
    stop = true;
    budget.Wake();
    third.join();
    EXPECT_FALSE(granted);
    EXPECT_EQ(budget.Held(), 140u);
    budget.ReleaseTopUp(50);
    budget.Release(90);
    EXPECT_EQ(budget.Held(), 0u);
}

}  // namespace
