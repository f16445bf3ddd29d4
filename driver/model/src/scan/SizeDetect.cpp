// The sheet's size as the scanner measured it: the document rectangle, the reference rectangle
// around it and the margins, read with READ(10) of data type 0x80 and kept as inches.

#include <algorithm>
#include <cstdint>

#include "ScanSupport.h"
#include "common/Interaction.h"
#include "model/ReSamplingLayouts.h"

namespace model {
namespace {

using scan::On;

constexpr std::uint16_t kDocumentRectangle = 0;
constexpr std::uint16_t kMargins = 1;
constexpr std::uint16_t kReferenceRectangle = 101;
constexpr std::uint32_t kSizeReportBytes = 16;
constexpr int kSizeReportReads = 200;
constexpr DWORD kSizeReportWait = 200;   // ms between reads of a report that is not ready
constexpr std::int32_t kWidthStep = 12;  // units: widths are whole multiples

/// Four 32-bit signed values of a size report.
struct FourValues {
    std::int32_t v[4];
};

std::int32_t Signed(const sdk::SDKCmdFieldC& field) {
    return static_cast<std::int32_t>(field.GetDword());
}

/// A rectangle of a size report, in units U.
struct UnitRect {
    std::int32_t x, y, width, length;
};

bool IsReady(const UnitRect& r) { return r.width != 0 && r.length != -1; }

/// An empty or negative rectangle falls back to the window last sent.
void FallBackToWindow(UnitRect& r, const LastWindowValues& window) {
    const bool empty = std::int64_t{r.width} * r.length == 0;
    if (!empty && !(r.width < 0 && r.length < 0)) return;
    TraceThrow("ScsiSizeDetect", __LINE__, sdk::PIX_ERR_SOFTWARE);
    r = {0, 0, window.lWidth, window.lLength};
}

/// One size report: the document rectangle, the margins or the reference rectangle.
FourValues ReadSizeReport(SDKDriverC& driver, std::uint16_t identification) {
    if (identification == kMargins) {
        layout::MarginSizeDetectCDB cdb;
        cdb.TransferIdentification.SetWord(identification);
        layout::MarginData data;
        driver.ExecRead(cdb, data, kSizeReportBytes);
        return {{Signed(data.Left), Signed(data.Top), Signed(data.Right), Signed(data.Bottom)}};
    }
    layout::SizeDetectCDB cdb;
    cdb.TransferIdentification.SetWord(identification);
    layout::SizeDetectData data;
    layout::SizeDetectData2 reference;
    layout::SizeDetectData& report = identification == kReferenceRectangle ? reference : data;
    driver.ExecRead(cdb, report, kSizeReportBytes);
    return {{Signed(report.UpperLeftX), Signed(report.UpperLeftY), Signed(report.Width),
             Signed(report.Length)}};
}

UnitRect ReadRect(SDKDriverC& driver, std::uint16_t identification) {
    const FourValues v = ReadSizeReport(driver, identification);
    return {v.v[0], v.v[1], v.v[2], v.v[3]};
}

/// What a scanner that is not there reports, for the document and the reference alike.
constexpr UnitRect kSimulatedRect{1000, 0, 4700, 2300};

/// The document rectangle, read again while the scanner is still measuring; after the last try
/// the whole window of the scanner.
UnitRect ReadDocumentRectangle(SDKDriverC& driver, const InquiryInfo& caps, std::int32_t units) {
    const bool simulated = driver.IsNoDevice();
    for (int read = 0; read < kSizeReportReads; ++read) {
        if (read > 0) qx::Pause(kSizeReportWait);
        const UnitRect doc = simulated ? kSimulatedRect : ReadRect(driver, kDocumentRectangle);
        if (IsReady(doc)) return doc;
    }
    if (caps.basicXResolution == 0 || caps.basicYResolution == 0)
        MODEL_THROW(scan::PIX_ERR_BADINQUIRY);
    return {0, 0, units / caps.basicXResolution * static_cast<std::int32_t>(caps.windowWidth),
            units / caps.basicYResolution * static_cast<std::int32_t>(caps.windowLength)};
}

std::int32_t MillimetresToUnits(std::int32_t millimetres, std::int32_t units) {
    return static_cast<std::int32_t>(std::int64_t{units} * millimetres * 10 / 254);
}

/// The document grows by the margin on each side and stays inside the reference rectangle; its
/// width is a whole number of steps.
void GrowInsideReference(UnitRect& doc, const UnitRect& ref, std::int32_t margin) {
    doc.x = std::max(doc.x - margin, 0);
    doc.y = std::max(doc.y - margin, ref.y);
    doc.width += 2 * margin;
    if (doc.x + doc.width > ref.x + ref.width) doc.width = ref.x + ref.width - doc.x;
    doc.length += 2 * margin;
    if (doc.y + doc.length > ref.y + ref.length) doc.length = ref.y + ref.length - doc.y;
    doc.width = doc.width / kWidthStep * kWidthStep;
    if (doc.width == 0) doc.width = kWidthStep;
}

DetectedArea InchArea(const UnitRect& doc, const UnitRect& ref, std::int32_t units) {
    const auto inches = [units](std::int32_t v) { return sdk::SDKRatC(v, units); };
    DetectedArea area;
    area.x = inches(doc.x);
    area.y = inches(doc.y);
    area.width = inches(doc.width);
    area.length = inches(doc.length);
    area.refX = inches(ref.x);
    area.refY = inches(ref.y);
    area.refWidth = inches(ref.width);
    area.refLength = inches(ref.length);
    area.bValid = 1;
    return area;
}

/// The length may run over by a centimetre at each end; the width may not run over at all.
void CheckInsideScanner(const UnitRect& doc, const InquiryInfo& caps, std::int32_t units) {
    const std::int64_t right = std::int64_t{doc.x + doc.width} * caps.basicXResolution / units;
    const std::int64_t bottom = std::int64_t{doc.y + doc.length} * caps.basicYResolution / units;
    const std::int64_t allowance = static_cast<std::int64_t>(units * 10 / 25.4);
    if (right > caps.windowWidth || bottom > std::int64_t{caps.windowLength} + 2 * allowance)
        MODEL_THROW(sdk::PIX_ERR_SOFTWARE);
}

}  // namespace

DetectedArea& SDKDriverC::ScsiSizeDetect(DetectedArea& result) {
    WriteDriverLog("SCSI SizeDetect Start");
    const InquiryInfo caps = *Inquiry();
    const std::int32_t units = pM->m_lSizeDetectUnits;
    pM->m_HardPaperSizeDetect.Clear();
    UnitRect doc = ReadDocumentRectangle(*this, caps, units);
    FallBackToWindow(doc, pM->m_LastSetWindow);
    UnitRect ref = IsNoDevice() ? kSimulatedRect : ReadRect(*this, kReferenceRectangle);
    FallBackToWindow(ref, pM->m_LastSetWindow);
    GrowInsideReference(doc, ref, MillimetresToUnits(scan::Long(m_pTags->m_Marginmm), units));

    pM->DetectedRect[pM->m_bVlm_Front ? 0 : 1] = {doc.x, doc.y, doc.x + doc.width,
                                                  doc.y + doc.length};
    const DetectedArea area = InchArea(doc, ref, units);
    CheckInsideScanner(doc, caps, units);
    if (DriverLogOn()) {
        WriteDriverLog("SizeDetect return");
        WriteDriverLogF("  UpperLeftX=%d  UpperLeftY=%d  Width=%d  Length=%d", doc.x, doc.y,
                        doc.width, doc.length);
    }
    if (On(m_pTags->m_VlmDeskew) || On(m_pTags->m_TagAutoSize))
        ScsiSizeDetectMargins();
    else
        pM->m_HardPaperSizeDetect.Clear();
    WriteDriverLog("SCSI SizeDetect End");
    result = area;
    return result;
}

void SDKDriverC::ScsiSizeDetectMargins() {
    WriteDriverLog("SCSI SizeDetect Start");
    pM->m_HardPaperSizeDetect.Clear();
    const FourValues m = ReadSizeReport(*this, kMargins);
    const std::int32_t units = pM->m_lSizeDetectUnits;
    for (int i = 0; i < 4; ++i) pM->m_HardPaperSizeDetect.v[i] = sdk::SDKRatC(m.v[i], units);
    if (DriverLogOn())
        WriteDriverLogF("  MarginLeft=%d  MarginTop=%d  MarginRight=%d  MarginBottom=%d", m.v[0],
                        m.v[1], m.v[2], m.v[3]);
}

SideScanArea& SDKDriverC::SizeDetect(vlm::filter::CFilterParams*, std::int32_t xResolution,
                                     std::int32_t yResolution) {
    DetectedArea detected;
    try {
        ScsiSizeDetect(detected);
    } catch (int code) {
        WriteDriverLogF("SizeDetect throw %d", code);
        TraceThrow("SizeDetect", __LINE__, code);
        throw;
    }
    pM->CurrentDetectedArea = detected;
    pM->CurrentDetectedArea.bValid = 1;
    DetectedArea& copy = pM->m_SpreadDetectedArea[pM->m_bVlm_Front ? 0 : 1];
    if (On(m_pTags->m_TagSpreadSize) && !copy.bValid) copy = pM->CurrentDetectedArea;
    SideScanArea& side = CurrentSideArea();
    side.x = side.y = 0;
    side.width = (detected.width * sdk::SDKRatC(xResolution)).ToLong();
    side.length = (detected.length * sdk::SDKRatC(yResolution)).ToLong();
    side.xResolution = xResolution;
    side.yResolution = yResolution;
    side.bSizeNotice = true;
    return side;
}

}  // namespace model
