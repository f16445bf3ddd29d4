// System services of the image classes in the modules.

#include "VlmClassLib/Platform.h"

#include "common/Interaction.h"
#include "common/UniqueHandle.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace vlm {

void* SystemPages(std::size_t bytes) noexcept {
    return ::VirtualAlloc(nullptr, bytes ? bytes : 1, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void FreeSystemPages(void* block) noexcept {
    if (block) ::VirtualFree(block, 0, MEM_RELEASE);
}

void* AllocateHeap(std::size_t bytes) noexcept {
    return ::HeapAlloc(::GetProcessHeap(), 0, bytes ? bytes : 1);
}

void FreeHeap(void* block) noexcept {
    if (block) ::HeapFree(::GetProcessHeap(), 0, block);
}

std::uint64_t SystemPhysicalMemoryBytes() {
    // The extended query where the system has it, else the older one.
    using StatusEx = BOOL(WINAPI*)(LPMEMORYSTATUSEX);
    if (HMODULE kernel = ::GetModuleHandleA("kernel32.dll")) {
        if (auto query = reinterpret_cast<StatusEx>(
                reinterpret_cast<void*>(::GetProcAddress(kernel, "GlobalMemoryStatusEx")))) {
            MEMORYSTATUSEX status{};
            status.dwLength = sizeof status;
            if (query(&status)) return status.ullTotalPhys;
        }
    }
    MEMORYSTATUS status{};
    status.dwLength = sizeof status;
    ::GlobalMemoryStatus(&status);
    return status.dwTotalPhys;
}

void SystemPause(std::uint32_t ms) { qx::Pause(ms); }

void SystemImageBox(const char* text) {
    std::wstring wide(text, text + std::char_traits<char>::length(text));
    qx::ShowMessageBox(nullptr, wide.c_str(), nullptr, MB_OK);
}

void DebugOutput(const char* text) { ::OutputDebugStringA(text); }

bool WriteWholeFile(const char* path, const std::uint8_t* data, std::size_t size) {
    qx::UniqueKernelHandle file(::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    std::size_t done = 0;
    while (done < size) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size - done, 0x800000));
        DWORD written = 0;
        if (!::WriteFile(file.Get(), data + done, piece, &written, nullptr) || written != piece)
            return false;
        done += piece;
    }
    return true;
}

bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& out) {
    qx::UniqueKernelHandle file(::CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart > 0x7FFFFFFF) return false;
    out.assign(static_cast<std::size_t>(size.QuadPart), 0);
    DWORD read = 0;
    if (!out.empty() &&
        (!::ReadFile(file.Get(), out.data(), static_cast<DWORD>(out.size()), &read, nullptr) ||
         read != out.size())) {
        return false;
    }
    return true;
}

}  // namespace vlm
