#pragma once
// Records that the model driver, the scan flow and image processing pass between them.

#include <windows.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "sdk/Values.h"

namespace model {

/// The scanner's state during a batch: sixteen flags, set and cleared as a whole by AllReset.
struct ScannerStateFlags {
    std::int32_t flags[16] = {};
    void Clear() {
        for (std::int32_t& flag : flags) flag = 0;
    }
    /// The flag that an AllReset mask bit names. The flags lie in the order bScan, bAhead,
    /// bPepaerCheck, bFrontBack, bDataReceptionInAhead, bStartParameterSet, bParameterSet, ...;
    /// the mask bits name bParameterSet (0x20) before bStartParameterSet (0x400).
    static int IndexOf(std::uint32_t bit) {
        constexpr int kIndex[16] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 5, 11, 12, 13, 14, 15};
        return kIndex[std::countr_zero(bit) & 15];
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

/// The service block's counters as the driver reads and sends them.
struct ServiceDataValues {
    std::int32_t frontBackOffset = 0;
    std::int32_t paperSupply = 0;
    std::int32_t frontLightOnTime = 0;
    std::int32_t backLightOnTime = 0;
    std::int32_t vendorValue1 = 0;  // from the block read before this one
    std::int32_t vendorValue2 = 0;
};
static_assert(sizeof(ServiceDataValues) == 24);

/// The service block as the device lays it out (numbers big-endian): the counters, reserved bytes
/// and the vendor area, which the driver sends back unchanged.
struct ServiceBlock {
    std::uint8_t frontBackOffset[4];
    std::uint8_t paperSupply[4];
    std::uint8_t frontLightOnTime[4];
    std::uint8_t backLightOnTime[4];
    std::uint8_t reserved[48];
    struct VendorArea {
        std::uint8_t shadingStamp[4];  // changes when the device's shading data changes
        std::uint8_t value1[4];        // the two signed vendor values of the service data
        std::uint8_t value2[4];
        std::uint8_t rest[52];
    } vendor;
};
static_assert(sizeof(ServiceBlock) == 128);
static_assert(offsetof(ServiceBlock, vendor) == 64);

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

// ---- the scan flow: read plans, detected sizes and image territories ----

/// The reads of one side's page: how many READs of which size make it, and how far it is read.
struct TransferPlan {
    bool bStarted = false;             // made for the present page
    std::int32_t lLineBytes = 0;       // bytes of one image line
    std::int32_t lTotalBytes = 0;      // bytes of the whole page
    std::int32_t lRoundsLeft = 0;      // READs still to come
    std::int32_t lRounds = 0;          // READs of the whole page
    std::int32_t lBytesDone = 0;       // bytes read so far
    std::int32_t lRoundBytes = 0;      // bytes of a full READ
    std::int32_t lLastRoundBytes = 0;  // bytes of the last READ
    void Reset() { lRoundsLeft = lRounds, lBytesDone = 0; }
    bool IsLastRound() const { return lRoundsLeft <= 1; }
    /// Counts `bytes` read; answers IsLastRound afterwards.
    bool AddRead(std::int32_t bytes);
};

/// The image a re-scan pass asks for; a field of -1 takes the re-scan's default.
struct ImageRequirement {
    std::int32_t lBitsPerSample = -1;
    std::int32_t lSamplesPerPixel = -1;
    std::int32_t lXResolution = -1;
    std::int32_t lYResolution = -1;
    std::int32_t lDither = -1;
    std::int32_t lBrightness = -1;  // the binarisation threshold
    std::int32_t lDropOutColor = -1;
    std::int32_t lDropOutRGB = -1;
    std::int32_t lDropOutRange = -1;
};

/// What one READ of image data carries: whole lines that fit it.
struct ReadTransferRecord {
    std::int32_t lLines = 0;
    std::int32_t PANLineByte = 0;  // bytes of one transfer line, all sides together
    std::int32_t lBytes = 0;
};

/// Four rationals in inches: an area, or the four margins left, top, right, bottom.
struct RatArea {
    sdk::SDKRatC v[4];
    void Clear() {
        for (sdk::SDKRatC& r : v) r = sdk::SDKRatC(0, 1);
    }
};

/// A rectangle the scanner measured, in inches, with the reference rectangle around it.
struct DetectedArea {
    sdk::SDKRatC x, y, width, length;              // the document
    sdk::SDKRatC refX, refY, refWidth, refLength;  // what the scanner can deliver around it
    sdk::SDKRatC xResolution, yResolution;         // dpi
    std::uint8_t bValid = 0;
    std::uint8_t bSecond = 0;
    void Clear() { *this = DetectedArea{}; }
};

/// The window geometry of one window at batch start (the first six fields of a DetectedArea).
using BatchScanSize = DetectedArea;

/// The page size of one side in pixels, once the scanner reported it.
struct SideScanArea {
    std::int32_t x = 0, y = 0, width = 0, length = 0;
    std::int32_t xResolution = 0, yResolution = 0;
    bool bSizeNotice = false;   // a detected page size applies to this side
    bool bMethod2Area = false;  // the rectangle is offset by the stored scan-area origin
    void Clear() { *this = SideScanArea{}; }
};

/// The two rectangles of a window's scan, in pixels at one resolution.
struct ImageTerritory {
    std::int32_t ImageXPositionPLUS = 0;
    std::int32_t ImageYPositionPLUS = 0;
    std::int32_t ImageWidthPLUS = 0;
    std::int32_t ImageLengthPLUS = 0;
    std::int32_t TrueImageXPositionPLUS = 0;
    std::int32_t TrueImageYPositionPLUS = 0;
    std::int32_t TrueImageWidthPLUS = 0;
    std::int32_t TrueImageLengthPLUS = 0;
    std::int32_t lReserved = 0;
};
static_assert(sizeof(ImageTerritory) == 36);

/// The scan-area limits in pixels at one resolution; the territory computation writes its
/// vertical step's width into the first and its horizontal step's into the third.
struct PagePixelRecord {
    std::int32_t lWidth = 0;
    std::int32_t lLength = 0;
    std::int32_t lMinWidth = 0;
    std::int32_t lMinLength = 0;
};

/// The window's scan area in pixels; the three words behind the four values stay 0.
struct ScanAreaPixelData {
    std::int32_t lXPosition = 0, lYPosition = 0, lWidth = 0, lLength = 0;
    std::int32_t reserved[3] = {};
};

/// Geometry of the last window SET WINDOW sent, which the reads and the size detection use (its
/// bits per pixel, composition and compression are the command state's m_lLast... values).
struct LastWindowValues {
    std::int32_t lXResolution = 0, lYResolution = 0;
    std::int32_t lLeft = 0, lTop = 0;      // units of the measurement page
    std::int32_t lWidth = 0, lLength = 0;  // units
    std::int32_t lWindowId = 0;            // 2 and 3 while a scan runs
};

// Quarter turns of points and rectangles within a page. Orientation codes 1 to 4 stand for 0, 90,
// 180 and 270 degrees; any other code for 0.
struct RationalSize {
    sdk::SDKRatC cx, cy;
};
struct RationalPoint {
    sdk::SDKRatC x, y;
};
struct RationalRect {
    sdk::SDKRatC left, top, right, bottom;
};
int OrientationToDegrees(int code);
/// Degrees from one orientation to another, 0 to 270.
int RotationBetween(int fromCode, int toCode);
void RotatePoint(const SIZE* page, POINT* point, int degrees);
/// Turns both corners, then orders them so that left <= right and top <= bottom.
void RotateRect(const SIZE* page, RECT* rect, int degrees);
void RotateRectBetween(const SIZE* page, RECT* rect, int fromCode, int toCode);
void RotateRationalPoint(const RationalSize* page, RationalPoint* point, int degrees);
void RotateRationalRect(const RationalSize* page, RationalRect* rect, int degrees);
void RotateRationalRectBetween(const RationalSize* page, RationalRect* rect, int fromCode,
                               int toCode);
/// The value on a grid of 1/12000, its terms halved until both fit 16 bits; 0 stays as it is.
sdk::SDKRatC LimitRational16(std::int32_t numerator, std::int32_t denominator);
void RationalTo16(sdk::SDKRatC* out, sdk::SDKRatC value);
/// Store a point or a rectangle of rationals, each value reduced; 0 for a null output, else 1.
int SetRatPoint(RationalPoint* out, sdk::SDKRatC x, sdk::SDKRatC y);
int SetRatRect(RationalRect* out, sdk::SDKRatC left, sdk::SDKRatC top, sdk::SDKRatC right,
               sdk::SDKRatC bottom);
/// The pixel line at an edge of a sheet that lies `at` pixels from the image's origin: the first
/// pixel whose centre lies on or past it. A pixel belongs to the sheet when its centre does, so an
/// edge off the pixel grid takes in no pixel that is mostly background, and the sheet's pixels run
/// from the line at its start edge up to, not including, the line at its end edge.
std::int32_t SheetEdgePixel(const sdk::SDKRatC& at);
POINT* OffsetPoint(std::int32_t dx, std::int32_t dy, POINT* point);

}  // namespace model
