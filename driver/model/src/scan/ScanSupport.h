#pragma once
// What the scan flow's files share: its codes, short tag reads, the trace of a delete and the
// assertion that only logs.

#include <cstdint>

#include "model/DriverLog.h"
#include "sdk/Errors.h"
#include "model/SDKDriverC.h"
#include "model/WindowSelector.h"
#include "tags/ModelTags.h"
#include "tags/TagRows.h"

namespace model::scan {

// Error codes of the scan flow beyond the framework's.
inline constexpr int PIX_ERR_NOTREADY = -4400;
inline constexpr int PIX_ERR_SCANLOCKED = -4404;
inline constexpr int PIX_ERR_BADSTATE = -4438;
inline constexpr int PIX_ERR_BADINQUIRY = -4463;

inline constexpr int kShortRead = -4700;  // a READ that delivered fewer bytes than asked
inline constexpr int kPrescanCancel = -4701;

// Events of the page step that batch start, page loaded and page start share.
inline constexpr std::int32_t kBatchStartEvent = 1;
inline constexpr std::int32_t kPageLoadedEvent = 2;
inline constexpr std::int32_t kPageStartEvent = 3;

// ScanType values, and the classes of GetScanTypeClass.
inline constexpr std::int32_t kScanTypeAutomatic = 0, kScanTypeFlatbed = 2, kScanTypeFeeder = 3,
                              kScanTypeDuplex = 4, kScanTypeBackOnly = 6;
inline constexpr std::int32_t kFlatbedClass = 1, kFeederClass = 2;

// ManualFeedEx: the feeder feeds each sheet by itself.
inline constexpr std::int32_t kAutomaticFeeding = 3;

// Where a job separation came from (m_lJobSepSource).
inline constexpr std::int32_t kJobSepByBatchPartition = 2;

// OBJECT POSITION's functions: the sheet is discharged, fed, or positioned as a sheet fed by hand
// is (also sent after a feed when both are asked for).
inline constexpr std::int32_t kDischargeSheet = 0, kFeedSheet = 1, kPositionSheet = 2;

// States of the on-screen scan panel.
inline constexpr std::int32_t kPanelWaiting = 0x1, kPanelScanning = 0x2;

// The re-scan notices of ReScanDispatch.
inline constexpr std::int32_t kSizeNotice = 200;
inline constexpr std::int32_t kCode400Notice = 400;
inline constexpr std::int32_t kBlankSkipNotice = 600;
inline constexpr std::int32_t kCode800Notice = 800;

// JPEG data: the CompressionType of the window last sent, and the Compression tag's value.
inline constexpr std::int32_t kJpegWindow = 0x80;
inline constexpr std::int32_t kJpegCompressionTag = 6;

// Modes of ReadPageImage and ReadPageRound: into the page buffers (a page held already is served
// from them), or into the caller's buffer for a multi-scan pass.
inline constexpr std::int32_t kPrescanRead = 5;
inline constexpr std::int32_t kMultiScanRead = 11;

// The flags of m_ScannerState by their AllReset mask bits.
namespace state {
inline constexpr std::uint32_t bScan = 0x1;
inline constexpr std::uint32_t bAhead = 0x2;
inline constexpr std::uint32_t bPepaerCheck = 0x4;
inline constexpr std::uint32_t bFrontBack = 0x8;
inline constexpr std::uint32_t bDataReceptionInAhead = 0x10;
inline constexpr std::uint32_t bParameterSet = 0x20;
inline constexpr std::uint32_t bBatchSepChack = 0x40;
inline constexpr std::uint32_t bBatchSepExec = 0x80;
inline constexpr std::uint32_t bReSamplingScan = 0x100;
inline constexpr std::uint32_t bReSamplingParameterSet = 0x200;
inline constexpr std::uint32_t bStartParameterSet = 0x400;
inline constexpr std::uint32_t bPreScanDoneYes = 0x800;
inline constexpr std::uint32_t bMultiScanProcDoneYes = 0x1000;
inline constexpr std::uint32_t bBlankSkipProcDoneYes = 0x2000;
inline constexpr std::uint32_t bStartSCSIReadDataSendDoneYes = 0x4000;
inline constexpr std::uint32_t bSizeReset = 0x8000;
inline constexpr std::uint32_t kAll = 0xFFFF;
}  // namespace state

/// A pass's requirement with each field left at -1 taken at the pass's default: one sample of one
/// bit at 100 dpi, no brightness and no drop-out. All 0 without a requirement.
inline ImageRequirement PassRequirement(const ImageRequirement* requirement) {
    ImageRequirement pass{0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (!requirement) return pass;
    const auto field = [](std::int32_t value, std::int32_t fallback) {
        return value == -1 ? fallback : value;
    };
    pass.lSamplesPerPixel = field(requirement->lSamplesPerPixel, 1);
    pass.lBitsPerSample = field(requirement->lBitsPerSample, 1);
    pass.lXResolution = field(requirement->lXResolution, 100);
    pass.lYResolution = field(requirement->lYResolution, 100);
    pass.lBrightness = field(requirement->lBrightness, 0);
    pass.lDropOutColor = field(requirement->lDropOutColor, 0);
    pass.lDropOutRGB = field(requirement->lDropOutRGB, 0);
    pass.lDropOutRange = field(requirement->lDropOutRange, 0);
    return pass;
}

/// A tag's identifier from the driver's table, as tag messages carry it.
constexpr std::uint16_t TagIdOf(tags::TagId tag) {
    return static_cast<std::uint16_t>(tags::RowOf(tag).id);
}

// A page's filter parameter sets are keyed by the identifier of the tag that asks for them.
inline constexpr std::int32_t kAutoSizeKey = TagIdOf(tags::TagId::TagAutoSize);
inline constexpr std::int32_t kDirectionKey = TagIdOf(tags::TagId::RecognizeDirection);

inline std::int32_t Long(const sdk::SDKTagBaseC& tag) { return tag.GetLong(0); }
inline sdk::SDKRatC Rat(const sdk::SDKTagBaseC& tag) { return tag.GetRational(0); }
inline bool On(const sdk::SDKTagBaseC& tag) { return tag.GetLong(0) != 0; }

/// TagReadPage skips blank pages: its codes 4 to 7.
inline bool SkipsBlankPages(const tags::DriverTags& tags) {
    constexpr std::int32_t kBlankSkip = 0x4;
    return (tags.m_TagReadPage.GetLong(0) & kBlankSkip) != 0;
}

/// TagReadPage reads both sides: its codes 2, 3, 6 and 7.
inline bool ReadsBothSides(const tags::DriverTags& tags) {
    constexpr std::int32_t kDuplex = 0x2;
    return (tags.m_TagReadPage.GetLong(0) & kDuplex) != 0;
}

/// Whether a prescan can run: not with the automatic scan type while both low bits of the feeder
/// word are set.
inline bool PrescanPossible(const tags::DriverTags& tags) {
    constexpr std::int32_t kLowFeederBits = 0x3;
    return tags.m_ScanType.GetLong(0) != kScanTypeAutomatic ||
           (tags.m_Feeder.GetLong(0) & kLowFeederBits) != kLowFeederBits;
}

/// The trace of a freed object: "<where> : delete <what> 0x%08x".
inline void TraceDelete(const char* where, const char* what, const void* pointer) {
    if (!DriverLogOn()) return;
    WriteDriverLogF("%s : delete %s 0x%08x", where, what,
                    static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer)));
}

/// A broken expectation is written to the log; the work goes on.
inline void CheckExpectation(bool holds, const char* text) {
    if (!holds) WriteDriverLogF("Assertion failed: %s", text);
}

}  // namespace model::scan
