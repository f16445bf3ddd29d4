#pragma once
// The host program's record: the maker's application-check library fills it for the program that
// loaded the driver, and its switches change how the driver answers that program. Without the
// library every switch is 0.

#include <cstddef>
#include <cstdint>

namespace model {

#pragma pack(push, 4)
struct ApplicationInformation {
    std::uint32_t dwSize;  // 588, set before the call
    std::uint32_t dwReserved;
    char szPath[456];  // the host program's path
    std::int32_t lPageSizeSwitch1;
    std::int32_t lAutoDetectionSwitch;  // non-zero takes automatic detection from the host
    std::uint8_t reserved472[32];
    std::int32_t lGammaWindowSwitch;
    std::int32_t lContrastManualForced;
    std::int32_t ScanPanelApp;
    std::int32_t MultiStreamApp;
    std::int32_t BatchSepApp;
    std::int32_t lJpegRestriction;
    std::int32_t ImageSizeMode;
    std::int32_t reserved532;
    std::int32_t LoadPaperOnStack;
    std::int32_t RestoreFileMode;
    std::int32_t PageTypeFlags;
    std::int32_t nAutoColorBlocked;
    std::int32_t RestoreSkipFlags;
    std::int32_t reserved556;
    std::int32_t lPageSizeSwitch2;
    std::int32_t SaveFileMode;
    std::uint8_t reserved568[20];
};
#pragma pack(pop)
static_assert(sizeof(ApplicationInformation) == 588);
static_assert(offsetof(ApplicationInformation, szPath) == 8);
static_assert(offsetof(ApplicationInformation, lPageSizeSwitch1) == 464);
static_assert(offsetof(ApplicationInformation, lGammaWindowSwitch) == 504);
static_assert(offsetof(ApplicationInformation, ScanPanelApp) == 512);
static_assert(offsetof(ApplicationInformation, ImageSizeMode) == 528);
static_assert(offsetof(ApplicationInformation, LoadPaperOnStack) == 536);
static_assert(offsetof(ApplicationInformation, PageTypeFlags) == 544);
static_assert(offsetof(ApplicationInformation, RestoreSkipFlags) == 552);
static_assert(offsetof(ApplicationInformation, lPageSizeSwitch2) == 560);
static_assert(offsetof(ApplicationInformation, SaveFileMode) == 564);

/// The record with the library's answer (-1 when the library or its entry is missing).
struct HostAppInfo {
    ApplicationInformation record{};
    std::int32_t lResult = -1;

    /// Asks the library for the running program; a missing library leaves the switches 0.
    void Load();
    /// The host program's file name, behind the last backslash of its path.
    const char* FileName() const;
};

}  // namespace model
