#include "FilterProcess/FileHelpers.h"

#include "VlmClassLib/DriverLog.h"
#include "VlmClassLib/ImageInfo.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>

namespace vlm::filter {

void TraceText(const char* text) { DriverLogLine(text); }

DWORD WriteFormatted(HANDLE file, const char* format, ...) {
    if (file == INVALID_HANDLE_VALUE) return 0;
    char text[1025];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n <= 0) return 0;
    const DWORD length = static_cast<DWORD>(std::min<int>(n, 1024));
    DWORD written = 0;
    if (!::WriteFile(file, text, length, &written, nullptr)) return ::GetLastError();
    return 0;
}

DWORD RawToBitmap(const char* raw, const char* bmp, int width, int sync, int height, int bps,
                  int spp, int order) {
    HANDLE file =
        ::CreateFileA(raw, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return ::GetLastError();
    const DWORD size = ::GetFileSize(file, nullptr);
    std::unique_ptr<CImageInfo> image;
    DWORD error = 0;
    if (size != static_cast<DWORD>(sync) * static_cast<DWORD>(height)) {
        error = ERROR_INVALID_DATA;
    } else {
        try {
            image = std::make_unique<CImageInfo>(width, sync, height, bps, spp, order);
        } catch (...) {
        }
        if (!image || (!image->Buffer() && size)) {
            error = ERROR_NOT_ENOUGH_MEMORY;
        } else {
            DWORD read = 0;
            if (!::ReadFile(file, image->Buffer(), size, &read, nullptr) || read != size)
                error = ::GetLastError() ? ::GetLastError() : ERROR_READ_FAULT;
        }
    }
    ::CloseHandle(file);
    if (error) return error;
    return image->WriteBitmapFile(bmp) ? 0 : ERROR_WRITE_FAULT;
}

}  // namespace vlm::filter
