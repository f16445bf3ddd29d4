#include "PageSaver.h"

#include <shlobj.h>

#include <cstring>
#include <vector>

#include "BmpFile.h"
#include "common/Format.h"
#include "common/UniqueHandle.h"

namespace runner {
namespace {

constexpr int kMostNumbers = 100000;

std::string PicturesFolder() {
    char path[MAX_PATH] = {};
    if (FAILED(
            ::SHGetFolderPathA(nullptr, CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, nullptr, 0, path))) {
        ::GetTempPathA(MAX_PATH, path);
    }
    return path;
}

/// The base name without characters that would make it a path.
std::string SafeBase(const std::string& base) {
    std::string safe;
    for (char c : base)
        if (!std::strchr("\\/:*?\"<>|", c)) safe += c;
    return safe.empty() ? "Image" : safe;
}

}  // namespace

PageSaver::PageSaver(std::string folder, std::string base)
    : m_folder(folder.empty() ? PicturesFolder() : std::move(folder)), m_base(SafeBase(base)) {
    if (!m_folder.empty() && m_folder.back() != '\\') m_folder += '\\';
}

bool PageSaver::WriteNew(const char* extension, std::span<const std::uint8_t> bytes) {
    for (; m_next < kMostNumbers; ++m_next) {
        const std::string path =
            qx::Format("%s%s%04d.%s", m_folder.c_str(), m_base.c_str(), m_next, extension);
        qx::UniqueKernelHandle file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            m_lastError = error;
            return false;
        }
        DWORD written = 0;
        const bool whole = ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                       &written, nullptr) &&
                           written == bytes.size();
        if (!whole) {
            m_lastError = ::GetLastError() ? ::GetLastError() : ERROR_DISK_FULL;
            file.Reset();
            ::DeleteFileA(path.c_str());  // a part of a page is no page
            return false;
        }
        ++m_next;
        ++m_saved;
        return true;
    }
    m_lastError = ERROR_FILE_EXISTS;
    return false;
}

bool PageSaver::Save(const lmr::PageRecord& page) {
    if (page.nativeImage) {
        const auto* bytes = static_cast<const std::uint8_t*>(::GlobalLock(page.nativeImage));
        std::vector<std::uint8_t> file;
        if (bytes) file = WrapDib({bytes, ::GlobalSize(page.nativeImage)});
        ::GlobalUnlock(page.nativeImage);
        if (file.empty()) {
            m_lastError = ERROR_INVALID_DATA;
            return false;
        }
        return WriteNew("bmp", file);
    }
    const lmr::IMGINFO& image = page.image;
    if (!image.lpImage) {
        m_lastError = ERROR_INVALID_DATA;
        return false;
    }
    if (image.width < 0) return WriteNew("jpg", {image.lpImage, image.bufferSize});  // a JPEG page
    const PageImage bitmap{image.width,       image.height,
                           image.sync,        image.bitsPerSample * image.samplesPerPixel,
                           image.xResolution, {image.lpImage, image.bufferSize}};
    const std::vector<std::uint8_t> file = MakeBmpFile(bitmap);
    if (file.empty()) {
        m_lastError = ERROR_INVALID_DATA;
        return false;
    }
    return WriteNew("bmp", file);
}

}  // namespace runner
