#pragma once
// The page filter: turns raw pieces of a page, as the device scanned them, into the page the driver
// asked for, piece by piece. The model's raw steps come first (SpecialFilter), then the fixed
// sequence of window steps (raw_NormalFilter).

#include <array>
#include <memory>
#include <optional>

#include "ImageSteps.h"
#include "Imaging.h"
#include "IpWrappers.h"
#include "Process.h"
#include "Raster.h"
#include "ResCon.h"
#include "Setting.h"
#include "SideThread.h"

namespace vscan {

/// The resolution converter's mode for an image's form: 0 bi-level, 1 grey, 2 pixel-ordered
/// colour; empty for the forms it does not convert.
std::optional<int> ResConMode(const CVlmImageRaster& image);

class CVlmFilter {
public:
    explicit CVlmFilter(CVlmSetting& setting)
        : m_ScanSetting(setting), m_imaging(ImagingEntries::Bind()) {}
    virtual ~CVlmFilter();
    CVlmFilter(const CVlmFilter&) = delete;
    CVlmFilter& operator=(const CVlmFilter&) = delete;

    /// One piece of the normal scan.
    bool Filter(CVlmImageRaster& image, int status, int side);
    virtual bool ArrayCollect(CVlmImageRaster&) { return true; }
    /// Splits a two-sided piece: front stays in `image`, back goes to `back`; the back's share
    /// may run on `backThread` (none: all on this thread).
    virtual bool Separate(CVlmImageRaster& image, CVlmImageRaster& back,
                          CVlmSideThread* backThread);
    virtual void ResetPage();
    virtual void SetPaperSizeResult(int paperWidth, int paperLength, int side);
    virtual void SetMarginResult(int left, int right, int top, int bottom, int side);
    virtual bool GetAutoSizeResult(int& x, int& y, int& width, int& length, int side);
    virtual bool GetDetectColorOrGrayResult(int& first, int& second, int side);
    virtual bool GetDetectSlantResult(VlmPoint& leftTop, VlmPoint& rightTop, VlmPoint& leftBottom,
                                      VlmPoint& rightBottom, VlmPoint& slant, int side);
    virtual bool SpecialFilter(CVlmImageRaster& image, int status, int side) = 0;
    bool NormalFilter(CVlmImageRaster& image, int status, int side) {
        return raw_NormalFilter(image, status, SCANNER, DRIVER, side);
    }
    bool raw_NormalFilter(CVlmImageRaster& image, int status, int from, int to, int side);
    /// Re-samples a stored page of the side being re-sampled into `output`: 0, or kInternalError.
    /// The page is as it was afterwards, also after a failure.
    int Resample(CVlmImageRaster& output, CVlmImageRaster& page);
    /// Re-samples the front side as its pieces arrive: `image` is the next piece of the driver's
    /// window (FIRST_IMAGE prepares the page, an empty LAST_IMAGE gives what the steps still
    /// hold) and becomes its share of the re-sampled page. 0, or kNotHandled when a step fails.
    int Resample(CVlmImageRaster& image, int status);
    /// The side that re-sampling works on (set by the reader).
    int m_ResamplingSide = FRONT;

protected:
    using Step = bool (CVlmFilter::*)(CVlmImageRaster&, int, int, int, int);
    bool CutOut(CVlmImageRaster& image, int status, int from, int to, int side);
    bool DetectColorOrGray(CVlmImageRaster& image, int status, int from, int to, int side);
    bool ResolutionConvert(CVlmImageRaster& image, int status, int from, int to, int side);
    bool ResolutionConvertByTable(CVlmImageRaster& image, int status, int from, int to, int side);
    bool ResolutionConvertForReduceMoire(CVlmImageRaster& image, int status, int from, int to,
                                         int side);
    /// The moire mode of an add-on page copy: 600 high quality, 300 high speed, 0 none.
    int MoireMode(int copy) const;
    /// Appends the piece to the side's raw dump and writes it at the page's end ("RawImage").
    void DumpRawPiece(const CVlmImageRaster& image, int status, int side);
    /// The page's drop-out (or emphasis) colour code for a 24-bit colour piece; 0 for none, or
    /// for a piece the colour steps do not apply to.
    int ColourCode(const CVlmImageRaster& image, int to, int side, bool dropOut) const;
    bool DropOutColor(CVlmImageRaster& image, int status, int from, int to, int side);
    bool EmphasisColor(CVlmImageRaster& image, int status, int from, int to, int side);
    bool EraseBackPage(CVlmImageRaster& image, int status, int from, int to, int side);
    bool ColorToGray(CVlmImageRaster& image, int status, int from, int to, int side);
    virtual bool DetectSize(CVlmImageRaster& image, int status, int from, int to, int side);
    bool GRC(CVlmImageRaster& image, int status, int from, int to, int side);
    virtual bool Edge(CVlmImageRaster& image, int status, int from, int to, int side);
    bool GrayToBinary(CVlmImageRaster& image, int status, int from, int to, int side);
    bool End(CVlmImageRaster& image, int status, int from, int to, int side);
    virtual bool InternalGamma(CVlmImageRaster&, int, int, int, int) { return true; }
    virtual bool RunsGrc() const { return true; }
    /// The level handed to the width detector.
    virtual int GetDetectSizeLevel(int) const { return 0; }
    bool CustomGamma(CVlmImageRaster& image, int side);
    /// Drop-out (mode 1) or emphasis (mode 0) of the colour in the side's SEND record `kind`,
    /// through the image-processing library; the piece becomes grey.
    bool CustomColorDrop(CVlmImageRaster& image, int side, int kind, int mode, const char* name);
    /// Parameters of the side's colour-or-grey detector: the base form stores both levels.
    virtual void SetColorOrGrayLevels(int side, int level1, int level2);
    /// The detector's thresholds come from the table that `builder` fills; false, with the levels
    /// kept, when it cannot.
    bool SetColorOrGrayThresholdTable(int side,
                                      const CVlmDetectColorOrGrayThresholdBuilder& builder);
    void ReleaseColorOrGray(int side);
    /// The side's colour-or-grey test, made when missing.
    CVlmDetectColorOrGray& ColorOrGrayDetector(int side);
    bool Packing1(CVlmImageRaster& image);
    std::uint32_t FilterSwitch(const char* name, std::uint32_t fallback = 0) const;

    void ReleaseWorkers(int side);
    /// Sets up the side's cut-out and converter for re-sampling the driver's window to the
    /// re-sampling window; `wholePage` when the image is the whole page.
    void PrepareResampling(const CVlmImageRaster& image, bool wholePage);

    /// Lines and columns of a page that re-sampling keeps, at the image's resolution.
    struct CVlmCutOut {
        int width = 0, length = 0, newWidth = 0, newLength = 0, offsetX = 0, offsetY = 0;
    };
    std::unique_ptr<CVlmCutOut> m_CutOut[2];
    /// The side's cut-out of the driver's window for the re-sampling window.
    CVlmCutOut MakeCutOut(const CVlmImageRaster& image, bool wholePage, int side,
                          int divisor) const;
    /// Lines of the re-sampled page: the window's, or the cut-out's at the new resolution when
    /// the re-sampling window is auto-sized and the whole page is at hand.
    int ResampledLength(const CVlmCutOut& cut, bool wholePage, int side) const;

    CVlmSetting& m_ScanSetting;
    ImagingEntries m_imaging;
    std::unique_ptr<CVlmResCon> m_ResCon[2];
    std::unique_ptr<CVlmReduceMoire> m_ReduceMoire[2];
    std::unique_ptr<CVlmEraseBackPage> m_EraseBackPage[2];
    std::unique_ptr<CVlmDetectSize> m_DetectSize[2];
    CVlmImageRaster m_rawDump[2];
    std::unique_ptr<CVlmEdge> m_Edge[2];
    ImageInfo
        m_edgeInfo[2];  // the side's last piece with data, for the lines the edge filter holds
    std::unique_ptr<CVlmBinalize> m_Binalize[2];
    std::unique_ptr<CVlmDetectColorOrGray> m_DetectColorOrGray[2];
    int m_delivered[2] = {0, 0};
};

/// The filter of the scanner family beneath this model: trims the sensor offset between the sides,
/// cuts the device's wider scan to the driver's width and applies the gamma curve of brightness
/// and contrast.
class CVlmDessaFilter : public CVlmFilter {
public:
    explicit CVlmDessaFilter(CVlmSetting& setting) : CVlmFilter(setting) {}
    bool SpecialFilter(CVlmImageRaster& image, int status, int side) override;
    void ResetPage() override;

protected:
    virtual bool CutOffSet(CVlmImageRaster& image, int status, int from, int to, int side);
    virtual bool CutOutVertical(CVlmImageRaster& image, int status, int from, int to, int side);
    bool InternalGamma(CVlmImageRaster& image, int status, int from, int to, int side) override;
    /// The sensor offset between the sides, in lines of the scanner's window.
    int SensorOffsetLines() const;

    unsigned m_leadingLines = 0;  // lines of the side whose start is trimmed, this page
    unsigned m_otherLines = 0;    // lines of the other side, this page
    std::unique_ptr<CVlmGamma> m_gamma[2];
};

/// The model's colour thresholds for the colour-or-grey detector, from a detection level 1..7.
class CMirvaColorOrGrayThreshold : public CVlmDetectColorOrGrayThresholdBuilder {
public:
    explicit CMirvaColorOrGrayThreshold(int level) : m_level(level) {}
    bool Build(std::uint8_t* table, int size) const override;

private:
    int m_level;
};

/// The model's filter: sensor arrangement, shading, sRGB and tone curves of this scanner.
class CVlmMirvaFilter : public CVlmDessaFilter {
public:
    explicit CVlmMirvaFilter(CVlmSetting& setting) : CVlmDessaFilter(setting) {}
    ~CVlmMirvaFilter() override {
        ReleaseSlant(FRONT);
        ReleaseSlant(BACK);
    }

    bool ArrayCollect(CVlmImageRaster& image) override;
    bool Separate(CVlmImageRaster& image, CVlmImageRaster& back,
                  CVlmSideThread* backThread) override;
    void ResetPage() override;
    void SetPaperSizeResult(int paperWidth, int paperLength, int side) override;
    void SetMarginResult(int left, int right, int top, int bottom, int side) override;
    bool GetAutoSizeResult(int& x, int& y, int& width, int& length, int side) override;
    bool GetDetectSlantResult(VlmPoint& leftTop, VlmPoint& rightTop, VlmPoint& leftBottom,
                              VlmPoint& rightBottom, VlmPoint& slant, int side) override;
    bool SpecialFilter(CVlmImageRaster& image, int status, int side) override;
    /// Black and white lines of a side from calibration (16-bit samples); false when unusable.
    bool SetShadingData(const CVlmImageRaster& black, const CVlmImageRaster& white, int side);
    /// A black line (on the 12-bit scale, as calibration measures it) or, `white`, a gain line
    /// read from a file.
    bool SetShadingFile(const CVlmImageRaster& line, int side, bool white);
    bool HasShading(int side) const { return !m_black[side].empty() && !m_gain[side].empty(); }

protected:
    bool InternalGamma(CVlmImageRaster& image, int status, int from, int to, int side) override;
    bool DetectSize(CVlmImageRaster&, int, int, int, int) override { return true; }
    int GetDetectSizeLevel(int) const override { return 30; }
    void SetColorOrGrayLevels(int side, int level1, int level2) override;
    bool DetectSlandAnd4Points(CVlmImageRaster& image, int status, int side);
    /// Ends the side's slant detection.
    void ReleaseSlant(int side);
    bool ImageExtend12To16(CVlmImageRaster& image);
    /// The gap between the sensor's colour rows: this sensor has none to close.
    bool ColorGap(CVlmImageRaster&) { return true; }
    /// Shades a piece into pixel order at 8 bits per sample. With `srgb` given, each colour line
    /// that comes out pixel-ordered at 8 bits is also converted by it while it is still in cache,
    /// and `converted` tells whether the piece was.
    bool Shading(CVlmImageRaster& image, int side, const ColorMatrix* srgb = nullptr,
                 bool* converted = nullptr);
    /// Whether the side's black and gain lines reach every sample of a line of `info`, so that
    /// the shading writes each byte of its output.
    bool ShadingCovers(int side, const ImageInfo& info) const;
    /// The shading arithmetic, from `source` into `target` (which may be `source` itself for an
    /// 8-bit pixel-ordered image); the target is pixel-ordered with 8 bits per sample, its lines
    /// `targetSync` bytes apart (at most the source's for a shading in place), each converted by
    /// `srgb` when given.
    void ShadingColor(CVlmImageRaster& target, CVlmImageRaster& source, int side,
                      const ColorMatrix* srgb) const;
    void ShadingGray(CVlmImageRaster& target, std::size_t targetSync, CVlmImageRaster& source,
                     int side) const;
    /// One image line of colour shaded (or, without `shade`, only interleaved) into `n` pixels.
    static void ShadeColourLine(const ImageInfo& info, const std::uint8_t* in, std::uint8_t* dst,
                                std::size_t n, std::span<const std::uint16_t> black,
                                std::span<const std::uint16_t> black12, const PlaneGains& gains,
                                bool shade);
    /// A 16-bit image without shading lines, scaled down to 8 bits.
    bool ScaleUnshaded(CVlmImageRaster& image) const;
    std::span<const std::uint16_t> GainPlane(int side, int plane) const;
    bool CutOutVertical(CVlmImageRaster& image, int status, int from, int to, int side) override;
    /// The sRGB matrix of the pieces: the model's, or the one of the CustomSRGB switches; empty
    /// while CancelSRGB is on.
    std::optional<ColorMatrix> SrgbMatrix() const;
    /// Converts a 24-bit pixel-ordered piece to sRGB; `converted` when the shading already did.
    bool SRGBConversion(CVlmImageRaster& image, bool converted = false);
    /// The tone table as text in the temporary folder ("GammaDebug").
    static void WriteToneLog(const ToneTable& table);
    /// Collects every line of a raw piece of `bps` bits into `out` by the streams given.
    bool CollectImage(const CVlmImageRaster& raw, CVlmImageRaster& out, const Streams& streams,
                      int width);

    struct SideState {
        int paperWidth = 0, paperLength = 0;
        int left = 0, right = 0, top = 0, bottom = 0;
        bool toneReady = false;
        std::array<ToneTable, 3> tone{};
        PairToneTable pairs;  // tone[0], two samples at a time
    };
    std::vector<std::uint16_t> m_black[2];    // 8-bit scale for 8-bit sources
    std::vector<std::uint16_t> m_black12[2];  // as calibration gave it, for 16-bit sources
    std::vector<std::uint16_t> m_gain[2];     // in 1/4096, planes one after another for colour
    int m_gainPlanes[2] = {1, 1};
    SideState m_side[2];
    std::unique_ptr<CVlmDetectSlantAndSize> m_Slant[2];
};

/// Used when the driver re-samples: the tone and edge steps wait for the re-sampled window.
class CVlmMirvaFilterForResampling : public CVlmMirvaFilter {
public:
    using CVlmMirvaFilter::CVlmMirvaFilter;

protected:
    bool RunsGrc() const override { return false; }
    bool Edge(CVlmImageRaster&, int, int, int, int) override { return true; }
};

}  // namespace vscan
