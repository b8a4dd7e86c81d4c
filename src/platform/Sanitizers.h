#pragma once
// What a build with ThreadSanitizer leaves out. LUMARIND_THREAD_SANITIZER is defined in such a
// build, by GCC's macro or by Clang's feature test.
#if defined(__SANITIZE_THREAD__)
#define LUMARIND_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LUMARIND_THREAD_SANITIZER 1
#endif
#endif

// LUMARIND_PROCESSOR_CLONES before a hot loop builds it twice, once for processors with AVX2 and
// FMA (x86-64-v3) and once for any other, and the loader picks one as the program starts.
// ThreadSanitizer cannot run that choice, which the loader makes before the sanitizer has started
// (every program would die there), so a ThreadSanitizer build has the one plain function.
#if defined(LUMARIND_THREAD_SANITIZER)
#define LUMARIND_PROCESSOR_CLONES
#else
#define LUMARIND_PROCESSOR_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
