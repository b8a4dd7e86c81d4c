#pragma once
// A call handed to the thread of a Qt object, to run from its event loop: what a worker tells the
// window when its work is through.
#include <QObject>
#include <functional>

namespace queuedcall {

// Runs `call` on the thread of `receiver` from its event loop, as QMetaObject::invokeMethod with
// Qt::QueuedConnection does, and not at all once `receiver` is gone. Everything the posting
// thread did before the post is seen by the call: Qt's event queue orders the two. A build with
// ThreadSanitizer, which cannot see inside Qt, is told of that order here.
void Post(QObject* receiver, std::function<void()> call);

}  // namespace queuedcall
