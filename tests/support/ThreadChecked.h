#pragma once

// KGRT_THREAD_CHECKED: this build runs under the thread sanitizer, whose
// runtime takes locks and maps memory of its own that some measurements see.
#if defined(__SANITIZE_THREAD__)
 #define KGRT_THREAD_CHECKED 1
#elif defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define KGRT_THREAD_CHECKED 1
 #endif
#endif

// KGRT_SANITIZED: this build runs under a sanitizer (thread or address),
// whose checks multiply the CPU time of every block: a block's cost against
// its budget is the product's only in a plain build.
#if defined(KGRT_THREAD_CHECKED) || defined(__SANITIZE_ADDRESS__)
 #define KGRT_SANITIZED 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define KGRT_SANITIZED 1
 #endif
#endif
