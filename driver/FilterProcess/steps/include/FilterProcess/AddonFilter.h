#pragma once
// The endorser and imprinter add-on: prints the text, and an optional bitmap, into a page image
// through VlmAddon.dll, placed by the page's orientation. The old interface draws band by band
// through an instance; the new one composes text and bitmap into a whole page at once.

#include "CFilter/Filter.h"

#include "addon/VlmAddon.h"
#include "sdk/Values.h"

#include <cstdint>

namespace vlm::filter {

/// The add-on record that the page's lpAddonInfo points to.
struct AddonParam {
    std::int32_t version;  // 2
    sdk::RATIONAL resolutionX;
    sdk::RATIONAL resolutionY;
    std::int32_t lScannerOffsetX;  // pixels taken off the x positions
    std::int32_t lScannerOffsetY;
    std::int32_t lPaperOffsetX;  // text position on the paper, mm
    std::int32_t lPaperOffsetY;
    std::int32_t lEndorserAddonType;
    std::int32_t lDocumentOrientation;  // 1 portrait; 2, 3, 4 turned by 90, 180, 270
    std::int32_t lEndorserOrientation;
    std::int32_t lEndorserCharacterOrder;
    std::int32_t lFont;
    std::uint8_t bEndorserSmallFont;
    std::int32_t iEndorserFontSize;  // dots
    std::int32_t iEndorserFontResolution;
    char stAddString[100];
    std::uint32_t dwColor;
    CImageInfo* pImage;                // printed too when set
    std::int32_t lPaperBitMapOffsetX;  // mm
    std::int32_t lPaperBitMapOffsetY;
    sdk::RATIONAL clipWidth;  // inches; 0: no clip
    sdk::RATIONAL clipLength;
};
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(AddonParam) == 200);
#endif

constexpr std::int32_t TAG_ORIENTATION_PORT = 1;

/// (mm x dpi x 10 + 127) div 254.
int MillimetresToPixels(int mm, int dpi);

class CFilterAddon : public CFilter {
public:
    /// Loads the library and makes its instance; -4500 when it gives none.
    CFilterAddon();
    ~CFilterAddon() override;
    const char* GetClassName() const override { return "CFilterAddon"; }
    const char* GetLibraryName() const override { return "VlmAddon.dll"; }

    void SetParam(const AddonParam& param);
    /// Binds the whole-page composition (on) or forgets it; 1 when it is there.
    int BindCompose(bool on);
    bool IsNewVersion() const { return m_bNewVersion; }

    /// Copies the source into the destination of the same format and prints into it.
    int Run(CImageInfo* destination, CImageInfo* source) override;
    int Apply(CImageInfo* image);
    int PrintBand(CImageInfo* image);
    int PrintPage(CImageInfo* image);
    int PrintBandWithoutText(CImageInfo* image);
    int Finish();
    int Compose(CImageInfo* image);

    int m_lAngle = 0;
    int m_lExtraX = 0, m_lExtraY = 0;
    int m_lX = 0, m_lY = 0;
    bool m_bMirrorX = false, m_bMirrorY = false;
    int m_lResolutionX = 200, m_lResolutionY = 200;
    AddonParam m_Param{};
    int m_lPrinted = 0;

private:
    void Setup();
    int Print(CImageInfo* image, bool page);

    decltype(&ComposeTextAndBitmap) m_lpfnComposeTextAndBitmap = nullptr;
    bool m_bNewVersion = false;
    IAddonInstance* m_instance = nullptr;
};

}  // namespace vlm::filter
