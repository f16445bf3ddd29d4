/*
 * Puts the endorser text, and with the newer interface also a bitmap, onto a scanned image through
 * VlmAddon.dll. SetParam stores the job, and BindCompose chooses the way that Apply takes. The old
 * way, Print, turns paper millimetres into pixels in Setup, tells the add-on instance the page and
 * text angles, and prints on a band or a whole page, with m_lPrinted carrying the lines already
 * passed. The new way, Compose, describes the covered area, the bitmap and the text in records and
 * hands them over in one call. While the new way is bound, the old printing methods refuse with
 * -1.
 */
#include "FilterProcess/AddonFilter.h"

#include "FilterProcess/FilterTrace.h"

#include "VlmClassLib/Platform.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace vlm::filter {
namespace {

// Windows raster operations: the first replaces the destination, the second ORs the source into
// it. Compose gives the text item the first and the bitmap item the second.
constexpr std::uint32_t kSrcCopy = 0xCC0020, kSrcPaint = 0xEE0086;
constexpr int kComposeNoMemory = 8;  // the add-on's own code for memory that ran out

/// The document orientation, and the old interface's text direction, code 2, 3, 4 for 90, 180
/// and 270 degrees.
constexpr int kOrientationAngles[] = {0, 0, 90, 180, 270};
/// The new interface codes the text direction 1, 2, 3 for 90, 180, 270 degrees.
constexpr int kNewTextAngles[] = {0, 90, 180, 270};

// The fraction is dropped, so 401/2 gives 200; a zero denominator gives 0 instead of a division
// fault.
int Ratio(const sdk::RATIONAL& r) { return r.denominator ? r.numerator / r.denominator : 0; }

/// The angle a code stands for in `angles`; 0 for a code outside [first, size).
template <std::size_t N>
int AngleOfCode(const int (&angles)[N], std::int32_t code, std::int32_t first) {
    // Code 3 gives 180 in the orientation table but 270 in the new text table, so each caller must
    // pass the table of its own interface.
    return code >= first && code < static_cast<std::int32_t>(N) ? angles[code] : 0;
}

}  // namespace

int MillimetresToPixels(int mm, int dpi) {
    // Adding 127, half of 254, rounds a positive length to the nearest pixel: 10 mm at 200 dpi is
    // 20127 / 254 = 79. The product is formed in 64 bits so that it cannot overflow an int.
    return static_cast<int>((static_cast<long long>(mm) * dpi * 10 + 127) / 254);
}

namespace {

/// A position on the paper in mm as pixels of the scanned image, whose origin lies `offset`
/// pixels into the paper.
int OnScan(long long mm, int dpi, std::int32_t offset) {
    return MillimetresToPixels(static_cast<int>(mm), dpi) - offset;
}

/// A length of `dots` at `resolution` dots per inch in mm, rounded up.
long long DotsToMillimetres(long long dots, int resolution) {
    // One millimetre is added to the truncated length so that the area does not fall short of its
    // content: 200 dots at 200 dpi are 25.4 mm and give 26. The resolution must not be 0, which
    // Compose checks beforehand.
    return dots * 254 / 10 / resolution + 1;
}

/// A rectangle on the paper in mm.
struct PaperArea {
    long long left, top, right, bottom;
    void Unite(const PaperArea& other) {
        left = std::min(left, other.left), top = std::min(top, other.top);
        right = std::max(right, other.right), bottom = std::max(bottom, other.bottom);
    }
};

/// What the text of `length` characters and the bitmap cover on the paper; empty for neither.
std::optional<PaperArea> ComposedArea(const AddonParam& p, int length, const CImageInfo* bitmap) {
    std::optional<PaperArea> area;
    const auto unite = [&area](const PaperArea& part) {
        if (area)
            area->Unite(part);
        else
            area = part;
    };
    // The text is measured as a column running down the paper, one character wide. Ten characters
    // of 24 dots at 200 dpi cover 4 mm across and 31 mm down.
    if (length) {
        const int resolution = p.iEndorserFontResolution;
        unite({p.lPaperOffsetX, p.lPaperOffsetY,
               p.lPaperOffsetX + DotsToMillimetres(p.iEndorserFontSize, resolution),
               p.lPaperOffsetY +
                   DotsToMillimetres(static_cast<long long>(length) * p.iEndorserFontSize,
                                     resolution)});
    }
    if (bitmap) {
        unite({p.lPaperBitMapOffsetX, p.lPaperBitMapOffsetY,
               p.lPaperBitMapOffsetX + DotsToMillimetres(bitmap->Width(), bitmap->XResolution()),
               p.lPaperBitMapOffsetY + DotsToMillimetres(bitmap->Height(), bitmap->YResolution())});
    }
    return area;
}

/// The composed area in image pixels, cut to the clip size when one is given.
AddonHeader ComposeHeader(const AddonParam& p, const PaperArea& area, int rx, int ry) {
    AddonHeader header{sizeof(AddonHeader),
                       p.dwColor,
                       kSrcPaint,
                       OnScan(area.left, rx, p.lScannerOffsetX),
                       OnScan(area.top, ry, p.lScannerOffsetY),
                       OnScan(area.right, rx, p.lScannerOffsetX),
                       OnScan(area.bottom, ry, p.lScannerOffsetY)};
    // The clip size counts from the area's own left edge, not from the edge of the image.
    // Multiplying before dividing keeps the fraction: 17/2 at 200 dpi gives 1700 pixels. A zero or
    // negative term means no clipping.
    if (p.clipWidth.numerator > 0 && p.clipWidth.denominator > 0)
        header.right = std::min<std::int32_t>(
            header.right, header.left + p.clipWidth.numerator * rx / p.clipWidth.denominator);
    if (p.clipLength.numerator > 0 && p.clipLength.denominator > 0)
        header.bottom = std::min<std::int32_t>(
            header.bottom, header.top + p.clipLength.numerator * ry / p.clipLength.denominator);
    return header;
}

AddonFont EndorserFont(const AddonParam& p) {
    // Character orders 0 and 1 turn the single characters by 90 and 270 degrees, apart from the
    // direction of the text line; other orders leave them upright.
    const int characterAngle = p.lEndorserCharacterOrder == 0   ? 90
                               : p.lEndorserCharacterOrder == 1 ? 270
                                                                : 0;
    return {sizeof(AddonFont),
            p.iEndorserFontSize,
            p.iEndorserFontSize,
            p.iEndorserFontResolution,
            AngleOfCode(kNewTextAngles, p.lEndorserOrientation, 1),
            characterAngle};
}

/// Tells the old interface how the page and the text are turned; `angle` is in [0, 360).
void TellPageAngle(IAddonInstance& addon, int angle, std::int32_t endorserOrientation) {
    // The text angle is given relative to the page, so a quarter turn of the page is taken off
    // again below. Text code 3 (180) on a page at 90 becomes 180 + 270 = 450, sent as 90.
    int text = AngleOfCode(kOrientationAngles, endorserOrientation, 2);
    if (angle == 0 || angle == 180) addon.SetPageAngle0Or180();
    if (angle == 90 || angle == 270) addon.SetPageAngle90Or270();
    switch (angle) {
    case 0:
        addon.SetPageAngle0();
        break;
    case 90:
        addon.SetPageAngle90();
        text += 270;
        break;
    case 180:
        addon.SetPageAngle180();
        break;
    case 270:
        addon.SetPageAngle270();
        text += 90;
        break;
    default:
        break;
    }
    addon.SetTextAngle(text % 360);
}

/// Tells the old interface the character order, the add-on type and the font size.
void TellTextStyle(IAddonInstance& addon, const AddonParam& p) {
    if (p.lEndorserCharacterOrder == 0) addon.SetCharacterOrder0();
    if (p.lEndorserCharacterOrder == 1) addon.SetCharacterOrder1();
    switch (p.lEndorserAddonType) {
    case 0:
        addon.SelectAddonType0();
        break;
    case 1:
        addon.SelectAddonType1();
        break;
    case 2:
        addon.SelectAddonType2();
        break;
    default:
        break;
    }
    if (p.bEndorserSmallFont)
        addon.SetSmallFont();
    else
        addon.SetNormalFont();
}

}  // namespace

CFilterAddon::CFilterAddon() : CFilter("VlmAddon.dll") {
    auto create = Bind<decltype(&CreateAddonInstance)>("CreateAddonInstance");
    m_instance = create();
    if (!m_instance) QX_FILTER_THROW(kErrNoMemory);
    TraceConstructed();
}

CFilterAddon::~CFilterAddon() {
    // The instance came from the library's entry, so it is given back here, before the base
    // class's destructor runs.
    if (m_instance) m_instance->Release();
    TraceDestroyed();
}

// Starts a job afresh: offsets and position go to 0 and the resolution to 200 until Print takes
// the image's own. The interface chosen by BindCompose is left as it is.
void CFilterAddon::SetParam(const AddonParam& param) {
    m_lAngle = 0;
    m_lExtraX = m_lExtraY = m_lX = m_lY = 0;
    m_lResolutionX = m_lResolutionY = 200;
    m_Param = param;
    m_lAngle += AngleOfCode(kOrientationAngles, param.lDocumentOrientation, 2);
}

int CFilterAddon::BindCompose(bool on) {
    if (!on) {
        m_bNewVersion = false;
        m_lpfnComposeTextAndBitmap = nullptr;
        return 0;
    }
    // The entry is looked up as optional: when it is missing the answer is 0 and Apply stays with
    // the old interface.
    m_lpfnComposeTextAndBitmap =
        Bind<decltype(m_lpfnComposeTextAndBitmap)>("ComposeTextAndBitmap", false);
    DebugAssert(m_lpfnComposeTextAndBitmap != nullptr, "m_lpfnComposeTextAndBitmap != NULL");
    m_bNewVersion = m_lpfnComposeTextAndBitmap != nullptr;
    return m_bNewVersion ? 1 : 0;
}

int CFilterAddon::Run(CImageInfo* destination, CImageInfo* source) {
    // The geometry and the buffer size are checked before the copy, which writes as many bytes as
    // the source buffer holds. The source itself is not printed on.
    if (!destination || !source || destination->Bps() != source->Bps() ||
        destination->Spp() != source->Spp() || destination->Width() != source->Width() ||
        destination->Height() != source->Height() ||
        destination->BufferSize() < source->BufferSize()) {
        DebugAssert(false, "pDst->IsSameFormat(pSrc)");
        return -1;
    }
    std::memcpy(destination->Buffer(), source->Buffer(), source->BufferSize());
    return Apply(destination);
}

int CFilterAddon::Apply(CImageInfo* image) {
    return m_bNewVersion ? Compose(image) : PrintBand(image);
}

// Needs m_Param and the resolutions to be set. On a quarter-turned page x and y change places, and
// the mirror flags make Print measure from the far edge. At 90 degrees, x 100 and y 200 become 200
// and 100, and on an image 1700 wide Print uses x = 1700 - 200 - 1 = 1499.
void CFilterAddon::Setup() {
    int x = MillimetresToPixels(m_Param.lPaperOffsetX, m_lResolutionX) - m_Param.lScannerOffsetX -
            m_lExtraX;
    int y = MillimetresToPixels(m_Param.lPaperOffsetY, m_lResolutionY) - m_Param.lScannerOffsetY -
            m_lExtraY;
    m_bMirrorX = m_bMirrorY = false;
    switch (m_lAngle) {
    case 0:
        break;
    case 90:
        m_bMirrorX = true;
        std::swap(x, y);
        break;
    case 180:
        m_bMirrorX = m_bMirrorY = true;
        break;
    case 270:
        m_bMirrorY = true;
        std::swap(x, y);
        break;
    default:
        x = y = 0;
        break;
    }
    m_lX = x;
    m_lY = y;
    // The double remainder brings a negative angle into [0, 360), as TellPageAngle expects: -90
    // becomes 270.
    TellPageAngle(*m_instance, (m_lAngle % 360 + 360) % 360, m_Param.lEndorserOrientation);
    TellTextStyle(*m_instance, m_Param);
}

int CFilterAddon::Print(CImageInfo* image, bool page) {
    if (m_bNewVersion) {
        DebugAssert(false, "!IsNewVersion()");
        return -1;
    }
    if (!image || m_Param.stAddString[0] == '\0') return 0;
    // The resolution must be taken from the image before Setup, which converts millimetres with
    // it.
    m_lResolutionX = image->XResolution();
    m_lResolutionY = image->YResolution();
    Setup();
    const int x = m_bMirrorX ? image->Width() - m_lX - 1 : m_lX;
    const int y = m_bMirrorY ? image->Height() - m_lY - 1 : m_lY;
    // The extra zero byte ends the text even when it fills the whole of stAddString.
    char text[sizeof m_Param.stAddString + 1] = {};
    std::memcpy(text, m_Param.stAddString, sizeof m_Param.stAddString);
    if (page) m_lPrinted = 0;
    // The position is passed relative to the current band. For y = 300 and bands of 128 lines,
    // successive calls get 300, 172 and 44. A page call starts the count at 0 again.
    const int r = page ? m_instance->PrintOnPage(image->GetInfo(), x, y - m_lPrinted, text)
                       : m_instance->PrintOnBand(image->GetInfo(), x, y - m_lPrinted, text);
    m_lPrinted += image->Height();
    return r;
}

int CFilterAddon::PrintBand(CImageInfo* image) { return Print(image, false); }
int CFilterAddon::PrintPage(CImageInfo* image) { return Print(image, true); }

int CFilterAddon::PrintBandWithoutText(CImageInfo* image) {
    if (m_bNewVersion) {
        DebugAssert(false, "!IsNewVersion()");
        return -1;
    }
    // Uses the position that the last Setup left, or 0, 0 after a new SetParam. A null image gives
    // -1 here, whereas Print answers 0.
    return image ? m_instance->PrintOnBandWithoutText(image->GetInfo(), m_lX, m_lY) : -1;
}

int CFilterAddon::Finish() {
    if (m_bNewVersion) {
        DebugAssert(false, "!IsNewVersion()");
        return -1;
    }
    return m_instance->Finish();
}

// Needs a successful BindCompose(true), which sets the entry called at the end. Positions are
// taken for an upright page: unlike in Setup, nothing is swapped or mirrored. The bitmap in pImage
// is read here and not deleted.
int CFilterAddon::Compose(CImageInfo* image) {
    if (!image) return -1;
    if (image->Bps() == 1) {
        image->SetInvert(1);
    } else {
        image->SetNormal(1);
    }
    const bool portrait = m_Param.lDocumentOrientation == TAG_ORIENTATION_PORT;
    DebugAssert(portrait, "m_Param.lDocumentOrientation == TAG_ORIENTATION_PORT");
    const AddonParam& p = m_Param;
    const int rx = Ratio(p.resolutionX), ry = Ratio(p.resolutionY);
    char text[sizeof p.stAddString + 1] = {};
    std::memcpy(text, p.stAddString, sizeof p.stAddString);
    const int length = static_cast<int>(std::strlen(text));
    CImageInfo* bitmap = p.pImage;
    // A size in millimetres needs a resolution to be measured by.
    if ((length && p.iEndorserFontResolution <= 0) ||
        (bitmap && (bitmap->XResolution() <= 0 || bitmap->YResolution() <= 0)))
        return -1;
    const std::optional<PaperArea> area = ComposedArea(p, length, bitmap);
    // With neither text nor bitmap there is nothing to compose, which counts as success.
    if (!area) return 0;
    AddonHeader header = ComposeHeader(p, *area, rx, ry);

    std::vector<AddonItem> items;
    try {
        // Room for both possible items is taken at once, so the later additions need no memory and
        // a shortage is answered with the add-on's code instead of an exception.
        items.reserve(2);
    } catch (const std::bad_alloc&) {
        return kComposeNoMemory;
    }
    // This record, like the font and text records below, is declared outside its condition because
    // the items keep pointers to it until the add-on has been called.
    AddonBitmap bitmapRecord{};
    if (bitmap) {
        bitmapRecord = {sizeof(AddonBitmap), bitmap->GetInfo(),
                        OnScan(p.lPaperBitMapOffsetX, rx, p.lScannerOffsetX),
                        OnScan(p.lPaperBitMapOffsetY, ry, p.lScannerOffsetY)};
        items.push_back({sizeof(AddonItem), addon::kItemBitmap, &bitmapRecord, kSrcPaint});
    }
    AddonFont font{};
    AddonText textRecord{};
    if (length) {
        font = EndorserFont(p);
        textRecord = {sizeof(AddonText), text, OnScan(p.lPaperOffsetX, rx, p.lScannerOffsetX),
                      OnScan(p.lPaperOffsetY, ry, p.lScannerOffsetY), &font};
        items.push_back({sizeof(AddonItem), addon::kItemText, &textRecord, kSrcCopy});
    }
    const AddonComposeBlock block{sizeof(AddonComposeBlock),
                                  0,
                                  image->GetInfo(),
                                  &header,
                                  static_cast<std::int32_t>(items.size()),
                                  items.data()};
    return m_lpfnComposeTextAndBitmap(&block);
}

}  // namespace vlm::filter
