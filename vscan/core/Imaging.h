#pragma once
// The entries of the image-processing library (vlmip.dll) that the page filter calls, bound by name
// through the host: the Windows shell loads the library, tests register the entries they link.

#include <vector>

#include "Host.h"
#include "Raster.h"
#include "vlmip/vlmip.h"

namespace vscan {

struct ImagingEntries {
    decltype(&::EdgeFuncStartEx) EdgeFuncStartEx = nullptr;
    decltype(&::EdgeFuncContEx) EdgeFuncContEx = nullptr;
    decltype(&::EdgeFuncFinishEx) EdgeFuncFinishEx = nullptr;
    decltype(&::EdgeFuncEx) EdgeFuncEx = nullptr;
    decltype(&::CreateEdgeFuncHandle) CreateEdgeFuncHandle = nullptr;
    decltype(&::ReleaseEdgeFuncHandle) ReleaseEdgeFuncHandle = nullptr;
    decltype(&::BinalizeRectEx) BinalizeRectEx = nullptr;
    decltype(&::CreateBinalizeHandle) CreateBinalizeHandle = nullptr;
    decltype(&::ReleaseBinalizeHandle) ReleaseBinalizeHandle = nullptr;
    decltype(&::DetectSlantAndSize) DetectSlantAndSize = nullptr;
    decltype(&::IsColorImage) IsColorImage = nullptr;
    decltype(&::FullColorDropFilterImage) FullColorDropFilterImage = nullptr;
    decltype(&::SetFullColorDropInfo) SetFullColorDropInfo = nullptr;
    decltype(&::CreateFullColorDropHandle) CreateFullColorDropHandle = nullptr;
    decltype(&::ReleaseFullColorDropHandle) ReleaseFullColorDropHandle = nullptr;
    decltype(&::IpGetLastError) IpGetLastError = nullptr;
    decltype(&::ReduceMoire) ReduceMoire = nullptr;
    decltype(&::MaskFilterH) MaskFilterH = nullptr;
    decltype(&::MaskFilterV) MaskFilterV = nullptr;
    decltype(&::ResolutionConvertH) ResolutionConvertH = nullptr;
    decltype(&::ResolutionConvertV) ResolutionConvertV = nullptr;
    decltype(&::EraseBackPage) EraseBackPage = nullptr;
    decltype(&::DetectWidth) DetectWidth = nullptr;
    decltype(&::GetGammaData) GetGammaData = nullptr;
    decltype(&::GammaFuncEx) GammaFuncEx = nullptr;

    /// Binds every entry; an entry the library lacks stays null.
    static ImagingEntries Bind();
    bool HasEdge() const {
        return EdgeFuncStartEx && EdgeFuncContEx && EdgeFuncFinishEx && EdgeFuncEx &&
               CreateEdgeFuncHandle && ReleaseEdgeFuncHandle;
    }
    bool HasBinalize() const {
        return BinalizeRectEx && CreateBinalizeHandle && ReleaseBinalizeHandle;
    }
    bool HasReduceMoire() const {
        return IpGetLastError && ReduceMoire && MaskFilterH && MaskFilterV && ResolutionConvertH &&
               ResolutionConvertV;
    }
};

/// Moire reduction with its resolution change, piece by piece: a low-pass that the library runs
/// while it converts 300 or 600 dpi scans to the driver's resolution.
class CVlmReduceMoire {
public:
    explicit CVlmReduceMoire(const ImagingEntries& entries) : m_imaging(entries) {}
    ~CVlmReduceMoire();
    CVlmReduceMoire(const CVlmReduceMoire&) = delete;
    CVlmReduceMoire& operator=(const CVlmReduceMoire&) = delete;

    bool Init(int outWidth, int outLength, int outXRes, int outYRes, int inWidth, int inLength,
              int inXRes, int inYRes);
    bool First(CVlmImageRaster& piece) { return Piece(piece, vlmip::kModeFirst); }
    bool Next(CVlmImageRaster& piece) {
        return Piece(piece, m_firstDone ? vlmip::kModeNext : vlmip::kModeFirst);
    }
    bool Last(CVlmImageRaster& piece);
    bool Whole(CVlmImageRaster& piece);

private:
    /// One library call into a new image of `lines` input lines' worth of output.
    bool Run(CVlmImageRaster& piece, int mode, int lines);
    bool Piece(CVlmImageRaster& piece, int mode);

    ImagingEntries m_imaging;
    ReduceMoireParam m_param{};
    bool m_initialised = false;  // false: equal resolutions, every piece passes unchanged
    bool m_firstDone = false;
    int m_bps = 0, m_spp = 0;
};

/// A tone curve of brightness and contrast, built by the library from the identity table and
/// applied to 8-bit pieces.
class CVlmGamma {
public:
    explicit CVlmGamma(const ImagingEntries& entries) : m_imaging(entries) {}
    bool Init();
    bool Ready() const { return m_ready; }
    /// One table for 8 bits per pixel, three (red, green, blue) for 24; other depths fail.
    bool Build(int bitsPerPixel, int contrast, int mode, int brightness);
    void Apply(CVlmImageRaster& piece);
    /// Forgets the table, so that the next page builds its own.
    void Reset();

private:
    ImagingEntries m_imaging;
    GammaParam m_param{sizeof(GammaParam), nullptr, nullptr, nullptr};
    std::vector<std::uint8_t> m_table;
    bool m_ready = false;
};

/// The document's extent over the pieces of a page, from the library's width detection in each.
class CVlmDetectSize {
public:
    explicit CVlmDetectSize(const ImagingEntries& entries) : m_imaging(entries) {}
    bool Init() const { return m_imaging.IpGetLastError && m_imaging.DetectWidth; }
    void Initialize();
    bool Measure(const CVlmImageRaster& piece, int level);
    /// Left, top, width and length in 1/`units` inch.
    void GetAutoSizeResult(int units, int& x, int& y, int& width, int& length) const;

private:
    ImagingEntries m_imaging;
    std::uint32_t m_left = 0xFFFFFFFF, m_rightMargin = 0xFFFFFFFF;
    std::uint32_t m_top = 0, m_widest = 0, m_length = 0, m_pending = 0;
    int m_xres = 0, m_yres = 0;
    bool m_found = false;  // a piece held part of the document
};

/// Whitens what shows through from the back of the sheet, on 24-bit colour pieces.
class CVlmEraseBackPage {
public:
    explicit CVlmEraseBackPage(const ImagingEntries& entries) : m_imaging(entries) {}
    bool Init(int level);
    bool Erase(CVlmImageRaster& piece);

private:
    ImagingEntries m_imaging;
    EraseBackPageParam m_param{sizeof(EraseBackPageParam), 4, 30};
};

/// The library's description of a raster (a one-block image, or an empty one).
IMGINFO DescribeImage(CVlmImageRaster& image);

}  // namespace vscan
