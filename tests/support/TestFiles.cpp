/*
 * Writes and reads the files that tests work on. Pixels from a callback are laid out as padded
 * lines and passed to the bitmap writer, which puts the two headers in front of them; the info
 * header comes from one function, so that pixels fetched through GDI get the same layout. The
 * remaining functions move raw bytes to and from a path, opening the file without sharing.
 */
#include "testsupport/TestFiles.h"

#include <windows.h>

#include <vector>

#include "common/UniqueHandle.h"

namespace testsupport {

bool WriteBitmap(const std::string& path, int width, int length,
                 const std::function<Rgb(int x, int y)>& pixel) {
    // Rounds a line up to a multiple of four bytes: a width of 2 gives 6, plus 3 is 9, and 9 / 4 *
    // 4 is 8. The padding keeps the vector's zeros.
    const int stride = (width * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride) * length);
    for (int y = 0; y < length; ++y) {
        // The file holds its lines from the bottom up, each pixel blue first.
        std::uint8_t* line = bits.data() + static_cast<std::size_t>(length - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const Rgb c = pixel(x, y);
            line[x * 3] = c.b;
            line[x * 3 + 1] = c.g;
            line[x * 3 + 2] = c.r;
        }
    }
    // Each char is widened on its own, so the path is expected to be plain ASCII.
    return WriteBitmapFile(std::wstring(path.begin(), path.end()), width, length, bits);
}

BITMAPINFOHEADER TrueColourHeader(int width, int height) {
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    // A positive height declares the lines bottom-up, which is the order the callers supply.
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    return info;
}

// The lines must already be bottom-up and padded to four bytes, since they are written as they
// come. A failed write ends the chain and answers false, but the file begun stays on disk.
bool WriteBitmapFile(const std::wstring& path, int width, int height,
                     const std::vector<std::uint8_t>& lines) {
    BITMAPINFOHEADER info = TrueColourHeader(width, height);
    info.biSizeImage = static_cast<DWORD>(lines.size());
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    // The pixels follow the headers directly, at 14 + 40 = 54, because 24-bit pixels need no
    // colour table.
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + info.biSizeImage;
    qx::UniqueKernelHandle out(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) return false;
    DWORD written = 0;
    return ::WriteFile(out.Get(), &file, sizeof file, &written, nullptr) &&
           ::WriteFile(out.Get(), &info, sizeof info, &written, nullptr) &&
           ::WriteFile(out.Get(), lines.data(), info.biSizeImage, &written, nullptr);
}

std::string TemporaryPath(const std::string& name) {
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    // GetTempPathA ends its answer with a backslash, so the name is appended as it is.
    return folder + name;
}

// An empty result means an empty file or one that could not be opened or read.
std::string ReadFileBytes(const std::string& path) {
    std::string bytes;
    qx::UniqueKernelHandle file(
        ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return bytes;
    bytes.resize(::GetFileSize(file.Get(), nullptr));
    DWORD read = 0;
    ::ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    // Cut to what was really read, so a short read leaves no trailing zeros.
    bytes.resize(read);
    return bytes;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    qx::UniqueKernelHandle file(
        ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    if (file)
        ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// The path is returned even when the file could not be created, so a caller notices only on
// opening it.
std::wstring WriteTemp(const wchar_t* name, const std::string& bytes) {
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + name;
    qx::UniqueKernelHandle file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    if (file)
        ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    return path;
}

}  // namespace testsupport
