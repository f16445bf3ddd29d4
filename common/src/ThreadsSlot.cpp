// Linked into every DLL of ours. The threads library, linked statically into each module, takes a
// thread-local slot the first time the module asks for a thread's record, and gives it back only
// with the process: a host that loads and frees the module about a thousand times has no slot
// left, and the library then aborts the process inside the module's next load. The build makes
// the library's slot variable visible (cmake/Qx.cmake); this gives the slot back when the module
// is unloaded.

#include <windows.h>

#include <cstdlib>

extern "C" DWORD _pthread_tls;  // the threads library's slot, TLS_OUT_OF_INDEXES until it takes one

namespace {

// The module's static destructors may still ask for their thread's record, so this runs after
// them. A later question finds no slot and no record, which the library answers without a slot.
void ReleaseThreadsSlot() {
    if (_pthread_tls == TLS_OUT_OF_INDEXES) return;
    ::TlsFree(_pthread_tls);
    _pthread_tls = TLS_OUT_OF_INDEXES;
}

// Registered before any static constructor of the module runs, so that its unload calls it after
// every static destructor.
void RegisterSlotRelease() { std::atexit(ReleaseThreadsSlot); }

}  // namespace

// Among the C initialisers of the module, which the run time calls before its C++ constructors.
extern "C" __attribute__((section(".CRT$XIQ"),
                          used)) void (*const qx_registerSlotRelease)() = RegisterSlotRelease;
