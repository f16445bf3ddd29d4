// READ of image data: one chunk of the current page per command, and pages made up when the driver
// runs without a device.

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "../scan/ScanSupport.h"
#include "model/DriverLog.h"
#include "model/Layouts.h"
#include "model/SDKDriverC.h"

namespace model {
namespace {

constexpr std::uint8_t kMark = 0x6A;
constexpr std::uint8_t kSimulatedGray = 0x80;
constexpr std::int32_t kJpegSource = 6;

/// Marks the buffer at its ends and every 512 bytes from 256, so that a dump shows how far the
/// device wrote.
void MarkBuffer(std::uint8_t* buffer, std::uint32_t length) {
    buffer[0] = kMark;
    buffer[length - 1] = kMark;
    if (length <= 256) return;
    for (std::uint32_t at = 256; at < length - 256; at += 512) buffer[at] = kMark;
}

void LogTime(const char* format) {
    if (!DriverLogOn()) return;
    SYSTEMTIME now;
    ::GetSystemTime(&now);
    WriteDriverLogF(format, now.wMinute, now.wSecond, now.wMilliseconds);
}

/// Flips every bit of the first `length` bytes, a word at a time.
void InvertBits(std::uint8_t* bytes, std::uint32_t length) {
    std::uint32_t at = 0;
    for (; at + sizeof(std::uint64_t) <= length; at += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, bytes + at, sizeof word);
        word = ~word;
        std::memcpy(bytes + at, &word, sizeof word);
    }
    for (; at < length; ++at) bytes[at] = static_cast<std::uint8_t>(~bytes[at]);
}

/// Without a device: the next piece of the made-up page, the stored JPEG data or mid-gray.
void SimulateChunk(DriverMembersC& m, std::uint8_t* buffer, std::uint32_t length) {
    const std::int32_t left = std::max(m.m_lSimulationPageSize - m.m_lSimulationDelivered, 0);
    const std::uint32_t n = std::min(length, static_cast<std::uint32_t>(left));
    auto* jpeg = static_cast<sdk::SDKMsgDataBaseC*>(m.m_pSimulationImageData);
    if (m.m_lLastCompressionType == scan::kJpegWindow && m.m_lSimulationSourceKind == kJpegSource &&
        jpeg) {
        // Never past the stored data; what it lacks stays as the device would leave it.
        const std::int32_t stored = std::max(jpeg->GetSize() - m.m_lSimulationDelivered, 0);
        std::memcpy(buffer, jpeg->GetData() + m.m_lSimulationDelivered,
                    std::min<std::uint32_t>(n, static_cast<std::uint32_t>(stored)));
    } else {
        std::memset(buffer, kSimulatedGray, n);
    }
    m.m_lSimulationDelivered += static_cast<std::int32_t>(n);
    if (n < length) {
        m.m_lResidue = static_cast<std::int32_t>(length - n);
        throw scan::kShortRead;
    }
}

}  // namespace

std::int32_t SDKDriverC::ReadImageData(void* buffer, std::uint32_t bytes, std::int32_t* error) {
    std::int32_t result = 0;
    std::int32_t code = 0;
    auto* data = static_cast<std::uint8_t*>(buffer);
    try {
        layout::ReadImageCDB command;
        command.TransferLength.Set3Bytes(bytes);
        if (data && bytes > 0) MarkBuffer(data, bytes);
        LogTime("SCSI Command Read Start Time = %d (minute) %d (sec) %d (Milliseconds)");
        pM->m_FlagPair[0] = true;  // the first flag only: a READ went out
        pM->m_FlagPair[1] = false;
        ExecReadBytes(command, buffer, bytes);
        LogTime("SCSI Command Read End Time = %d (minute) %d (sec) %d (Milliseconds)");
        if (IsNoDevice()) SimulateChunk(*pM, data, bytes);
    } catch (int thrown) {
        result = 1;
        code = thrown;
    }
    if (pM->m_lLastBitsPerPixel == 1 && data) InvertBits(data, bytes);
    if (error) *error = code;
    return result;
}

std::int32_t SDKDriverC::ReadImageToBuffer(sdk::SDKMsgDataBaseC& message, std::uint32_t bytes,
                                           std::int32_t* error) {
    message.SetSize(static_cast<std::int32_t>(bytes));
    return ReadImageData(message.GetData(), bytes, error);
}

}  // namespace model
