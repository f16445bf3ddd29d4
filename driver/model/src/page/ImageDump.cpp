#include "ImageDump.h"

#include <windows.h>

#include <string>

#include "VlmClassLib/ImageInfo.h"
#include "model/DriverLog.h"

namespace model::page {
namespace {

std::string TempFolder() {
    char folder[MAX_PATH] = {};
    const DWORD length = ::GetTempPathA(MAX_PATH, folder);
    return length == 0 || length >= MAX_PATH ? std::string() : std::string(folder);
}

/// The file of the page being dumped; empty between pages. Only the scan thread dumps.
std::string& DumpPath() {
    static std::string path;
    return path;
}

void WriteBinaryImage(const void* data, std::int32_t length, bool close, bool jpeg) {
    std::string& path = DumpPath();
    if (path.empty()) {
        const std::string folder = TempFolder();
        char name[MAX_PATH] = {};
        if (!folder.empty() && ::GetTempFileNameA(folder.c_str(), "Img", 0, name) != 0) {
            ::DeleteFileA(name);
            path = name;
            if (jpeg)
                path += ".jpg";  // a JPEG dump's name is traced only when it is closed
            else
                WriteDriverLogF("WriteBinaryImage save to %s", path.c_str());
        }
    }
    if (!path.empty() && data && length > 0) {
        HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            ::SetFilePointer(file, 0, nullptr, FILE_END);
            DWORD written = 0;
            ::WriteFile(file, data, static_cast<DWORD>(length), &written, nullptr);
            ::CloseHandle(file);
        }
    }
    if (close) {
        if (!path.empty()) WriteDriverLogF("WriteBinaryImage close %s", path.c_str());
        path.clear();
    }
}

}  // namespace

void DumpBinaryImage(bool on, const void* data, std::int32_t length, bool close, bool jpeg) {
    if (on) WriteBinaryImage(data, length, close, jpeg);
}

void ForgetImageDump() { DumpPath().clear(); }

void WriteDebugBitmap(const vlm::CImageInfo& image, const char* name) {
    const std::string folder = TempFolder();
    if (folder.empty()) return;
    const std::string path = folder + name;
    ::DeleteFileA(path.c_str());
    image.WriteBitmapFile(path.c_str());
}

}  // namespace model::page
