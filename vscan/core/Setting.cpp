/*
 * Turns the raw setting blocks held in the object into answers for the scan stages: sizes and
 * offsets in pixels or measurement units, image kinds and side choices. Nothing is cached, so each
 * query reads the blocks as they stand and changes as soon as one is overwritten. Unit conversions
 * depend on the divisor of the mode-select block and multiply in 64 bits before dividing. A block
 * too short for its field gives 0, which a caller cannot tell from a real zero.
 */
#include "Setting.h"

#include <cstdlib>

namespace vscan {

using W = CVlmWindowData;
using P = CVlmDefineScanModeData;

// Row k of m_SendData takes kSendKinds[k] for both members; SendTable relies on the same order to
// find a row again.
CVlmSetting::CVlmSetting() {
    for (int k = 0; k < 6; ++k) {
        for (auto& table : m_SendData[k]) table.m_kind = kSendKinds[k];
    }
}

// 0 means unknown: ToPixels tests for it before dividing, and the unit queries multiply by it and
// so give 0 too.
int CVlmSetting::GetMeasurementDivisor() const {
    return m_ModeSelect.GetSize() >= 10
               ? m_ModeSelect.GetField(CVlmModeSelectData::MeasurementUnitDivisor)
               : 0;
}

namespace {
// Size in pixels: units x resolution / divisor; 0 while no divisor is known.
int ToPixels(std::int64_t units, std::int64_t resolution, int divisor) {
    // Truncates toward zero: 10200 units at resolution 300 with divisor 1200 give 2550, and -5
    // units give -1.
    return divisor == 0 ? 0 : static_cast<int>(units * resolution / divisor);
}
bool HasWindow(const W& w) { return w.GetSize() >= 30; }
}  // namespace

int CVlmSetting::GetWindowWidthPixels(int pair, int side) const {
    const W& w = Window(pair, side);
    if (!HasWindow(w)) return 0;
    // Extents are read as unsigned, while corners go through Signed because they may lie below
    // zero.
    return ToPixels(static_cast<std::uint32_t>(w.GetField(W::WindowWidth)),
                    w.GetField(W::XAxisResolution), GetMeasurementDivisor());
}

int CVlmSetting::GetWindowLengthPixels(int pair, int side) const {
    const W& w = Window(pair, side);
    if (!HasWindow(w)) return 0;
    return ToPixels(static_cast<std::uint32_t>(w.GetField(W::WindowLength)),
                    w.GetField(W::YAxisResolution), GetMeasurementDivisor());
}

// Takes side before pair, the reverse of GetWindowWidthPixels; both are int, so swapped arguments
// still compile.
int CVlmSetting::GetWindowWidthAt(int side, int pair, int resolution) const {
    const W& w = Window(pair, side);
    if (!HasWindow(w)) return 0;
    return ToPixels(static_cast<std::uint32_t>(w.GetField(W::WindowWidth)), resolution,
                    GetMeasurementDivisor());
}

int CVlmSetting::GetUpperLeftXPixels(int side) const {
    const W& w = Window(SCANNER, side);
    if (!HasWindow(w)) return 0;
    return ToPixels(w.Signed(W::XAxisUpperLeft), w.GetField(W::XAxisResolution),
                    GetMeasurementDivisor());
}

int CVlmSetting::GetWindowOffsetX(int side, int resolution) const {
    // Both corners are needed: with one window missing, the other's position would pass for an
    // offset.
    if (!HasWindow(Window(RESAMPLING, side)) || !HasWindow(Window(DRIVER, side))) return 0;
    // Widened before subtracting, so corners of opposite sign cannot overflow. With corners 600
    // and 1200, divisor 1200 and resolution 300, the result is -150.
    const std::int64_t d = std::int64_t{Window(RESAMPLING, side).Signed(W::XAxisUpperLeft)} -
                           Window(DRIVER, side).Signed(W::XAxisUpperLeft);
    return ToPixels(d, resolution, GetMeasurementDivisor());
}

int CVlmSetting::GetWindowOffsetY(int side, int resolution) const {
    if (!HasWindow(Window(RESAMPLING, side)) || !HasWindow(Window(DRIVER, side))) return 0;
    const std::int64_t d = std::int64_t{Window(RESAMPLING, side).Signed(W::YAxisUpperLeft)} -
                           Window(DRIVER, side).Signed(W::YAxisUpperLeft);
    return ToPixels(d, resolution, GetMeasurementDivisor());
}

// `index` may be DRIVER or SCANNER only, as m_InquiryEx has no RESAMPLING entry.
int CVlmSetting::GetMaxWidthUnits(int index) const {
    const CVlmInquiryExData& page = m_InquiryEx[index];
    if (page.GetSize() < 24) return 0;
    const int basic = page.GetField(CVlmInquiryExData::Basic_X_Resolution);
    if (basic == 0) return 0;
    // The page counts pixels at its basic resolution: 5100 at 600 with divisor 1200 become 10200
    // units.
    return static_cast<int>(std::int64_t{page.GetField(CVlmInquiryExData::WindowWidth)} *
                            GetMeasurementDivisor() / basic);
}

int CVlmSetting::GetMaxWidthAt(int index, int, int resolution) const {
    // Goes by way of units, so the value is truncated twice and can come out a pixel below a
    // direct conversion.
    return ToPixels(GetMaxWidthUnits(index), resolution, GetMeasurementDivisor());
}

int CVlmSetting::GetMaxLengthUnits() const {
    const CVlmInquiryExData& page = m_InquiryEx[SCANNER];
    if (page.GetSize() < 28) return 0;
    const int basic = page.GetField(CVlmInquiryExData::Basic_Y_Resolution);
    if (basic == 0) return 0;
    return static_cast<int>(std::int64_t{page.GetField(CVlmInquiryExData::WindowLength)} *
                            GetMeasurementDivisor() / basic);
}

int CVlmSetting::GetColorKind(int pair, int side) const {
    const W& w = Window(pair, side);
    if (!HasWindow(w)) return kLineArtKind;
    const int composition = w.GetField(W::ImageComposition);
    // Halftone and unlisted compositions end up as line art; IsHalftone tells halftone apart.
    return composition == W::kGrey     ? kGreyKind
           : composition == W::kColour ? kColourKind
                                       : kLineArtKind;
}

int CVlmSetting::GetXResolution(int pair, int side) const {
    const W& w = Window(pair, side);
    // Asks for this one field only, not for the 30 bytes that HasWindow wants.
    return w.Holds(W::XAxisResolution) ? w.GetField(W::XAxisResolution) : 0;
}

int CVlmSetting::GetYResolution(int pair, int side) const {
    const W& w = Window(pair, side);
    return w.Holds(W::YAxisResolution) ? w.GetField(W::YAxisResolution) : 0;
}

int CVlmSetting::GetImageBitsPerPixel(int pair, int side) const {
    const W& w = Window(pair, side);
    if (!w.Holds(W::BitsPerPixel)) return 0;
    // The field counts bits per sample: 8 gives 24 for a colour window and 8 for a grey one.
    return w.GetField(W::BitsPerPixel) * GetSamplesPerPixel(pair, side);
}

bool CVlmSetting::IsMultiLevel(int pair, int side) const {
    const W& w = Window(pair, side);
    return w.Holds(W::BitsPerPixel) && w.GetField(W::BitsPerPixel) != 1;
}

bool CVlmSetting::IsHalftone(int pair, int side) const {
    const W& w = Window(pair, side);
    return w.Holds(W::ImageComposition) && w.GetField(W::ImageComposition) == W::kHalftone;
}

std::int32_t CVlmSetting::SensorOffsetMicrometres() const {
    return m_ReadServiceData.GetSize() >= 4 ? m_ReadServiceData.Signed(CVlmReadData::FirstWord) : 0;
}

int CVlmSetting::GetLengthPixels() const {
    const int side = m_ReadControl[SCANNER].Get(P::ScanSide) == 0 ? 0 : 1;
    // Selections other than 0 prefer the back window, but fall back to the front one when no back
    // window was set.
    const W& w = Window(SCANNER, HasWindow(Window(SCANNER, side)) ? side : 0);
    if (!HasWindow(w)) return 0;
    // 25400 micrometres make an inch, so an offset of 2540 at resolution 300 is 30 pixels; the
    // sign is kept.
    return static_cast<int>(std::int64_t{SensorOffsetMicrometres()} *
                            w.GetField(W::YAxisResolution) / 25400);
}

int CVlmSetting::GetLengthUnits() const {
    // Signed: a negative offset is a short distance the other way, not a huge one.
    return static_cast<int>(std::int64_t{SensorOffsetMicrometres()} * GetMeasurementDivisor() /
                            25400);
}

bool CVlmSetting::NeedsDuplexAreaChange() const {
    if (!SelectsBothSides(DRIVER) || IsAutoSize(DRIVER)) return false;
    const W& w = Window(SCANNER, 0);
    if (!HasWindow(w)) return false;
    // Equal margins on both sides make twice the left edge plus the width equal the maximum width.
    // With a maximum of 10200 and a width of 9000, a left edge of 600 needs no change, while 500
    // does. 2LL keeps the sum in 64 bits.
    return GetMaxWidthUnits(SCANNER) != 2LL * w.Signed(W::XAxisUpperLeft) +
                                            static_cast<std::uint32_t>(w.GetField(W::WindowWidth));
}

bool CVlmSetting::IsDuplexScanSide() const { return SelectsBothSides(DRIVER); }

bool CVlmSetting::SelectsBothSides(int copy) const {
    const int side = m_ReadControl[copy].Get(P::ScanSide);
    return side == 2 || side == 3;
}

CVlmSendData* CVlmSetting::SendTable(int kind, int member) {
    for (int k = 0; k < 6; ++k) {
        // Only the lowest bit of `member` counts, so the index stays within the pair: 2 selects
        // member 0.
        if (kSendKinds[k] == kind) return &m_SendData[k][member & 1];
    }
    return nullptr;
}

const CVlmSendData* CVlmSetting::SendTable(int kind, int member) const {
    // Casting const away is harmless here: the other overload only computes an address, and the
    // result is const again.
    return const_cast<CVlmSetting*>(this)->SendTable(kind, member);
}

}  // namespace vscan
