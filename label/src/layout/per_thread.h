// What a thread keeps between calls as a cache or a scratch buffer, free of
// locks. WebAssembly without threads has the one thread, and its linker
// takes thread-local storage only with atomics, which the module is not
// built with; there such a variable is a plain static.
#pragma once

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define KIVBCD_PER_THREAD static
#else
#define KIVBCD_PER_THREAD thread_local
#endif
