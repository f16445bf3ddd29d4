/*
 * Wraps the parameter block of a page with ownership of its deskew record, questions about its
 * flags and the arithmetic of ratios, byte counts and lines. Copies duplicate the deskew record,
 * while the block's other pointers, such as the gamma data, are shared and must outlive them. The
 * line helpers work on the block's pitch and on the running line counters, and report uneven data
 * through a replaceable message box.
 */
#include "FilterProcess/FltPara.h"

#include "VlmClassLib/ImageInfo.h"
#include "VlmClassLib/Platform.h"

#include <algorithm>
#include <cstring>

namespace vlm::filter {

namespace {

std::int32_t Truncated(std::int64_t numerator, std::int64_t denominator) {
    return static_cast<std::int32_t>(numerator / denominator);
}

// Null until SetFilterBoxFn sets it; ShowFilterBox then falls back to the system box.
void (*g_box)(const char*, const char*) = nullptr;

}  // namespace

// Defined once per platform, in FilterBoxNative.cpp or FilterBoxWindows.cpp, so a build links just
// one of them.
void ShowSystemFilterBox(const char* text, const char* caption);

void SetFilterBoxFn(void (*fn)(const char*, const char*)) { g_box = fn; }

void ShowFilterBox(const char* text, const char* caption) {
    if (g_box) {
        g_box(text, caption);
    } else {
        ShowSystemFilterBox(text, caption);
    }
}

// The product is formed in 64 bits and cut toward zero: 2/3 of 100 is 66. A zero denominator
// returns the value unscaled, so a zeroed block scales nothing.
std::int32_t FltRational::Times(std::int64_t value) const {
    if (denominator == 0) return static_cast<std::int32_t>(value);
    return Truncated(value * numerator, denominator);
}

// The inverse of Times, also cut, so a round trip can lose: 100 becomes 66 and comes back as 99.
std::int32_t FltRational::Into(std::int64_t value) const {
    if (numerator == 0) return static_cast<std::int32_t>(value);
    return Truncated(value * denominator, numerator);
}

CFltParam::CFltParam() {
    std::memset(&block, 0, sizeof block);
    ClearRuntime();
}

// The lender keeps its deskew record: the pointer is dropped, or the destructor would delete
// memory this object does not own.
CFltParam::CFltParam(const FLTPARAM& borrowed) : block(borrowed) {
    block.lpDeskewInfo = nullptr;
    ClearRuntime();
}

CFltParam::CFltParam(const CFltParam& other)
    : block(other.block), linesReceived(other.linesReceived), linesDelivered(other.linesDelivered) {
    block.lpDeskewInfo = nullptr;
    if (other.block.lpDeskewInfo) block.lpDeskewInfo = new DeskewInfo(*other.block.lpDeskewInfo);
}

CFltParam& CFltParam::operator=(const CFltParam& other) {
    if (this == &other) return *this;
    // Copied before the old record is deleted, so a failed allocation leaves this object as it
    // was.
    DeskewInfo* record =
        other.block.lpDeskewInfo ? new DeskewInfo(*other.block.lpDeskewInfo) : nullptr;
    delete block.lpDeskewInfo;
    block = other.block;
    block.lpDeskewInfo = record;
    linesReceived = other.linesReceived;
    linesDelivered = other.linesDelivered;
    return *this;
}

CFltParam::~CFltParam() { delete block.lpDeskewInfo; }

void CFltParam::Clear() {
    delete block.lpDeskewInfo;
    std::memset(&block, 0, sizeof block);
    ClearRuntime();
}

std::int32_t CFltParam::GetTextEnhancedBrightness() const {
    return block.TextEnhancedBrightness > 0 ? block.TextEnhancedBrightness : 128;
}

std::int32_t CFltParam::GetTextEnhancedContrast() const {
    return block.TextEnhancedContrast > 0 ? block.TextEnhancedContrast : 4;
}

const std::uint8_t* CFltParam::GetGammaGrey() const {
    return block.pbGammaData ? block.pbGammaData->pbGammaColorGray : nullptr;
}
const std::uint8_t* CFltParam::GetGammaFirst() const {
    return block.pbGammaData ? block.pbGammaData->pbGammaColorRed : nullptr;
}
const std::uint8_t* CFltParam::GetGammaSecond() const {
    return block.pbGammaData ? block.pbGammaData->pbGammaColorGreen : nullptr;
}
const std::uint8_t* CFltParam::GetGammaThird() const {
    return block.pbGammaData ? block.pbGammaData->pbGammaColorBlue : nullptr;
}

// 2 defers to the judged value; any other setting stands for itself.
std::int32_t CFltParam::GetEffectiveNegaPosi() const {
    return block.NegaPosi == 2 ? block.NegaPosiJudge : block.NegaPosi;
}

std::int32_t CFltParam::GetTrueBitsPerPixel() const {
    return block.TrueBitsPerSample * block.TrueSamplesPerPixel;
}

bool CFltParam::IsAutoDeskewSizeAlternative() const {
    return IsSkewCorrect() && IsAutoSize() && IsAlternative();
}

bool CFltParam::IsLengthWidthSwapped() const {
    // The second modulo brings negative angles into range: -90 and 270 both give 90. A quarter
    // turn and the page rotation cancel each other out.
    const bool turned = (block.ImageRotateAngle % 180 + 180) % 180 == 90;
    return IsRotatePage() != turned;
}

// Being JPEG is not enough here, one of the listed steps must be wanted too; NeedsPageProcessing
// accepts every JPEG page.
bool CFltParam::NeedsJpegPageProcessing() const {
    return IsJpeg() && (IsDeleteHole() || IsPageProcessBit2() || IsAutoSize() || IsSkewCorrect() ||
                        IsCropDetect() || IsPageProcessBit() || IsJpegProcessBit() ||
                        IsRotatePage() || IsRotated() || IsJpegThawing());
}

bool CFltParam::NeedsPageProcessing() const {
    return IsTextEnhanceBinarize() || IsAutoSize() || IsSkewCorrect() || IsExposureNeeded() ||
           IsCropDetect() || IsStretch() || IsRotatePage() || IsPageProcessBit() ||
           IsDirectionRecognition() || IsPageProcessBit2() || IsJpeg() || IsRotated() ||
           IsDeleteHole() || IsJpegThawing();
}

// Negative clears, positive sets, and 0 only asks; the result is the state before the call.
int CFltParam::VerticalFlip(int request) {
    const int previous = State(kStateVerticalFlip) ? 1 : 0;
    if (request < 0) block.ScannerState &= ~std::uint32_t{kStateVerticalFlip};
    if (request > 0) block.ScannerState |= kStateVerticalFlip;
    return previous;
}

std::int32_t CFltParam::GetInputLineSync() const {
    return block.TransferWidthSync * block.TrueSamplesPerPixel;
}

std::int32_t CFltParam::RoundToInputSync(std::int32_t bytes) const {
    const std::int32_t sync = GetInputSync();
    DebugAssert(sync > 0, "GetInputSync() > 0");
    if (sync <= 0) return 0;
    return bytes / sync * sync;
}

std::int32_t CFltParam::LinesFromBytes(std::int32_t bytes) const {
    const std::int32_t line = GetInputLineSync();
    DebugAssert(line > 0, "GetInputLineSync() > 0");
    if (line <= 0) {
        ShowFilterBox("line packing error", "filter thread detected error");
        return 0;
    }
    // A remainder is reported but does not stop the work: 1000 bytes at 300 a line still give 3.
    if (bytes % line != 0) ShowFilterBox("line packing error", "filter thread detected error");
    return bytes / line;
}

std::int32_t CFltParam::ClampToRemainingLines(std::int32_t lines) const {
    if (lines == 0) return 0;
    // With Length 100 and 90 lines delivered, 16 become 10; past the end the result is 0, not
    // negative.
    return std::min(lines, std::max(0, block.Length - linesDelivered));
}

void CFltParam::CutUpperOffset(CImageInfo* band) const {
    if (!band) return;
    const std::int32_t below = GetLinesBelowOffset();
    if (below <= 0) {
        band->SetHeight(0);
        return;
    }
    const int keep = std::min(band->Height(), below);
    // The band's last lines are the ones below the offset: of 16 lines with 5 below it, the first
    // 11 go.
    band->DeleteLines(0, band->Height() - keep);
}

}  // namespace vlm::filter
