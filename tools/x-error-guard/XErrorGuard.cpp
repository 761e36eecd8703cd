#include "XErrorGuard.h"

#include <dlfcn.h>

namespace
{
int ignoreError (void*, void*) { return 0; }
} // namespace

void XErrorGuard::ignoreErrors()
{
    // The X library is the one JUCE opens at run time: taken the same way, a
    // program that never links it directly needs no link to it either.
    using Handler = int (*) (void*, void*);
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY))
        if (auto* set = reinterpret_cast<Handler (*) (Handler)> (dlsym (x11, "XSetErrorHandler")))
            set (ignoreError);
}
