#pragma once
// The filter parameter block of one page side: how the scanner delivers the image, how the
// application wants it, the page's filter settings and feature bits. The scan flow fills it, the
// filter thread keeps it in a CFltParam, and every filter step gets a pointer to it. The holder's
// member functions are the block's only rules: defaults, feature tests and line arithmetic.

#include <cstddef>
#include <cstdint>

namespace vlm {
class CImageInfo;
}

namespace vlm::filter {

/// A rational as the block stores it: numerator, then denominator, not reduced.
struct FltRational {
    std::int32_t numerator;
    std::int32_t denominator;

    /// Exact comparison by cross products (0/0 equals every x/0 and 0/y).
    bool SameAs(std::int32_t n, std::int32_t d) const {
        return static_cast<std::int64_t>(numerator) * d ==
               static_cast<std::int64_t>(n) * denominator;
    }
    bool IsOne() const { return SameAs(1, 1); }
    /// value x this, truncated toward zero; a zero denominator gives the value unchanged.
    std::int32_t Times(std::int64_t value) const;
    /// value / this, truncated toward zero; a zero numerator gives the value unchanged.
    std::int32_t Into(std::int64_t value) const;
    /// numerator / denominator truncated; 0 for a zero denominator.
    std::int32_t ToLong() const { return denominator ? numerator / denominator : 0; }
};

/// The five tables of a side's gamma record, each a heap buffer or null; the pipeline reads the
/// grey and the colour tables.
struct GammaRecord {
    std::uint8_t* pbGammaColorBinary;
    std::uint8_t* pbGammaColorGray;
    std::uint8_t* pbGammaColorRed;
    std::uint8_t* pbGammaColorGreen;
    std::uint8_t* pbGammaColorBlue;
};

/// A corner point of the sheet, at the coordinate resolution of its record.
struct DeskewPoint {
    std::int32_t x, y;
};

/// What the scanner measured of a slanted sheet.
struct DeskewInfo {
    std::int32_t kind;  // 3 when nothing was measured
    DeskewPoint leftTop, rightTop, leftBottom, rightBottom;
    DeskewPoint slantVector;  // 1, 0 when nothing was measured
    std::uint8_t isPrecise;   // the corner points are exact
    std::uint8_t reserved[3];
    std::int32_t coordinateDpi;  // resolution of the points, 1200 when nothing was measured
};
static_assert(sizeof(DeskewInfo) == 52);

/// ScannerState bits.
enum ScannerStateBit : std::uint32_t {
    kStateDeskew = 0x1,
    kStateAutoSize = 0x8,
    kStateNotchErase = 0x200,
    kStateGomiErase = 0x400,
    kStateFront = 0x800,
    kStateTextEnhance = 0x1000,
    kStateCustomGamma = 0x2000,
    kStateAlternative = 0x4000,
    kStateInterleaved = 0x8000,
    kStateVerticalFlip = 0x10000,
    kStateMedian = 0x20000,
    kStateTextEnhanceBinarize = 0x40000,
    kStateEnhancedShading = 0x200000,
    kStateRotatePage = 0x400000,
    kStateSpreadSize = 0x800000,
    kStateDeviceShading = 0x1000000,
    kStateDeviceGamma = 0x2000000,
    kStateDeviceEdge = 0x4000000,
    kStateMirror = 0x8000000,
    kStatePageProcess = 0x10000000,
    kStateDirectionRecognition = 0x20000000,
    kStateJpegProcess = 0x40000000,
};

/// ScannerState2 bits.
enum ScannerState2Bit : std::uint32_t {
    kState2ThinLine = 0x4,
    kState2PageProcess = 0x8,
    kState2DeleteHole = 0x10,
    kState2BlankSkipHole = 0x20,
    kState2UsedImageRot = 0x40,
};

constexpr std::int32_t kCompNone = 1;
constexpr std::int32_t kCompJpeg = 6;

/// The page's filter parameter block. Pointers are the process's own; in the 32-bit driver the
/// block is 292 bytes with the deskew pointer last.
struct FLTPARAM {
    std::int32_t ScanPageWidth;
    std::int32_t ScanPageLength;
    std::int32_t BitsPerSample;
    std::int32_t SamplesPerPixel;
    std::int32_t Photo;   // 0 white is zero, 1 black is zero
    std::int32_t Planar;  // 0 samples of a pixel side by side; 1 also means pixel order here
    std::int32_t Comp;
    std::int32_t bProcess;
    std::int32_t TransferWidthSync;  // bytes of one delivered line of one sample plane
    std::int32_t Width;
    std::int32_t Length;
    FltRational XRes;
    FltRational YRes;
    std::int32_t Fillorder;
    std::int32_t TrueWidth;
    std::int32_t TrueLength;
    std::int32_t TrueBitsPerSample;
    std::int32_t TrueSamplesPerPixel;
    std::int32_t NegaPosi;  // 1 positive, 0 negative, 2 judge automatically
    std::int32_t NegaPosiJudge;
    std::int32_t Brightness;  // -3: automatic exposure
    std::int32_t Contrast;
    std::uint32_t ScannerState;
    std::uint32_t ScannerState2;
    std::int32_t PresentTransferLine;
    std::int32_t XPosition;
    std::int32_t YPosition;
    std::int32_t Margin;
    std::int32_t UpperOffsetLine;
    std::int32_t LowerOffsetLine;
    std::int32_t EdgeEmphasis;
    std::int32_t FrontDropOut;  // 0 none, 1 red, 2 green, 3 blue
    std::int32_t BackDropOut;
    std::int32_t ColorEmphasis;
    GammaRecord* pbGammaData;     // into the model data block, never freed with the block
    void* pFrontBackShadingData;  // into the model data block, never freed with the block
    std::int32_t CondenserLensPosition;
    std::int32_t UsedBitsPerSample;
    std::int32_t AEFaintAdjustment;
    std::int32_t BorderMode;
    std::int32_t ImageSensorValidWidth;
    std::int32_t AbsoluteXPosition;
    std::int32_t AbsoluteYPosition;
    std::int32_t CropDetect;
    std::int32_t CropMethod;
    std::int32_t TransparencyType;
    std::int32_t AddScaleWidth;
    std::int32_t AddScaleLength;
    std::int32_t BoderMaginMM;
    void* lpDetectBarcodeInfo;
    void* lpOcrArea;
    FltRational ImageWidthRatio;   // output width / scanned width
    FltRational ImageLengthRatio;  // output length / scanned length
    std::int32_t TextEnhancedMode;
    std::int32_t TextEnhancedBrightness;
    std::int32_t TextEnhancedContrast;
    std::int32_t Page_Packing_Mode;
    void* lpAddonInfo;
    std::int32_t FilterIndex;
    std::int32_t ImageRotateAngle;  // 0, 90, 180 or 270
    std::int32_t TrueComp;
    std::uint8_t BlankRequest;
    std::int32_t BlankValue1;
    std::int32_t BlankValue2;
    std::int32_t BlankThreshold;  // 0: the page is not blank, without a test
    std::uint8_t BlankVerdict;
    std::uint8_t reserved[8];
    DeskewInfo* lpDeskewInfo;  // null when nothing was measured
};
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(FLTPARAM) == 292);
static_assert(offsetof(FLTPARAM, lpDeskewInfo) == 288);
#endif

/// The holder of a window's block on the filter thread, with the line counters of its page.
/// The block's deskew record is the holder's: it is freed when the holder is cleared or goes, and
/// a copy of the holder gets a copy of the record. Code that hands the record on clears the
/// pointer.
class CFltParam {
public:
    CFltParam();
    /// A holder to read a block that another holder owns: its values without its deskew record.
    explicit CFltParam(const FLTPARAM& borrowed);
    CFltParam(const CFltParam& other);
    CFltParam& operator=(const CFltParam& other);
    virtual ~CFltParam();

    /// Frees the deskew record and zeroes the block and the counters.
    void Clear();
    void ClearRuntime() { linesReceived = linesDelivered = 0; }

    FLTPARAM* operator->() { return &block; }
    const FLTPARAM* operator->() const { return &block; }

    // Values with their defaults.
    std::int32_t GetBrightness() const { return block.Brightness > 0 ? block.Brightness : 128; }
    std::int32_t GetContrast() const { return block.Contrast > 0 ? block.Contrast : 4; }
    std::int32_t GetTextEnhancedBrightness() const;
    std::int32_t GetTextEnhancedContrast() const;
    const std::uint8_t* GetGammaGrey() const;
    const std::uint8_t* GetGammaFirst() const;
    const std::uint8_t* GetGammaSecond() const;
    const std::uint8_t* GetGammaThird() const;
    std::int32_t GetUpperOffsetLine() const { return block.UpperOffsetLine; }
    std::int32_t GetLowerOffsetLine() const { return block.LowerOffsetLine; }
    std::int32_t GetOffsetLines() const { return block.UpperOffsetLine + block.LowerOffsetLine; }
    std::int32_t GetDropOut() const { return IsFront() ? block.FrontDropOut : block.BackDropOut; }
    bool IsDropOutRed() const { return GetDropOut() == 1; }
    bool IsDropOutGreen() const { return GetDropOut() == 2; }
    bool IsDropOutBlue() const { return GetDropOut() == 3; }
    bool IsDropOut() const { return IsDropOutRed() || IsDropOutGreen() || IsDropOutBlue(); }
    std::int32_t GetColorEmphasis() const { return block.ColorEmphasis; }
    bool IsEmphasisRed() const { return block.ColorEmphasis == 1; }
    bool IsEmphasisGreen() const { return block.ColorEmphasis == 2; }
    bool IsEmphasisBlue() const { return block.ColorEmphasis == 3; }
    bool IsEmphasis() const { return IsEmphasisRed() || IsEmphasisGreen() || IsEmphasisBlue(); }
    std::int32_t GetTextEnhancedMode() const { return block.TextEnhancedMode; }
    std::int32_t GetEffectiveNegaPosi() const;
    std::int32_t GetTrueBitsPerPixel() const;

    // Feature tests.
    bool IsFront() const { return State(kStateFront); }
    bool IsBack() const { return !IsFront(); }
    bool IsSkewCorrect() const { return State(kStateDeskew); }
    bool IsAutoSize() const { return State(kStateAutoSize); }
    bool IsAlternative() const { return State(kStateAlternative); }
    bool IsInterleaved() const { return State(kStateInterleaved); }
    bool IsCustomGamma() const { return State(kStateCustomGamma); }
    bool IsTextEnhance() const { return State(kStateTextEnhance); }
    bool IsTextEnhanceBinarize() const { return State(kStateTextEnhanceBinarize); }
    bool IsEnhancedShading() const { return State(kStateEnhancedShading); }
    bool IsRotatePage() const { return State(kStateRotatePage); }
    bool IsSpreadSize() const { return State(kStateSpreadSize); }
    bool IsMirror() const { return State(kStateMirror); }
    bool IsMedian() const { return State(kStateMedian); }
    bool IsNotchErase() const { return State(kStateNotchErase); }
    bool IsGomiErase() const { return State(kStateGomiErase); }
    bool IsThinLine() const { return State2(kState2ThinLine); }
    bool IsAnyBinaryCleanup() const { return IsNotchErase() || IsGomiErase() || IsThinLine(); }
    bool IsDeleteHole() const { return State2(kState2DeleteHole); }
    bool IsBlankSkipHole() const { return State2(kState2BlankSkipHole); }
    bool IsUsedImageRot() const { return State2(kState2UsedImageRot); }
    bool IsPageProcessBit2() const { return State2(kState2PageProcess); }
    bool IsPageProcessBit() const { return State(kStatePageProcess); }
    bool IsDirectionRecognition() const { return State(kStateDirectionRecognition); }
    bool IsJpegProcessBit() const { return State(kStateJpegProcess); }
    bool IsSoftwareShadingAllowed() const { return !State(kStateDeviceShading); }
    bool IsGammaAllowed() const { return !State(kStateDeviceGamma); }
    bool IsEdgeAllowed() const { return !State(kStateDeviceEdge); }
    bool IsAutoDeskewSizeAlternative() const;
    bool IsNegaPosiAuto() const { return block.NegaPosi == 2; }
    bool IsAutoExposure() const { return block.Brightness == -3; }
    bool IsExposureNeeded() const { return IsNegaPosiAuto() || IsAutoExposure(); }
    bool IsCropDetect() const { return block.CropDetect != 0; }
    bool IsTransparency1() const { return block.TransparencyType == 1; }
    bool IsBorderMode3() const { return block.BorderMode == 3; }
    bool IsStretch() const {
        return !block.ImageWidthRatio.IsOne() || !block.ImageLengthRatio.IsOne();
    }
    bool IsJpeg() const { return block.Comp == kCompJpeg; }
    bool IsJpegThawing() const { return IsJpeg() && block.TrueComp == kCompNone; }
    bool IsRotated() const { return block.ImageRotateAngle != 0; }
    bool IsLengthWidthSwapped() const;
    bool NeedsJpegPageProcessing() const;
    bool NeedsPageProcessing() const;

    // State changes.
    /// Answers the previous state of the flip bit; a negative request clears it, a positive one
    /// sets it, 0 only asks.
    int VerticalFlip(int request);
    void ClearInterleaved() { block.ScannerState &= ~std::uint32_t{kStateInterleaved}; }

    // Line arithmetic of the band handling.
    std::int32_t GetInputSync() const { return block.TransferWidthSync; }
    std::int32_t GetInputLineSync() const;
    std::int32_t RoundToInputSync(std::int32_t bytes) const;
    std::int32_t LinesFromBytes(std::int32_t bytes) const;
    std::int32_t ClampToRemainingLines(std::int32_t lines) const;
    std::int32_t GetLinesBelowOffset() const { return linesReceived - block.UpperOffsetLine; }
    void CutUpperOffset(CImageInfo* band) const;

    FLTPARAM block;
    std::int32_t linesReceived;
    std::int32_t linesDelivered;

private:
    bool State(std::uint32_t bit) const { return (block.ScannerState & bit) != 0; }
    bool State2(std::uint32_t bit) const { return (block.ScannerState2 & bit) != 0; }
};

/// Shows a box of the filter thread (text, caption); replaceable for tests.
void ShowFilterBox(const char* text, const char* caption);

}  // namespace vlm::filter

namespace vlm::filter {
/// Replaces the box for tests; an empty function puts the system's back.
void SetFilterBoxFn(void (*fn)(const char* text, const char* caption));
}  // namespace vlm::filter
