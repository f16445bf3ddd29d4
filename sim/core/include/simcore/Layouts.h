#pragma once
// Codes and byte places of the device's pages and data blocks, as the device reads and writes
// them. All numbers in them are big-endian (Bytes.h).

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "simcore/Bytes.h"

namespace simcore {

// The three scan-mode pages; the code is the low six bits of byte 4, the bits above it say
// when the page was sent.
inline constexpr std::uint8_t kAddOnPage = 0x30;
inline constexpr std::uint8_t kScanModePage = 0x32;
inline constexpr std::uint8_t kDropOutPage = 0x36;
inline constexpr std::uint8_t kPageCodeMask = 0x3F;
inline constexpr std::size_t kPageCodeAt = 4;
inline constexpr std::size_t kPageLengthAt = 5;
inline constexpr std::size_t kScanModePageBytes = 20;
// The measurement-units page of MODE SELECT: code at byte 4, divisor at bytes 8-9.
inline constexpr std::uint8_t kUnitsPage = 0x03;
inline constexpr std::size_t kUnitsDivisorAt = 8;

// Scan-mode page: the feed flags byte.
inline constexpr std::size_t kFeedFlagsAt = 10;
inline constexpr std::uint8_t kBatchBit = 0x40;
inline constexpr std::uint8_t kAutoSizeBit = 0x20;
// Drop-out page: the drop-out colour and the emphasis of the front, then the back.
inline constexpr std::size_t kDropOutAt = 11;
inline constexpr std::size_t kEmphasisAt = 13;

// Data types of READ and SEND.
inline constexpr std::uint8_t kImageData = 0x00;
inline constexpr std::uint8_t kPageResultData = 0x80;
inline constexpr std::uint8_t kPanelData = 0x84;
inline constexpr std::uint8_t kPaperSensorData = 0x8B;
inline constexpr std::uint8_t kServiceData = 0x8C;
// Qualifiers of a page result.
inline constexpr std::uint16_t kSizeResult = 0;
inline constexpr std::uint16_t kMarginResult = 1;
inline constexpr std::uint16_t kLengthResult = 4;

// INQUIRY: the vital-product bit of byte 1 and the one vital page the device has.
inline constexpr std::uint8_t kVitalProductBit = 0x01;
inline constexpr std::uint8_t kCapabilityPage = 0xF0;

// Fixed-format sense data, as REQUEST SENSE answers it.
inline constexpr std::uint8_t kSenseCurrentError = 0xF0;  // valid, current error
inline constexpr std::size_t kSenseKeyAt = 2;
inline constexpr std::uint8_t kSenseKeyMask = 0x0F;
inline constexpr std::uint8_t kSenseIncorrectLength = 0x20;
inline constexpr std::size_t kSenseInformationAt = 3;
inline constexpr std::size_t kSenseAdditionalLengthAt = 7;
inline constexpr std::uint8_t kSenseAdditionalLength = 6;
inline constexpr std::size_t kSenseCodeAt = 12;
inline constexpr std::size_t kSenseQualifierAt = 13;

/// Fills `sense` (at least 14 bytes) with a current error of the given key and codes.
inline void WriteSense(MutableBytes sense, std::uint8_t key, std::uint8_t asc, std::uint8_t ascq,
                       bool incorrectLength, std::uint32_t information) {
    std::fill(sense.begin(), sense.end(), std::uint8_t{0});
    sense[0] = kSenseCurrentError;
    sense[kSenseKeyAt] = static_cast<std::uint8_t>((key & kSenseKeyMask) |
                                                   (incorrectLength ? kSenseIncorrectLength : 0));
    PutBE32(sense, kSenseInformationAt, information);
    sense[kSenseAdditionalLengthAt] = kSenseAdditionalLength;
    sense[kSenseCodeAt] = asc;
    sense[kSenseQualifierAt] = ascq;
}

// SET WINDOW: a header whose bytes 6-7 give the descriptor length, then the descriptors.
inline constexpr std::size_t kWindowHeaderBytes = 8;
inline constexpr std::size_t kDescriptorLengthAt = 6;
inline constexpr std::size_t kWindowDescriptorBytes = 44;
// Image compositions the device scans.
inline constexpr int kCompositionGray = 2;
inline constexpr int kCompositionColour = 5;

/// The fields of a window descriptor that the device reads; positions and sizes in the
/// measurement units of MODE SELECT.
struct WindowFields {
    int id = 0;
    int xResolution = 0, yResolution = 0;
    int left = 0, top = 0, width = 0, length = 0;
    int composition = 0, bits = 0;
};

inline WindowFields ReadWindowFields(Bytes descriptor) {
    WindowFields w;
    w.id = static_cast<int>(GetBE(descriptor, 0, 1));
    w.xResolution = GetBE16(descriptor, 2);
    w.yResolution = GetBE16(descriptor, 4);
    w.left = static_cast<int>(GetBE32(descriptor, 6));
    w.top = static_cast<int>(GetBE32(descriptor, 10));
    w.width = static_cast<int>(GetBE32(descriptor, 14));
    w.length = static_cast<int>(GetBE32(descriptor, 18));
    w.composition = static_cast<int>(GetBE(descriptor, 25, 1));
    w.bits = static_cast<int>(GetBE(descriptor, 26, 1));
    return w;
}

}  // namespace simcore
