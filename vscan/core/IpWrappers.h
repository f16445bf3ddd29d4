#pragma once
// Wrappers of the image-processing library's operations that the page filter runs piece by piece:
// each owns its operation's parameter record and turns the library's calls into calls on rasters.

#include <cstdint>

#include "Imaging.h"

namespace vscan {

/// The image-processing library as a wrapper reaches it: the entries bound through the host, which
/// keeps one reference to the library for all of them.
class CVlmLibrary {
public:
    explicit CVlmLibrary(const ImagingEntries& entries) : m_entries(entries) {}
    /// The library is there when its error query is.
    bool Loaded() const { return m_entries.IpGetLastError != nullptr; }
    const ImagingEntries& Entries() const { return m_entries; }

private:
    ImagingEntries m_entries;
};

/// A wrapper of one operation: ready once the library is there and holds every entry it needs.
class CVlmIpBase {
public:
    virtual ~CVlmIpBase() = default;
    CVlmIpBase(const CVlmIpBase&) = delete;
    CVlmIpBase& operator=(const CVlmIpBase&) = delete;
    bool Init() const { return m_library.Loaded() && Bind(); }

protected:
    explicit CVlmIpBase(const ImagingEntries& entries) : m_library(entries) {}
    /// True when the library offers every entry of the operation.
    virtual bool Bind() const = 0;
    const ImagingEntries& Ip() const { return m_library.Entries(); }

private:
    CVlmLibrary m_library;
};

/// A point of the sheet in measurement units.
struct VlmPoint {
    int x = 0;
    int y = 0;
};

/// The sheet's corners, bounds and slant over the pieces of a page, found by the library and given
/// in measurement units.
class CVlmDetectSlantAndSize : public CVlmIpBase {
public:
    explicit CVlmDetectSlantAndSize(const ImagingEntries& entries) : CVlmIpBase(entries) {}
    ~CVlmDetectSlantAndSize() override { Release(); }
    /// Starts a page of the size that `page` describes (without bytes), from the point (x, y) of
    /// the sheet's path; the page's pieces have these resolutions.
    bool Init(IMGINFO page, int x, int y, int xres, int yres);
    bool Started() const { return m_started; }
    /// The first piece after `Init`, a further one, or the last; an empty piece succeeds. With
    /// `dump`, the piece is written as a picture first.
    bool Piece(CVlmImageRaster& piece, bool last, bool dump);
    /// The page's margins as the device reported them, in pixels.
    struct Margins {
        int left = 0, right = 0, top = 0, bottom = 0;
    };
    /// Upper-left corner and size of the sheet's bounds; the result is run once per page, for the
    /// paper size and the margins that the device reported.
    bool GetAutoSizeResult(int units, int paperWidth, int paperLength, const Margins& margins,
                           int& x, int& y, int& width, int& length);
    /// The four corners and the slant vector.
    bool GetFourPointResult(int units, int paperWidth, int paperLength, VlmPoint& leftTop,
                            VlmPoint& rightTop, VlmPoint& leftBottom, VlmPoint& rightBottom,
                            VlmPoint& slant);
    /// Ends a started detection.
    void Release();

private:
    bool Bind() const override { return Ip().DetectSlantAndSize != nullptr; }
    /// One call of the detection on a piece: false when the library fails it, or when a fault
    /// inside the library stops it, which also ends the detection.
    bool Detect(IMGINFO* image);
    bool RunResult(int paperWidth, int paperLength, const Margins* margins = nullptr);
    SlantSizeParam m_param{};
    bool m_started = false;
    bool m_first = false;
    bool m_result = false;
    int m_xres = 0, m_yres = 0;
};

/// Grey pieces to 1-bit pieces (1 black), by a threshold or by diffusion for halftone.
class CVlmBinalize : public CVlmIpBase {
public:
    explicit CVlmBinalize(const ImagingEntries& entries) : CVlmIpBase(entries) {}
    ~CVlmBinalize() override { Release(); }
    /// The record of a page: halftone or a plain threshold.
    void Set(bool halftone, int threshold);
    /// The piece becomes its 1-bit image; on failure it stays as it was. An empty piece succeeds.
    bool Binalize(CVlmImageRaster& piece);
    /// Ends the page's binarisation.
    void Release();

private:
    bool Bind() const override { return Ip().HasBinalize(); }
    BinalizeParam m_param{};
};

/// Edge emphasis over the pieces of a page. The library holds a line back between calls, which the
/// finishing call delivers.
class CVlmEdge : public CVlmIpBase {
public:
    explicit CVlmEdge(const ImagingEntries& entries) : CVlmIpBase(entries) {}
    ~CVlmEdge() override { Release(); }
    /// Starts a page at this intensity.
    void Begin(int intensity);
    /// The call that the piece status asks for (start, continue, finish, whole) on `image`, whose
    /// lines `info` describes (the side's last piece with data, for an empty finishing piece).
    bool Run(CVlmImageRaster& image, int status, ImageInfo info);
    void Release();

private:
    bool Bind() const override { return Ip().HasEdge(); }
    EdgeParam m_param{};
};

/// Drop-out or emphasis of one custom colour, turning a colour piece into a grey one; made for one
/// piece at a time.
class CVlmFullColorDrop : public CVlmIpBase {
public:
    /// `mode` 1 drops the colour out, 0 emphasises it; `range` is the record's second value.
    CVlmFullColorDrop(const ImagingEntries& entries, std::uint32_t colour, int mode, int range);
    ~CVlmFullColorDrop() override;
    /// Gets the library's handle for the colour and hands it the record.
    bool Start();
    /// The piece becomes its 8-bit grey image.
    bool Filter(CVlmImageRaster& piece);

private:
    bool Bind() const override {
        return Ip().FullColorDropFilterImage && Ip().SetFullColorDropInfo &&
               Ip().CreateFullColorDropHandle && Ip().ReleaseFullColorDropHandle;
    }
    std::uint32_t m_colour;
    FullColorDropParam m_param{};
    bool m_started = false;
};

/// Fills the colour-or-grey test's threshold table, one threshold per brightness.
class CVlmDetectColorOrGrayThresholdBuilder {
public:
    virtual ~CVlmDetectColorOrGrayThresholdBuilder() = default;
    virtual bool Build(std::uint8_t* table, int size) const = 0;
};

/// The colour-or-grey test over the pieces of a page: whether the page holds colour, and on how
/// many lines.
class CVlmDetectColorOrGray : public CVlmIpBase {
public:
    explicit CVlmDetectColorOrGray(const ImagingEntries& entries) : CVlmIpBase(entries) {}
    ~CVlmDetectColorOrGray() override { Release(); }
    /// Thresholds from two detection levels, used unless a table is set.
    void SetLevels(int level1, int level2);
    bool SetThresholdTable(const CVlmDetectColorOrGrayThresholdBuilder& builder);
    /// Starts a page of this size; the levels or table set before stay.
    bool Init(int width, int length, int xResolution, int yResolution);
    bool Started() const { return m_started; }
    /// The call that the piece status asks for; an empty finishing piece only takes the decision.
    bool Run(CVlmImageRaster& image, int status);
    int IsColor() const { return m_param.isColor; }
    int ColorLines() const { return m_param.colorLines; }
    /// Ends a started test.
    void Release();

private:
    bool Bind() const override { return Ip().IsColorImage != nullptr; }
    ColorOrGrayParam m_param{};
    bool m_started = false;
};

}  // namespace vscan
