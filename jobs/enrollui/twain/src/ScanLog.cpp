#include "enrollui/twain/ScanLog.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdarg>
#include <string>

#include "common/Format.h"
#include "common/UniqueHandle.h"
#include "enrollui/twain/TwainNames.h"
#include "twain/Twain.h"

namespace lmr {
namespace {

std::atomic<bool> g_enabled{false};
constexpr int kGenerations = 5;

std::string TempFolder() {
    char folder[MAX_PATH + 1] = {};
    ::GetTempPathA(MAX_PATH, folder);
    return folder;
}

std::string Generation(const std::string& folder, int n) {
    return n < 0 ? qx::Format("%sLmrScan.log", folder.c_str())
                 : qx::Format("%sLmrScan%d.log", folder.c_str(), n);
}

void Rotate(const std::string& folder) {
    for (int n = kGenerations - 2; n >= 0; --n)
        ::CopyFileA(Generation(folder, n).c_str(), Generation(folder, n + 1).c_str(), FALSE);
    ::CopyFileA(Generation(folder, -1).c_str(), Generation(folder, 0).c_str(), FALSE);
    ::DeleteFileA(Generation(folder, -1).c_str());
}

void WriteLine(const char* text) {
    const std::string folder = TempFolder();
    DWORD size = 0;
    {
        qx::UniqueKernelHandle file(::CreateFileA(Generation(folder, -1).c_str(),
                                                  GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                                  OPEN_ALWAYS, FILE_FLAG_RANDOM_ACCESS, nullptr));
        if (!file) return;  // another thread has it open: the line is dropped
        SYSTEMTIME now;
        ::GetLocalTime(&now);
        std::string line =
            qx::Format("%04d/%02d/%02d-%02d:%02d:%02d.%03d-%08X  ", now.wYear, now.wMonth, now.wDay,
                       now.wHour, now.wMinute, now.wSecond, now.wMilliseconds,
                       static_cast<unsigned>(::GetCurrentThreadId()));
        if (!text) line.clear();
        if (text) line += text;
        line += "\r\n";
        ::SetFilePointer(file.Get(), 0, nullptr, FILE_END);
        DWORD written = 0;
        ::WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        size = ::GetFileSize(file.Get(), nullptr);
    }
    if (size != INVALID_FILE_SIZE && size > kScanLogRotateBytes) Rotate(folder);
}

/// The contents of a capability's container after the call, as one text.
std::string DescribeContainer(std::uint16_t msg, const TW_CAPABILITY& cap) {
    if (!cap.hContainer) return {};
    const void* locked = ::GlobalLock(cap.hContainer);
    if (!locked) return {};
    std::string text;
    const auto* one = static_cast<const TW_ONEVALUE*>(locked);
    if (msg == MSG_GETCURRENT || msg == MSG_SET ||
        (msg == MSG_GET && cap.ConType == TWON_ONEVALUE)) {
        text = qx::Format("  TW_ONEVALUE ItemType=%d Item=%d", one->ItemType,
                          static_cast<int>(one->Item));
    } else if (msg == MSG_GET && cap.ConType == TWON_ENUMERATION) {
        const auto* list = static_cast<const TW_ENUMERATION*>(locked);
        std::int32_t first = 0;
        std::memcpy(
            &first, list->ItemList,
            std::min<std::size_t>(4, std::max<std::uint32_t>(TwainItemSize(list->ItemType), 1)));
        text = qx::Format(
            " TW_ENUMERATION ItemType=%d NumItems=%d CurrentIndex=%d DefaultIndex=%d ItemList=%d",
            list->ItemType, static_cast<int>(list->NumItems), static_cast<int>(list->CurrentIndex),
            static_cast<int>(list->DefaultIndex), static_cast<int>(first));
    } else if (msg == MSG_GET) {
        text = qx::Format(" ??? ConType=%d", cap.ConType);
    }
    ::GlobalUnlock(cap.hContainer);
    return text;
}

std::string DescribeData(std::uint16_t dat, std::uint16_t msg, const void* data, int phase) {
    if (!data) return {};
    if (dat == DAT_CAPABILITY) {
        const auto& cap = *static_cast<const TW_CAPABILITY*>(data);
        std::string text = CapabilityLabel(cap.Cap);
        if (phase == 1) text += DescribeContainer(msg, cap);
        return text;
    }
    if (phase != 1) return {};
    switch (dat) {
    case DAT_PARENT:
        return qx::Format("// --TW_HANDLE=0x%08X",
                          static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(data)));
    case DAT_PENDINGXFERS: {
        const auto& p = *static_cast<const TW_PENDINGXFERS*>(data);
        return qx::Format("// --TW_PENDINGXFERS Count=%d EOJ=%d", static_cast<TW_INT16>(p.Count),
                          static_cast<int>(p.EOJ));
    }
    case DAT_SETUPMEMXFER: {
        const auto& s = *static_cast<const TW_SETUPMEMXFER*>(data);
        return qx::Format("// --TW_SETUPMEMXFER MinBufSize=%d MaxBufSize=%d Preferred=%d",
                          static_cast<int>(s.MinBufSize), static_cast<int>(s.MaxBufSize),
                          static_cast<int>(s.Preferred));
    }
    case DAT_IMAGEINFO: {
        const auto& i = *static_cast<const TW_IMAGEINFO*>(data);
        std::uint32_t x = 0, y = 0;
        std::memcpy(&x, &i.XResolution, 4);
        std::memcpy(&y, &i.YResolution, 4);
        return qx::Format(
            " / --TW_IMAGEINFO\tBitsPerPixel=%d BitPerSample=%d Compression=%d ImageLength=%d "
            "ImageWidth=%d PixelType=%d Planar=%d SamplePerPixel=%d XResolution=%d "
            "YResolution=%d",
            i.BitsPerPixel, i.BitsPerSample[0], i.Compression, static_cast<int>(i.ImageLength),
            static_cast<int>(i.ImageWidth), i.PixelType, i.Planar, i.SamplesPerPixel,
            static_cast<int>(x), static_cast<int>(y));
    }
    case DAT_IMAGEMEMXFER: {
        const auto& m = *static_cast<const TW_IMAGEMEMXFER*>(data);
        return qx::Format(
            " / --TW_IMAGEMEMXFER  BytesPerRow=%d BytesWritten=%d Columns=%d Compression=%d "
            "Rows=%d XOffset=%d YOffset=%d Memory=%d",
            static_cast<int>(m.BytesPerRow), static_cast<int>(m.BytesWritten),
            static_cast<int>(m.Columns), m.Compression, static_cast<int>(m.Rows),
            static_cast<int>(m.XOffset), static_cast<int>(m.YOffset),
            static_cast<int>(m.Memory.Flags));
    }
    default:
        return {};
    }
}

}  // namespace

void SetScanLogEnabled(bool enabled) { g_enabled = enabled; }

bool ScanLogEnabled() { return g_enabled; }

void ScanLogLine(const char* text) {
    if (g_enabled) WriteLine(text);
}

void ScanLogFormat(const char* format, ...) {
    if (!g_enabled) return;
    char line[260];
    va_list args;
    va_start(args, format);
    qx::FormatIntoV(line, format, args);
    va_end(args);
    WriteLine(line);
}

void ScanLogTriplet(const char* prefix, std::uint16_t dat, std::uint16_t msg, const void* data,
                    int phase) {
    if (!g_enabled) return;
    std::string line = std::string(prefix) + DataTypeLabel(dat) + MessageLabel(msg) +
                       DescribeData(dat, msg, data, phase);
    WriteLine(line.c_str());
}

}  // namespace lmr
