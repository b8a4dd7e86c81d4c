#include "platform/PictureBudget.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

namespace platform {

PictureBudget& PictureBudget::Shared() {
    static PictureBudget budget([] {
        const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGE_SIZE);
        const uint64_t memory = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
        const uint64_t limit = uint64_t(512) << 20;
        return memory > 0 ? std::min(limit, std::max(memory / 8, uint64_t(64) << 20)) : limit;
    }());
    return budget;
}

bool PictureBudget::Acquire(uint64_t bytes, const std::function<bool()>& urgent,
                            const std::function<bool()>& stop) {
    std::unique_lock lock(m_);
    cv_.wait(lock, [&] {
        return (stop && stop()) || held_ == 0 || held_ + bytes <= limit_ || (urgent && urgent());
    });
    if (stop && stop()) return false;
    held_ += bytes;
    return true;
}

void PictureBudget::Release(uint64_t bytes) {
    {
        std::lock_guard lock(m_);
        held_ -= std::min(bytes, held_);
    }
    cv_.notify_all();
}

bool PictureBudget::AcquireTopUp(uint64_t bytes, const std::function<bool()>& stop) {
    std::unique_lock lock(m_);
    cv_.wait(lock, [&] { return held_ + bytes <= limit_ || topUps_ == 0 || (stop && stop()); });
    if (!(held_ + bytes <= limit_ || topUps_ == 0)) return false;
    held_ += bytes;
    topUps_ += bytes;
    return true;
}

void PictureBudget::ReleaseTopUp(uint64_t bytes) {
    {
        std::lock_guard lock(m_);
        topUps_ -= std::min(bytes, topUps_);
        held_ -= std::min(bytes, held_);
    }
    cv_.notify_all();
}

void PictureBudget::Wake() {
    // Taking the lock orders the waiters' next look after the change that led here.
    { std::lock_guard lock(m_); }
    cv_.notify_all();
}

uint64_t PictureBudget::Limit() const {
    std::lock_guard lock(m_);
    return limit_;
}

void PictureBudget::SetLimit(uint64_t limit) {
    {
        std::lock_guard lock(m_);
        limit_ = limit;
    }
    cv_.notify_all();
}

uint64_t PictureBudget::Held() const {
    std::lock_guard lock(m_);
    return held_;
}

namespace {

thread_local TopUpScope* gScope = nullptr;

}  // namespace

TopUpScope::TopUpScope(PictureBudget& budget, std::function<bool()> stop)
    : budget_(budget), stop_(std::move(stop)), outer_(gScope) {
    gScope = this;
}

TopUpScope::~TopUpScope() {
    gScope = outer_;
    if (held_) budget_.ReleaseTopUp(held_);
}

bool TopUpScope::TopUp(uint64_t bytes) {
    TopUpScope* scope = gScope;
    if (!scope || bytes == 0) return true;
    if (!scope->budget_.AcquireTopUp(bytes, scope->stop_)) return false;
    scope->held_ += bytes;
    return true;
}

}  // namespace platform
