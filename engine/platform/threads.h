#pragma once

// Whether this build can start threads of its own. A browser build without them does what
// would run on a thread (decoding ahead, encoding a saved picture) in slices between frames.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define MIRAVELLE_THREADS 0
#else
#define MIRAVELLE_THREADS 1
#endif
