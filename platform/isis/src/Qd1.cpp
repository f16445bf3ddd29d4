// Memory, messages, error texts, instance bookkeeping, language, byte complement and files.

#include <atomic>

#include "ErrorTexts.h"
#include "common/Format.h"
#include "isis/Qd1.h"

namespace {

constexpr std::int32_t kFailed = -1;
constexpr std::int32_t kFirstLanguage = 1033;

std::atomic<std::int32_t> g_language{kFirstLanguage};
std::atomic<int> g_instances{0};

}  // namespace

extern "C" {

void* __stdcall QdAlloc(std::uint32_t size, std::uint32_t flags) {
    // Always fixed memory: the callers use the answer as a pointer.
    return ::GlobalAlloc((flags & GMEM_ZEROINIT) | GMEM_FIXED, size ? size : 1);
}

std::int32_t __stdcall QdFree(void* memory) {
    if (memory && ::GlobalFree(memory) != nullptr) return kFailed;
    return 0;
}

std::int32_t __stdcall QdPassDown(void*, std::uint32_t, std::int32_t, std::int32_t) { return 0; }

std::int32_t __stdcall QdErrorText(std::uint32_t, void*, std::int32_t code, char* buffer,
                                   std::int32_t size) {
    if (isis::IsDetailCode(code)) return kFailed;
    if (!buffer || size <= 0) return kFailed;
    qx::CopyText({buffer, static_cast<std::size_t>(size)},
                 isis::GeneralErrorText(isis::ErrorOfCode(code)));
    return 0;
}

std::int32_t __stdcall QdInstanceBegin() {
    ++g_instances;
    return 0;
}

std::int32_t __stdcall QdInstanceEnd() {
    if (g_instances > 0) --g_instances;
    return 0;
}

std::int32_t __stdcall QdGetLanguage() { return g_language; }

std::int32_t __stdcall QdSetLanguage(std::int32_t id) {
    g_language = id;
    return 0;
}

std::int32_t __stdcall QdComplement(std::uint8_t* bytes, std::int32_t count) {
    if (count < 0 || (count > 0 && !bytes)) return kFailed;
    for (std::int32_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(~bytes[i]);
    return 0;
}

std::int32_t __stdcall QdFileOpen(const char* path, std::int32_t, std::int32_t, std::int32_t,
                                  std::int32_t) {
    if (!path) return kFailed;
    HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return kFailed;
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(file));
}

std::int32_t __stdcall QdFileRead(std::int32_t handle, void* buffer, std::int32_t count) {
    if (count < 0 || (count > 0 && !buffer)) return kFailed;
    DWORD read = 0;
    HANDLE file = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle));
    if (!::ReadFile(file, buffer, static_cast<DWORD>(count), &read, nullptr)) return kFailed;
    return static_cast<std::int32_t>(read);
}

std::int32_t __stdcall QdFileClose(std::int32_t handle) {
    HANDLE file = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle));
    return ::CloseHandle(file) ? 0 : kFailed;
}

std::int32_t __stdcall QdPassBegin() { return 0; }
std::int32_t __stdcall QdPassEnd() { return 0; }

}  // extern "C"
