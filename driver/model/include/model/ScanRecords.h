#pragma once
// Records that the model driver, the scan flow and image processing pass between them.

#include <cstdint>

namespace model {

/// The scanner's state during a batch: sixteen flags, set and cleared as a whole by AllReset.
struct ScannerStateFlags {
    std::int32_t flags[16] = {};
    void Clear() {
        for (std::int32_t& flag : flags) flag = 0;
    }
};
static_assert(sizeof(ScannerStateFlags) == 64);

/// The image parameters of a page, compared between pages to tell whether they changed.
struct ImageParameter {
    std::int32_t values[23] = {};
};
static_assert(sizeof(ImageParameter) == 92);

/// The most demanding image of a scan.
struct HEAVYIMAGEINFO {
    std::int32_t lLeading = 0;
    std::int32_t bAreaValid = 0;
    std::int32_t lXpos = 0;
    std::int32_t lYpos = 0;
    std::int32_t lWidth = 0;
    std::int32_t lHeight = 0;
    std::int32_t lBps = 0;
    std::int32_t lSpp = 0;
    std::int32_t lXResolution = 0;
    std::int32_t lYResolution = 0;
    std::int32_t bDitherValid = 0;
    std::int32_t lDither = 0;
    std::int32_t bDropOutFrontValid = 0;
    std::int32_t bDropOutBackValid = 0;
    std::int32_t lDropOutFront = 0;
    std::int32_t lDropOutBack = 0;
    std::int32_t bEmphasisFrontValid = 0;
    std::int32_t bEmphasisBackValid = 0;
    std::int32_t lColorEmphasisFront = 0;
    std::int32_t lColorEmphasisBack = 0;
    std::int32_t bAEValid = 0;
    std::int32_t AE_mode = 0;
};
static_assert(sizeof(HEAVYIMAGEINFO) == 88);

/// What SET WINDOW takes; a 0 value means the tag's value.
struct ScanWindowParams {
    std::uint8_t side = 0;  // 0 front, 1 back
    std::uint8_t flag = 0;
    std::int32_t samplesPerPixel = 0;
    std::int32_t bitsPerSample = 0;
    std::int32_t xResolution = 0;
    std::int32_t yResolution = 0;
    std::int32_t binarization = 0;
    std::int32_t threshold = 0;
    std::int32_t last = 0;
};

/// The scanner's capabilities from its vendor INQUIRY, kept once per process and copied whole to
/// every caller. Resolutions in dots per inch; the window in basic-resolution units.
struct InquiryInfo {
    std::uint16_t basicXResolution = 0;
    std::uint16_t basicYResolution = 0;
    std::uint8_t xResolutionStep = 0;
    std::uint8_t yResolutionStep = 0;
    std::uint16_t maxXResolution = 0;
    std::uint16_t maxYResolution = 0;
    std::uint16_t minXResolution = 0;
    std::uint16_t minYResolution = 0;
    std::uint16_t standardResolution = 0;
    std::uint32_t windowWidth = 0;
    std::uint32_t windowLength = 0;
    std::uint8_t function = 0;
    std::uint32_t optionFlags[4] = {};  // filled by neither form; OptionUnit's bits 1, 2, 4, 8
    std::uint32_t functionFlag = 0;     // bit 0x10 of the function byte once seen; never cleared
    std::uint32_t unused1 = 0;
    std::uint32_t imprinter = 0;
    std::uint32_t unused2[3] = {};
    std::uint8_t installedOptions = 0;
    std::uint32_t imprinter2 = 0;
    std::uint32_t unused3 = 0;
    std::uint32_t spreadSize = 0;
    std::uint32_t unused4 = 0;
    std::uint32_t imageMemory = 0;  // the scanner's SDRAM in bytes
};
static_assert(sizeof(InquiryInfo) == 92);

/// The operation panel as the panel read delivers it; flags are 0 or 1.
struct PanelKeyState {
    std::int32_t startKey = 0;
    std::int32_t stopKey = 0;
    std::int32_t ae = 0;
    std::int32_t npNegative = 0;
    std::int32_t npPositive = 0;
    std::int32_t npAuto = 0;
    std::int32_t borderNone = 0;
    std::int32_t borderFraming = 0;
    std::int32_t borderErase = 0;
    std::int32_t borderMargin = 0;
    std::uint8_t brightness = 0;
    std::uint8_t aeIntensity = 0;
    std::uint8_t numberOfPages = 0;
    std::int32_t rotation = 0;
    // Filled by the model's own panel read only.
    std::int32_t newFileKey = 0;
    std::int32_t countOnlyKey = 0;
    std::int32_t mfKey = 0;
    std::int32_t startLed = 0;
    std::int32_t panelCounter = 0;
};
static_assert(sizeof(PanelKeyState) == 68);

/// One entry of the model's still-image device list; the list ends with an empty name.
struct DeviceListEntry {
    const char* name;
    std::int32_t modelId;
    std::int32_t connection;  // 1 SCSI, 2 USB
};

}  // namespace model
