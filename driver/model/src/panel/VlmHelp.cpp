// The process-wide help holder over vlmhelp.dll.

#include "VlmHelp.h"

#include "VlmClassLib/SharedFiles.h"

namespace model {
namespace {

using VlmHelpFn = BOOL(WINAPI*)(HWND owner, const char* file, UINT command, ULONG_PTR data);

}  // namespace

VlmHelpC::VlmHelpC() : m_hModule(vlm::LoadSharedLibrary("vlmhelp.dll", nullptr, 0)) {}

VlmHelpC::~VlmHelpC() {
    if (m_hModule) ::FreeLibrary(m_hModule);
}

int VlmHelpC::Help(HWND owner, const char* file, UINT command, ULONG_PTR data) const {
    if (m_hModule) {
        auto help = reinterpret_cast<VlmHelpFn>(
            reinterpret_cast<void*>(::GetProcAddress(m_hModule, "VlmHelpA")));
        return help ? help(owner, file, command, data) : 0;
    }
    return ::WinHelpA(owner, file, command, data);
}

VlmHelpC& VlmHelpC::Instance() {
    // Built at the first help request and gone when the module unloads.
    static VlmHelpC holder;
    return holder;
}

}  // namespace model
