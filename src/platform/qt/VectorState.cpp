#include "platform/qt/VectorState.h"

#include <QCoreApplication>
#include <QObject>

namespace vectorstate {

namespace {

#if defined(__x86_64__) || defined(__i386__)
// VZEROUPPER is an AVX instruction: without AVX (or without the system saving its registers)
// it would fault, and there is no upper state to clear either.
const bool kHasAvx = __builtin_cpu_supports("avx");
#endif

// Clears the state before every event the application delivers, so that each handler (a
// button's command, a timer's step) starts its pixel work clean whatever was painted before.
class BeforeEvents : public QObject {
protected:
    bool eventFilter(QObject*, QEvent*) override {
        ClearUpper();
        return false;
    }
};

}  // namespace

void ClearUpper() {
#if defined(__x86_64__) || defined(__i386__)
    // Our code is built for plain SSE and keeps nothing in the upper halves, so clearing them
    // loses no value the compiler relies on.
    if (kHasAvx) asm volatile("vzeroupper" ::: "memory");
#endif
}

}  // namespace vectorstate

namespace {

// Every application object (the program's, a test's, a benchmark's) gets the watch.
void WatchEvents() {
    auto* watch = new vectorstate::BeforeEvents;
    watch->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchEvents)
