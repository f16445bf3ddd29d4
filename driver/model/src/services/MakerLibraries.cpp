// The maker's libraries that the driver binds by name and may do without: the dialog library's
// colour conversions, the information library (saved state, multi-start check, exception handler)
// and the shell's folder lookup.

#include <windows.h>
#include <shlobj.h>

#include "common/SharedFiles.h"
#include "model/DriverLog.h"
#include "model/DriverServices.h"
#include "model/Profile.h"
#include "model/SDKDriverC.h"

namespace model {
namespace {

constexpr std::int32_t kNoColorLibrary = -4538;
constexpr char kInfoLibrary[] = "koinfo.dll";

template <typename Fn>
Fn Entry(HMODULE module, const char* name) {
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)))
                  : nullptr;
}

/// The dialog library, loaded once for the life of the process; a missing one is not retried.
HMODULE DialogLibrary() {
    static const HMODULE library = vlm::LoadSharedLibrary("vlmdlg.dll", nullptr, 0);
    return library;
}

std::int32_t CallColorConversion(const char* name, const void* source, void* destination) {
    using ConvertFn = int(__stdcall*)(const void*, void*);
    const auto convert = Entry<ConvertFn>(DialogLibrary(), name);
    if (!convert) MODEL_THROW(kNoColorLibrary);
    return convert(source, destination);
}

}  // namespace

std::int32_t CallColorRGBtoHSV(const void* source, void* destination) {
    return CallColorConversion("ColorRGBtoHSV", source, destination);
}

std::int32_t CallColorHSVtoRGB(const void* source, void* destination) {
    return CallColorConversion("ColorHSVtoRGB", source, destination);
}

bool GetLocalAppDataFolder(std::string& folder) {
    using FolderPathFn = HRESULT(__stdcall*)(HWND, int, HANDLE, DWORD, char*);
    HMODULE shell = qx::LoadSystemLibrary("SHFolder.dll");
    const auto folderPath = Entry<FolderPathFn>(shell, "SHGetFolderPathA");
    char path[MAX_PATH] = {};
    const bool found =
        folderPath && SUCCEEDED(folderPath(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, path));
    if (shell) ::FreeLibrary(shell);
    if (!found || !path[0]) return false;
    folder = path;
    return true;
}

std::int32_t SDKDriverC::SaveBufferToInfo() {
    using SaveFn = int(__stdcall*)(void*, std::int32_t);
    const auto save = Entry<SaveFn>(::GetModuleHandleA(kInfoLibrary), "KoSaveBuffer");
    if (!save) return 0;
    m_SavedState.size = sizeof m_SavedState;
    return save(&m_SavedState, sizeof m_SavedState);
}

std::int32_t SDKDriverC::RestoreBufferFromInfo() {
    using RestoreFn = int(__stdcall*)(void*, std::int32_t);
    const auto restore = Entry<RestoreFn>(::GetModuleHandleA(kInfoLibrary), "KoRestoreBuffer");
    if (!restore) return 0;
    m_SavedState = {0, 0};
    return restore(&m_SavedState, sizeof m_SavedState);
}

std::int32_t SDKDriverC::InstallExceptionHandler() {
    if (PixProfileC::GetPixProfileInt("Options", "ExceptionHandler", 0) == 0) return 0;
    HMODULE library = vlm::LoadSharedLibrary(kInfoLibrary, nullptr, 0);
    if (!library) return 0;
    using InstallFn = int(__stdcall*)(std::int32_t, std::int32_t, std::int32_t);
    const auto install = Entry<InstallFn>(library, "KoSetExceptionHandler");
    if (!install) {
        ::FreeLibrary(library);
        return 0;
    }
    return install(1, 1, 1);  // the library stays loaded for the life of the process
}

}  // namespace model
