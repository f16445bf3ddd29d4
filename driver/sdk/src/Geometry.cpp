// The framework's window geometry: the inch tags of the scan area turned into pixel positions and
// sizes at the current resolution, within the scanner's limits and steps, and onto the device's
// axes after the orientations.

#include "sdk/Driver.h"
#include "sdk/Errors.h"

namespace sdk {
namespace {

/// inches x dots per inch, in 64 bits.
struct Product {
    std::int64_t numerator;
    std::int64_t denominator;
};

Product Times(SDKRatC inches, SDKRatC resolution) {
    Product p{static_cast<std::int64_t>(inches.Numerator()) * resolution.Numerator(),
              static_cast<std::int64_t>(inches.Denominator()) * resolution.Denominator()};
    if (p.denominator < 0) {
        p.numerator = -p.numerator;
        p.denominator = -p.denominator;
    }
    if (p.denominator == 0) p.denominator = 1;
    return p;
}

std::int32_t Clamp32(std::int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

std::int32_t TowardZero(Product p) { return Clamp32(p.numerator / p.denominator); }

std::int32_t Up(Product p) {
    std::int64_t q = p.numerator / p.denominator;
    if (p.numerator % p.denominator > 0) ++q;
    return Clamp32(q);
}

/// Multiples of a step; a step below 1 counts as 1.
std::int32_t DownTo(std::int32_t value, std::int32_t step) {
    if (step <= 1) return value;
    std::int32_t q = value / step;
    if (value % step < 0) --q;
    return q * step;
}

std::int32_t UpTo(std::int32_t value, std::int32_t step) {
    if (step <= 1) return value;
    const std::int32_t down = DownTo(value, step);
    return down == value ? value : down + step;
}

SDKRatC RationalOf(SDKTagBaseC* tag) { return tag ? tag->GetRational(0) : SDKRatC(); }

}  // namespace

std::int32_t SDKDriverBaseC::ScanOrientationValue() const {
    return m_Std.pScanOrientation && m_Std.pScanOrientation->HasValues()
               ? m_Std.pScanOrientation->GetLong(0)
               : 1;
}

std::int32_t SDKDriverBaseC::DataOrientationValue() const {
    return m_Std.pDataOrientation && m_Std.pDataOrientation->HasValues()
               ? m_Std.pDataOrientation->GetLong(0)
               : 1;
}

std::int32_t SDKDriverBaseC::GetStorageBits() {
    const std::int32_t bits = m_Std.pBitsPerSample ? m_Std.pBitsPerSample->GetLong(0) : 1;
    if (bits == 3) return 4;
    if (bits >= 5 && bits <= 8) return 8;
    if (bits >= 9) return 16;
    return bits;
}

namespace {

std::int32_t StepInPixels(std::int32_t step, std::int32_t storageBits) {
    if (step >= 0) return step;
    const std::int32_t pixels = storageBits > 0 ? (-step * 8) / storageBits : 1;
    return pixels < 1 ? 1 : pixels;
}

}  // namespace

std::int32_t SDKDriverBaseC::GetPositionStep(std::int32_t deviceAxis) {
    return StepInPixels(m_Caps.m_Geometry.m_lPositionStep[deviceAxis & 1], GetStorageBits());
}

std::int32_t SDKDriverBaseC::GetSizeStep(std::int32_t deviceAxis) {
    return StepInPixels(m_Caps.m_Geometry.m_lSizeStep[deviceAxis & 1], GetStorageBits());
}

bool SDKDriverBaseC::IsIPFeatureAAvailable() {
    const std::uint32_t a = m_Caps.m_dwIPBitsA;
    return (a & 0x1) && ((a & 0x2) || IsImageType(0));
}

bool SDKDriverBaseC::IsIPFeatureBAvailable() {
    return (m_Caps.m_dwIPBitsB & 0x1) && ((m_Caps.m_dwIPBitsA & 0x2) || IsImageType(0));
}

void SDKDriverBaseC::GetAreaLimits(std::int32_t axis, SDKRatC* minimum, SDKRatC* maximum) {
    const SDKPageGeometry& g = m_Caps.m_Geometry;
    const std::int32_t scan = ScanOrientationValue();
    const std::int32_t data = DataOrientationValue();
    const bool deviceWidth = ((scan ^ data ^ axis) & 1) != 0;
    if (minimum) *minimum = deviceWidth ? g.m_MinWidth : g.m_MinLength;
    if (!maximum) return;
    std::int32_t width = 0, length = 0;
    if (m_Std.pPageSize && m_Std.pPageSize->HasValues()) {
        SDKChoicePtrC choice = m_Std.pPageSize->GetChoice();
        if (choice) width = choice->FindAscii(m_Std.pPageSize->GetAscii().c_str(), &length);
    }
    SDKRatC page = UnpackInches(((data ^ axis) & 1) ? length : width);
    const SDKRatC device = deviceWidth ? g.m_MaxWidth : g.m_MaxLength;
    if (device > SDKRatC(0) && device < page) page = device;
    *maximum = page;
}

void SDKDriverBaseC::GetPixelLimits(std::int32_t axis, std::int32_t* minimum, std::int32_t* maximum,
                                    std::int32_t* sizeStep, std::int32_t* positionStep) {
    const SDKRatC resolution = RationalOf(axis == kAxisX ? m_Std.pXResolution : m_Std.pYResolution);
    SDKRatC minInches, maxInches;
    GetAreaLimits(axis, &minInches, &maxInches);
    std::int32_t low = Up(Times(minInches, resolution));
    if (low < 1) low = 1;
    std::int32_t high = TowardZero(Times(maxInches, resolution));

    bool deviceWidth = false;
    switch (m_Caps.m_lRotationRule) {
    case 0:
        deviceWidth = axis == kAxisX;
        break;
    case 1:
        deviceWidth = ((ScanOrientationValue() ^ DataOrientationValue() ^ axis) & 1) != 0;
        break;
    default:
        break;
    }
    const SDKPageGeometry& g = m_Caps.m_Geometry;
    const std::int32_t deviceAxis = deviceWidth ? 0 : 1;
    const std::int32_t minPixels = deviceWidth ? g.m_lMinWidthPixels : g.m_lMinLengthPixels;
    const std::int32_t maxPixels = deviceWidth ? g.m_lMaxWidthPixels : g.m_lMaxLengthPixels;
    if (minPixels > low) low = minPixels;
    if (maxPixels != 0 && maxPixels < high) high = maxPixels;
    const std::int32_t size = GetSizeStep(deviceAxis);
    low = UpTo(low, size);
    high = DownTo(high, size);
    if (minimum) *minimum = low;
    if (maximum) *maximum = high;
    if (sizeStep) *sizeStep = size;
    if (positionStep) *positionStep = GetPositionStep(deviceAxis);
}

std::int32_t SDKDriverBaseC::GetPixelWindow(std::int32_t axis, bool size) {
    const bool x = axis == kAxisX;
    const SDKRatC resolution = RationalOf(x ? m_Std.pXResolution : m_Std.pYResolution);
    const std::int32_t position =
        TowardZero(Times(RationalOf(x ? m_Std.pXPositionInch : m_Std.pYPositionInch), resolution));
    std::int32_t minimum = 1, maximum = 0, sizeStep = 1, positionStep = 1;
    GetPixelLimits(axis, &minimum, &maximum, &sizeStep, &positionStep);
    const std::int32_t aligned = DownTo(position, positionStep);
    if (!size) return aligned;
    std::int32_t pixels = TowardZero(
        Times(RationalOf(x ? m_Std.pImageWidthInch : m_Std.pImageLengthInch), resolution));
    pixels += position - aligned;  // what the alignment cut off the position
    if (pixels < minimum) pixels = minimum;
    pixels = UpTo(pixels, sizeStep);
    if (static_cast<std::int64_t>(aligned) + pixels > maximum)
        pixels = DownTo(maximum - aligned, sizeStep);
    return pixels;
}

std::int32_t SDKDriverBaseC::GetDeviceWindow(std::int32_t axis, bool size) {
    if (m_Caps.m_lDeviceWindowRule == 1) return GetPixelWindow(axis, size);
    const std::int32_t scan = ScanOrientationValue();
    const std::int32_t data = DataOrientationValue();
    const std::int32_t deviceAxis = (scan ^ data ^ axis) & 1;
    std::int32_t turn = scan - data;
    if (m_Caps.m_bAltOrientationRule && (scan & 1) == data - 1) turn = ((scan + 1) & 3) + 1 - data;
    if (axis == kAxisX) turn = -turn;
    const bool mirrored = turn == -2 || turn == -1 || turn == 2 || turn == 3;
    if (size) return GetPixelWindow(deviceAxis, true);
    std::int32_t position = GetPixelWindow(deviceAxis, false);
    if (mirrored) {
        const std::int32_t extent = GetPixelWindow(deviceAxis, true);
        std::int32_t maximum = 0, positionStep = 1;
        GetPixelLimits(deviceAxis, nullptr, &maximum, nullptr, &positionStep);
        position = DownTo(maximum - position - extent, positionStep);
    }
    return position;
}

bool SDKDriverBaseC::IsPageSizeWithinMax() {
    SDKTagBaseC* page = m_Std.pPageSize;
    if (!page || !page->HasValues() || !page->IsEnabled()) return false;
    SDKChoicePtrC choice = page->GetChoice();
    if (!choice) return false;
    const SDKRatC width = UnpackInches(choice->FindAscii(page->GetAscii().c_str(), nullptr));
    return m_Caps.m_Geometry.m_MaxWidth * SDKRatC(105, 100) >= width;
}

void SDKDriverBaseC::GetDialogName(std::int32_t kind, std::string& name, bool& sheet,
                                   std::uint32_t&) {
    name = kind == 0 ? "SETDIALOG" : kind == 1 ? "MOREDIALOG" : "EXTENDEDDIALOG";
    sheet = false;
}

}  // namespace sdk
