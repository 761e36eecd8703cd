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
