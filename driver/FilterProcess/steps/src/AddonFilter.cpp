#include "FilterProcess/AddonFilter.h"

#include "FilterProcess/FilterTrace.h"

#include "VlmClassLib/Platform.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vlm::filter {
namespace {

constexpr std::uint32_t kSrcCopy = 0xCC0020, kSrcPaint = 0xEE0086;

int Ratio(const sdk::RATIONAL& r) { return r.denominator ? r.numerator / r.denominator : 0; }

}  // namespace

int MillimetresToPixels(int mm, int dpi) {
    return static_cast<int>((static_cast<long long>(mm) * dpi * 10 + 127) / 254);
}

CFilterAddon::CFilterAddon() : CFilter("VlmAddon.dll") {
    auto create = Bind<decltype(&CreateAddonInstance)>("CreateAddonInstance");
    m_instance = create();
    if (!m_instance) QX_FILTER_THROW(kErrNoMemory);
    TraceConstructed();
}

CFilterAddon::~CFilterAddon() {
    if (m_instance) m_instance->Release();
    TraceDestroyed();
}

void CFilterAddon::SetParam(const AddonParam& param) {
    m_lAngle = 0;
    m_lExtraX = m_lExtraY = m_lX = m_lY = 0;
    m_lResolutionX = m_lResolutionY = 200;
    m_Param = param;
    const int turns[] = {0, 0, 90, 180, 270};
    if (param.lDocumentOrientation >= 2 && param.lDocumentOrientation <= 4)
        m_lAngle += turns[param.lDocumentOrientation];
}

int CFilterAddon::BindCompose(bool on) {
    if (!on) {
        m_bNewVersion = false;
        m_lpfnComposeTextAndBitmap = nullptr;
        return 0;
    }
    m_lpfnComposeTextAndBitmap =
        Bind<decltype(m_lpfnComposeTextAndBitmap)>("ComposeTextAndBitmap", false);
    DebugAssert(m_lpfnComposeTextAndBitmap != nullptr, "m_lpfnComposeTextAndBitmap != NULL");
    m_bNewVersion = m_lpfnComposeTextAndBitmap != nullptr;
    return m_bNewVersion ? 1 : 0;
}

int CFilterAddon::Run(CImageInfo* destination, CImageInfo* source) {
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
    const int angle = (m_lAngle % 360 + 360) % 360;
    // The old interface codes the text direction 2, 3, 4 for 90, 180, 270 degrees.
    const int codes[] = {0, 0, 90, 180, 270};
    int t = m_Param.lEndorserOrientation >= 2 && m_Param.lEndorserOrientation <= 4
                ? codes[m_Param.lEndorserOrientation]
                : 0;
    if (angle == 0 || angle == 180) m_instance->SetPageAngle0Or180();
    if (angle == 90 || angle == 270) m_instance->SetPageAngle90Or270();
    switch (angle) {
    case 0:
        m_instance->SetPageAngle0();
        break;
    case 90:
        m_instance->SetPageAngle90();
        t += 270;
        break;
    case 180:
        m_instance->SetPageAngle180();
        break;
    case 270:
        m_instance->SetPageAngle270();
        t += 90;
        break;
    default:
        break;
    }
    m_instance->SetTextAngle(t % 360);
    if (m_Param.lEndorserCharacterOrder == 0) m_instance->SetCharacterOrder0();
    if (m_Param.lEndorserCharacterOrder == 1) m_instance->SetCharacterOrder1();
    switch (m_Param.lEndorserAddonType) {
    case 0:
        m_instance->SelectAddonType0();
        break;
    case 1:
        m_instance->SelectAddonType1();
        break;
    case 2:
        m_instance->SelectAddonType2();
        break;
    default:
        break;
    }
    if (m_Param.bEndorserSmallFont) {
        m_instance->SetSmallFont();
    } else {
        m_instance->SetNormalFont();
    }
}

int CFilterAddon::Print(CImageInfo* image, bool page) {
    if (m_bNewVersion) {
        DebugAssert(false, "!IsNewVersion()");
        return -1;
    }
    if (!image || m_Param.stAddString[0] == '\0') return 0;
    m_lResolutionX = image->XResolution();
    m_lResolutionY = image->YResolution();
    Setup();
    const int x = m_bMirrorX ? image->Width() - m_lX - 1 : m_lX;
    const int y = m_bMirrorY ? image->Height() - m_lY - 1 : m_lY;
    char text[sizeof m_Param.stAddString + 1] = {};
    std::memcpy(text, m_Param.stAddString, sizeof m_Param.stAddString);
    if (page) m_lPrinted = 0;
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
    return image ? m_instance->PrintOnBandWithoutText(image->GetInfo(), m_lX, m_lY) : -1;
}

int CFilterAddon::Finish() {
    if (m_bNewVersion) {
        DebugAssert(false, "!IsNewVersion()");
        return -1;
    }
    return m_instance->Finish();
}

int CFilterAddon::Compose(CImageInfo* image) {
    if (!image) return -1;
    if (image->Bps() == 1) {
        image->SetInvert(1);
    } else {
        image->SetNormal(1);
    }
    const bool portrait = m_Param.lDocumentOrientation == TAG_ORIENTATION_PORT;
    DebugAssert(portrait, "m_Param.lDocumentOrientation == TAG_ORIENTATION_PORT");
    const int rx = Ratio(m_Param.resolutionX), ry = Ratio(m_Param.resolutionY);
    char text[sizeof m_Param.stAddString + 1] = {};
    std::memcpy(text, m_Param.stAddString, sizeof m_Param.stAddString);
    const int length = static_cast<int>(std::strlen(text));
    CImageInfo* bitmap = m_Param.pImage;
    // A size in millimetres needs a resolution to be measured by.
    if ((length && m_Param.iEndorserFontResolution <= 0) ||
        (bitmap && (bitmap->XResolution() <= 0 || bitmap->YResolution() <= 0)))
        return -1;
    bool any = false;
    long long left = 0, top = 0, right = 0, bottom = 0;
    const auto unite = [&](long long l, long long t, long long r, long long b) {
        if (!any) left = l, top = t, right = r, bottom = b;
        left = std::min(left, l), top = std::min(top, t), right = std::max(right, r),
        bottom = std::max(bottom, b);
        any = true;
    };
    if (length) {
        const long long c = static_cast<long long>(m_Param.iEndorserFontSize) * 254 / 10 /
                                m_Param.iEndorserFontResolution +
                            1;
        const long long h = static_cast<long long>(length) * m_Param.iEndorserFontSize * 254 / 10 /
                                m_Param.iEndorserFontResolution +
                            1;
        unite(m_Param.lPaperOffsetX, m_Param.lPaperOffsetY, m_Param.lPaperOffsetX + c,
              m_Param.lPaperOffsetY + h);
    }
    if (bitmap) {
        unite(m_Param.lPaperBitMapOffsetX, m_Param.lPaperBitMapOffsetY,
              m_Param.lPaperBitMapOffsetX +
                  static_cast<long long>(bitmap->Width()) * 254 / 10 / bitmap->XResolution() + 1,
              m_Param.lPaperBitMapOffsetY +
                  static_cast<long long>(bitmap->Height()) * 254 / 10 / bitmap->YResolution() + 1);
    }
    if (!any) return 0;
    AddonHeader header{sizeof(AddonHeader),
                       m_Param.dwColor,
                       kSrcPaint,
                       MillimetresToPixels(static_cast<int>(left), rx) - m_Param.lScannerOffsetX,
                       MillimetresToPixels(static_cast<int>(top), ry) - m_Param.lScannerOffsetY,
                       MillimetresToPixels(static_cast<int>(right), rx) - m_Param.lScannerOffsetX,
                       MillimetresToPixels(static_cast<int>(bottom), ry) - m_Param.lScannerOffsetY};
    if (m_Param.clipWidth.numerator > 0 && m_Param.clipWidth.denominator > 0)
        header.right =
            std::min<std::int32_t>(header.right, header.left + m_Param.clipWidth.numerator * rx /
                                                                   m_Param.clipWidth.denominator);
    if (m_Param.clipLength.numerator > 0 && m_Param.clipLength.denominator > 0)
        header.bottom =
            std::min<std::int32_t>(header.bottom, header.top + m_Param.clipLength.numerator * ry /
                                                                   m_Param.clipLength.denominator);

    std::vector<AddonItem> items;
    AddonBitmap bitmapRecord{};
    AddonFont font{};
    AddonText textRecord{};
    try {
        items.reserve(2);
    } catch (const std::bad_alloc&) {
        return 8;
    }
    if (bitmap) {
        bitmapRecord = {
            sizeof(AddonBitmap), bitmap->GetInfo(),
            MillimetresToPixels(m_Param.lPaperBitMapOffsetX, rx) - m_Param.lScannerOffsetX,
            MillimetresToPixels(m_Param.lPaperBitMapOffsetY, ry) - m_Param.lScannerOffsetY};
        items.push_back({sizeof(AddonItem), addon::kItemBitmap, &bitmapRecord, kSrcPaint});
    }
    if (length) {
        // The new interface codes the text direction 1, 2, 3 for 90, 180, 270 degrees.
        const int angles[] = {0, 90, 180, 270};
        const int o = m_Param.lEndorserOrientation;
        font = {sizeof(AddonFont),
                m_Param.iEndorserFontSize,
                m_Param.iEndorserFontSize,
                m_Param.iEndorserFontResolution,
                o >= 1 && o <= 3 ? angles[o] : 0,
                m_Param.lEndorserCharacterOrder == 0   ? 90
                : m_Param.lEndorserCharacterOrder == 1 ? 270
                                                       : 0};
        textRecord = {sizeof(AddonText), text,
                      MillimetresToPixels(m_Param.lPaperOffsetX, rx) - m_Param.lScannerOffsetX,
                      MillimetresToPixels(m_Param.lPaperOffsetY, ry) - m_Param.lScannerOffsetY,
                      &font};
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
