#pragma once
// The maker's help display. One holder per process keeps vlmhelp.dll loaded for as long as the
// module is; without the library, help goes to the system's help viewer.

#include <windows.h>

namespace model {

class VlmHelpC {
public:
    VlmHelpC();
    VlmHelpC(const VlmHelpC&) = delete;
    VlmHelpC& operator=(const VlmHelpC&) = delete;
    ~VlmHelpC();

    /// Shows `file` at `command` and `data` (HELP_CONTEXT with a topic id, HELP_FINDER with 0)
    /// owned by `owner`: through the library's VlmHelpA when it is loaded (0 when that entry is
    /// missing), else through WinHelpA. Answers the viewer's result.
    int Help(HWND owner, const char* file, UINT command, ULONG_PTR data) const;

    bool IsLoaded() const { return m_hModule != nullptr; }

    /// Tell the library which module's help it shows and in which language; each does nothing
    /// without the library or its export.
    void SetModuleHandle(HINSTANCE module) const;
    void SetLanguageID(int language) const;

    /// The process-wide holder.
    static VlmHelpC& Instance();

private:
    HMODULE m_hModule = nullptr;
};

}  // namespace model
