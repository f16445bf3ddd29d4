// The project has no structured exception handling: a vectored handler, present only while a
// guarded call runs, sends a fault on the guarded thread back to the point where the call began.
// The handler runs on the faulting thread's own stack, beneath the guarded frame, so the jump back
// only drops frames.

#include "common/FaultGuard.h"

#include <windows.h>

namespace qx {
namespace {

struct Landing {
    void* jump[5];  // what __builtin_setjmp keeps
    Fault fault;
#if defined(__i386__)
    // The thread's chain of exception records lives on its stack; the frames dropped may have
    // added to it.
    void* chain;
#endif
};

#if defined(__i386__)
// The head of the chain is the first word of the thread's information block.
void* ExceptionChain() {
    void* head;
    asm volatile("movl %%fs:0, %0" : "=r"(head));
    return head;
}
void SetExceptionChain(void* head) { asm volatile("movl %0, %%fs:0" : : "r"(head) : "memory"); }
#endif

thread_local Landing* t_landing = nullptr;

bool IsHardwareFault(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ILLEGAL_INSTRUCTION:  // what an access violation shows as under emulation
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        return true;
    default:
        return false;
    }
}

LONG CALLBACK OnFault(EXCEPTION_POINTERS* info) {
    // The code first: other threads' exceptions, C++ ones among them, pass untouched.
    if (!IsHardwareFault(info->ExceptionRecord->ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
    Landing* landing = t_landing;
    if (!landing) return EXCEPTION_CONTINUE_SEARCH;
    t_landing = nullptr;
    landing->fault.code = info->ExceptionRecord->ExceptionCode;
    landing->fault.address =
        reinterpret_cast<std::uintptr_t>(info->ExceptionRecord->ExceptionAddress);
    __builtin_longjmp(landing->jump, 1);
}

/// Removes the handler and disarms the thread on every way out, a C++ exception among them.
class Armed {
public:
    explicit Armed(Landing& landing)
        : m_handler(::AddVectoredExceptionHandler(1, &OnFault)), m_outer(t_landing) {
        if (m_handler) t_landing = &landing;
    }
    ~Armed() {
        t_landing = m_outer;
        if (m_handler) ::RemoveVectoredExceptionHandler(m_handler);
    }
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;

private:
    void* m_handler;
    Landing* m_outer;
};

/// Its own frame, so that the frame the jump comes back to is live while `work` runs.
__attribute__((noinline)) bool Attempt(Landing& landing, void (*work)(void*), void* context) {
#if defined(__i386__)
    landing.chain = ExceptionChain();
#endif
    if (__builtin_setjmp(landing.jump) != 0) {
#if defined(__i386__)
        SetExceptionChain(landing.chain);
#endif
        return false;
    }
    work(context);
    return true;
}

}  // namespace

bool RunCatchingFaults(void (*work)(void* context), void* context, Fault* fault) {
    Landing landing{};
    const Armed armed(landing);
    const bool done = Attempt(landing, work, context);
    if (!done && fault != nullptr) *fault = landing.fault;
    return done;
}

}  // namespace qx
