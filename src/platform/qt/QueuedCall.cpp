#include "platform/qt/QueuedCall.h"

#include <memory>
#include <utility>

#include "platform/Sanitizers.h"

#if defined(LUMARIND_THREAD_SANITIZER)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace queuedcall {

namespace {

// The call as it crosses to the receiver's thread. Whichever thread runs or drops it takes up
// what the posting thread left, as the event queue's own order gives it.
struct Handed {
    std::function<void()> call;
    void Received() {
#if defined(LUMARIND_THREAD_SANITIZER)
        __tsan_acquire(this);
#endif
    }
    void Sent() {
#if defined(LUMARIND_THREAD_SANITIZER)
        __tsan_release(this);
#endif
    }
    ~Handed() {
        Received();
    }
};

}  // namespace

void Post(QObject* receiver, std::function<void()> call) {
    auto handed = std::make_shared<Handed>();
    handed->call = std::move(call);
    handed->Sent();
    QMetaObject::invokeMethod(
        receiver,
        [handed = std::move(handed)] {
            handed->Received();
            handed->call();
        },
        Qt::QueuedConnection);
}

}  // namespace queuedcall
