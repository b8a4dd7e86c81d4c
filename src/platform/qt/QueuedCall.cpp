#include "platform/qt/QueuedCall.h"

#include <utility>

#include "platform/Sanitizers.h"

#if defined(LUMARIND_THREAD_SANITIZER)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace queuedcall {

namespace {

// The call as Qt carries it to the receiver's thread, inside the object Qt makes for a queued
// call. ThreadSanitizer is told that what the posting thread did up to the making of that object
// comes before whatever the receiving thread does with it, running the call or dropping it: Qt
// orders the two through its event queue, whose mutex the sanitizer cannot see.
class Handed {
public:
    explicit Handed(std::function<void()> call) : call_(std::move(call)) {}
    Handed(Handed&& other) noexcept : call_(std::move(other.call_)) { Sent(); }
    Handed(const Handed&) = delete;
    Handed& operator=(const Handed&) = delete;
    ~Handed() { Received(); }

    void Run() const {
        Received();
        if (call_) call_();
    }

private:
    void Sent() const {
#if defined(LUMARIND_THREAD_SANITIZER)
        __tsan_release(const_cast<Handed*>(this));
#endif
    }
    void Received() const {
#if defined(LUMARIND_THREAD_SANITIZER)
        __tsan_acquire(const_cast<Handed*>(this));
#endif
    }

    std::function<void()> call_;
};

}  // namespace

void Post(QObject* receiver, std::function<void()> call) {
    QMetaObject::invokeMethod(
        receiver, [handed = Handed(std::move(call))] { handed.Run(); }, Qt::QueuedConnection);
}

}  // namespace queuedcall
