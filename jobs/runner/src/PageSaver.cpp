#include "PageSaver.h"

#include <shlobj.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "BmpFile.h"
#include "common/Format.h"
#include "common/UniqueHandle.h"

namespace runner {
namespace {

constexpr int kMostNumbers = 100000;
/// Ends the name of a page file while it is written.
constexpr const char* kUnfinished = ".part";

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

std::string PageSaver::PagePath(int number, const char* extension) const {
    return qx::Format("%s%s%04d.%s", m_folder.c_str(), m_base.c_str(), number, extension);
}

// A run that ended while writing a page left it under its unfinished name; its number is free.
void PageSaver::RemoveUnfinished() {
    WIN32_FIND_DATAA found{};
    const std::string pattern = m_folder + m_base + "*" + kUnfinished;
    qx::UniqueFind search(::FindFirstFileA(pattern.c_str(), &found));
    if (!search) return;
    do {
        // Only names this saver makes: the base, a number, ".bmp" or ".jpg", the ending.
        std::string_view rest(found.cFileName);
        if (rest.size() <= m_base.size()) continue;
        rest.remove_prefix(m_base.size());
        const std::size_t digits = rest.find_first_not_of("0123456789");
        if (digits < 4 || digits == std::string_view::npos) continue;
        rest.remove_prefix(digits);
        if (rest != std::string(".bmp") + kUnfinished && rest != std::string(".jpg") + kUnfinished)
            continue;
        ::DeleteFileA((m_folder + found.cFileName).c_str());
    } while (::FindNextFileA(search.Get(), &found));
}

bool PageSaver::WriteUnfinished(const std::string& path, std::span<const std::uint8_t> bytes) {
    qx::UniqueKernelHandle file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        m_lastError = ::GetLastError();
        return false;
    }
    DWORD written = 0;
    DWORD error = ERROR_SUCCESS;
    if (!::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr)) {
        error = ::GetLastError();
    } else if (written != bytes.size()) {
        error = ERROR_DISK_FULL;  // the disk took what fitted
    } else if (!::FlushFileBuffers(file.Get())) {
        error = ::GetLastError();
    }
    if (error != ERROR_SUCCESS) {
        m_lastError = error;
        file.Reset();
        ::DeleteFileA(path.c_str());  // a part of a page is no page
        return false;
    }
    if (m_writing) m_writing();
    return true;
}

// The page is written whole under a name of its own first and takes its number only by a rename,
// so that a page file under a page's name is always complete.
bool PageSaver::WriteNew(const char* extension, std::span<const std::uint8_t> bytes) {
    if (!m_checkedFolder) {
        RemoveUnfinished();
        m_checkedFolder = true;
    }
    for (; m_next < kMostNumbers; ++m_next) {
        if (::GetFileAttributesA(PagePath(m_next, extension).c_str()) != INVALID_FILE_ATTRIBUTES)
            continue;
        const std::string unfinished = PagePath(m_next, extension) + kUnfinished;
        if (!WriteUnfinished(unfinished, bytes)) {
            if (m_lastError == ERROR_FILE_EXISTS || m_lastError == ERROR_ALREADY_EXISTS) continue;
            return false;
        }
        // Never over a page: a file that took the number meanwhile sends the page on to the next.
        for (; m_next < kMostNumbers; ++m_next) {
            if (::MoveFileExA(unfinished.c_str(), PagePath(m_next, extension).c_str(),
                              MOVEFILE_WRITE_THROUGH)) {
                ++m_next;
                ++m_saved;
                return true;
            }
            const DWORD error = ::GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
                m_lastError = error;
                ::DeleteFileA(unfinished.c_str());
                return false;
            }
        }
        ::DeleteFileA(unfinished.c_str());
        break;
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
