#pragma once
// What a driver module's thin shell calls: the body of VidOdez and of its load hook.

#include <windows.h>

#include <cstdint>

namespace sdk {

/// Creates an instance on 0x510, ends it on 0x530, passes every other message to its driver.
/// Never throws.
std::int32_t VidOdezEntry(void* block, std::uint32_t message, std::int32_t l1, std::int32_t l2);
BOOL ModuleLoadHook(HINSTANCE module, DWORD reason);
/// The plain dialogs' procedure of the dialog engine that the module installed; a message is left
/// unhandled while no engine is installed.
INT_PTR EngineDialogProcedure(HWND dialog, UINT message, WPARAM w, LPARAM l);
/// Loads the rich-edit library that the dialogs' controls need, once per module; the load hook
/// frees it when the module goes.
void LoadRichEdit();

}  // namespace sdk

/// Defines the exports of a driver module around its factory.
#define SDK_DRIVER_MODULE_EXPORTS                                                                  \
    extern "C" std::int32_t __stdcall VidOdez(void* block, std::uint32_t message, std::int32_t l1, \
                                              std::int32_t l2) {                                   \
        return ::sdk::VidOdezEntry(block, message, l1, l2);                                        \
    }                                                                                              \
    extern "C" INT_PTR __stdcall SDKDialogFunc(HWND dialog, UINT message, WPARAM w, LPARAM l) {    \
        return ::sdk::EngineDialogProcedure(dialog, message, w, l);                                \
    }                                                                                              \
    extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void*) {                        \
        return ::sdk::ModuleLoadHook(module, reason);                                              \
    }
