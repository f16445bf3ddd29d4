#include "common/Interaction.h"

#include <utility>

namespace qx {
namespace {

MessageBoxFn& BoxHook() {
    static MessageBoxFn hook;
    return hook;
}
KeyStateFn& KeyHook() {
    static KeyStateFn hook;
    return hook;
}
PauseFn& PauseHook() {
    static PauseFn hook;
    return hook;
}

}  // namespace

int ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    if (const auto& hook = BoxHook()) return hook(owner, text, caption, type);
    return ::MessageBoxW(owner, text, caption, type);
}

SHORT KeyState(int virtualKey) {
    if (const auto& hook = KeyHook()) return hook(virtualKey);
    return ::GetAsyncKeyState(virtualKey);
}

bool Pause(DWORD milliseconds, HANDLE wake) {
    if (const auto& hook = PauseHook()) return hook(milliseconds, wake);
    if (!wake) {
        ::Sleep(milliseconds);
        return false;
    }
    return ::WaitForSingleObject(wake, milliseconds) == WAIT_OBJECT_0;
}

void SetMessageBoxFn(MessageBoxFn fn) { BoxHook() = std::move(fn); }
void SetKeyStateFn(KeyStateFn fn) { KeyHook() = std::move(fn); }
void SetPauseFn(PauseFn fn) { PauseHook() = std::move(fn); }

}  // namespace qx
