// The command time-out of the device connection, and the version of the ASPI library.

#include <windows.h>

#include <cstring>
#include <vector>

#include "common/SharedFiles.h"
#include "model/SDKDriverC.h"
#include "transport/ScsiIoTypeSTI.h"

namespace model {
namespace {

// Sets the command time-out on the transport in use and reads the file version of wnaspi32.dll. An
// STI connection gets the value through an escape to the open device and also through the
// transport's own setting, while ASPI gets it once. The version lookup stands alone and uses no
// driver state.
constexpr DWORD kSetTimeoutEscape = 0x8000;

bool IsWindowsNt() {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // A failed query counts as NT, so the ASPI time-out is then not doubled.
    if (!::GetVersionExA(&version)) return true;
#pragma GCC diagnostic pop
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

}  // namespace

std::int32_t SDKDriverC::SetScsiTimeout(std::int32_t milliseconds) {
    if (IsStiConnection()) {
        // Before the device is open there is no connection to tell; the transport keeps it.
        if (transport::ScsiIoTypeSTI* io = GetIoType()) {
            DWORD value = static_cast<DWORD>(milliseconds);
            io->CustomEscape(kSetTimeoutEscape, &value, sizeof value, nullptr, 0);
        }
        return transport::SDKSTIPassthroughC::SetTimeout(milliseconds);
    }
    // ASPI counts the time-out differently outside Windows NT.
    return transport::SDKScsiC::SetTimeout(IsWindowsNt() ? milliseconds : 2 * milliseconds);
}

// Writes at most size - 1 characters and a terminator. When it returns false, text is left as it
// was.
bool GetAspiFileVersion(char* text, std::int32_t size) {
    if (!text || size <= 0) return false;
    HMODULE library = qx::LoadSystemLibrary("wnaspi32.dll");
    if (!library) return false;
    bool found = false;
    char path[MAX_PATH] = {};
    if (::GetModuleFileNameA(library, path, MAX_PATH) > 0) {
        DWORD ignored = 0;
        const DWORD bytes = ::GetFileVersionInfoSizeA(path, &ignored);
        std::vector<char> info(bytes);
        struct Translation {
            WORD language, codePage;
        }* translation = nullptr;
        UINT length = 0;
        if (bytes > 0 && ::GetFileVersionInfoA(path, 0, bytes, info.data()) &&
            ::VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length) &&
            length >= sizeof *translation) {
            // Version strings are filed under language and code page in hex: 0x0409 with 0x04b0
            // gives \StringFileInfo\040904b0\FileVersion, which fits the buffer.
            char key[64];
            wsprintfA(key, "\\StringFileInfo\\%04x%04x\\FileVersion", translation->language,
                      translation->codePage);
            char* version = nullptr;
            if (::VerQueryValueA(info.data(), key, reinterpret_cast<void**>(&version), &length) &&
                version) {
                // The version text lies inside info, so it is copied out before the vector goes.
                // strncpy does not terminate a text it cuts, hence the next line.
                std::strncpy(text, version, static_cast<std::size_t>(size - 1));
                text[size - 1] = 0;
                found = true;
            }
        }
    }
    ::FreeLibrary(library);
    return found;
}

}  // namespace model
