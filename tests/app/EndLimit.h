#pragma once
// How long the real program may take to end at a termination request with a window open. A
// program built with ThreadSanitizer runs several times slower than the others, whose builds hold
// the 2 s; in that build the termination tests look for races on the way to the end.
#include "platform/Sanitizers.h"

#if defined(LUMARIND_THREAD_SANITIZER)
constexpr int kEndLimitMs = 10000;
#else
constexpr int kEndLimitMs = 2000;
#endif
