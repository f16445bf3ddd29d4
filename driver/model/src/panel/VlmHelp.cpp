// The process-wide help holder over vlmhelp.dll.

#include "VlmHelp.h"

#include "common/SharedFiles.h"

namespace model {
namespace {

using VlmHelpFn = BOOL(WINAPI*)(HWND owner, const char* file, UINT command, ULONG_PTR data);
using SetModuleHandleFn = void(WINAPI*)(HINSTANCE module);
using SetLanguageIdFn = void(WINAPI*)(int language);

template <typename Fn>
Fn Entry(HMODULE module, const char* name) {
    if (!module) return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace

VlmHelpC::VlmHelpC() : m_hModule(vlm::LoadSharedLibrary("vlmhelp.dll", nullptr, 0)) {}

VlmHelpC::~VlmHelpC() {
    if (m_hModule) ::FreeLibrary(m_hModule);
}

int VlmHelpC::Help(HWND owner, const char* file, UINT command, ULONG_PTR data) const {
    if (m_hModule) {
        auto help = Entry<VlmHelpFn>(m_hModule, "VlmHelpA");
        return help ? help(owner, file, command, data) : 0;
    }
    return ::WinHelpA(owner, file, command, data);
}

void VlmHelpC::SetModuleHandle(HINSTANCE module) const {
    if (auto set = Entry<SetModuleHandleFn>(m_hModule, "VlmSetModuleHandle")) set(module);
}

void VlmHelpC::SetLanguageID(int language) const {
    if (auto set = Entry<SetLanguageIdFn>(m_hModule, "VlmSetLanguageID")) set(language);
}

VlmHelpC& VlmHelpC::Instance() {
    // Built at the first help request and gone when the module unloads.
    static VlmHelpC holder;
    return holder;
}

}  // namespace model
