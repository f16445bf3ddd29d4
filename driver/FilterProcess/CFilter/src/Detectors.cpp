#include "CFilter/Detectors.h"

#include "VlmClassLib/DriverLog.h"
#include "VlmClassLib/Platform.h"

#include <algorithm>

namespace vlm {
namespace {

constexpr std::int16_t kBlankLimit = 30000;

template <typename Record>
Record Sized() {
    Record record{};
    record.size = sizeof(Record);
    return record;
}

constexpr int kHoleParameterOffset = 72;  // the hole detector's own word in its request
constexpr std::int32_t kHoleResolution = 100;

// The presets of the detectors over the base defaults: a bitonal page at `resolution`, no dither.
DefaultParamBlock* Preset(DefaultParamBlock* block, std::int32_t resolution) {
    block->At(kRequestBitsPerSample) = 1;
    block->At(kRequestSamplesPerPixel) = 1;
    block->At(kRequestXResolution) = resolution;
    block->At(kRequestYResolution) = resolution;
    block->At(kRequestDither) = 0;
    return block;
}

}  // namespace

CIpLibrary::CIpLibrary() { Load(nullptr); }

CIsBlankPage::CIsBlankPage(int level, int value, int polarity) : m_record(Sized<BlankPageParam>()) {
    m_isBlank = Bind<decltype(m_isBlank)>("IsBlankPageEx2");
    m_record.darkLevel = value;
    m_record.level = static_cast<std::int16_t>(level);
    m_record.limit = kBlankLimit;
    m_record.polarity = polarity;
}

DefaultParamBlock* CIsBlankPage::DefaultParams() {
    return Preset(CFilterParamClient::DefaultParams(), 100);
}

int CIsBlankPage::IsBlank(IMGINFO* image) {
    const CImageInfo wrapped(image);
    // Deeper pages have the other sense: 0 is dark.
    if (wrapped.Bps() > 1) m_record.polarity = m_record.polarity == 0 ? 1 : 0;
    return m_isBlank(image, &m_record);
}

CDetectWidth::CDetectWidth(bool useWidth) : m_record(Sized<DetectWidthParam>()) {
    auto width = Bind<decltype(m_detect)>("DetectWidth");
    auto frame = Bind<decltype(m_detect)>("DetectWaku");
    m_detect = useWidth ? width : frame;
}

DefaultParamBlock* CDetectWidth::DefaultParams() {
    return Preset(CFilterParamClient::DefaultParams(), 100);
}

void CDetectWidth::SetMargins(int a, int b) {
    m_record.marginX = a;
    m_record.marginY = b;
}

std::int32_t* CDetectWidth::Detect(IMGINFO* image) {
    std::int32_t* found = m_detect(image, &m_record);
    m_result = found ? ImageRect{found[0], found[1], found[2], found[3]} : ImageRect{};
    if (m_result.width == 0) {
        m_result.x = m_default.x;
        m_result.width = m_default.width;
    }
    if (m_result.height == 0) {
        m_result.y = m_default.y;
        m_result.height = m_default.height;
    }
    return found;
}

void CDetectWidth::Inflate(int dx, int dy) {
    m_result.x -= dx;
    m_result.y -= dy;
    m_result.width += 2 * dx;
    m_result.height += 2 * dy;
}

void CDetectWidth::ClipTo(const ImageRect& bounds) {
    if (m_result.x < bounds.x) {
        m_result.width -= bounds.x - m_result.x;
        m_result.x = bounds.x;
    }
    if (m_result.y < bounds.y) {
        m_result.height -= bounds.y - m_result.y;
        m_result.y = bounds.y;
    }
    m_result.width = std::min(m_result.width, bounds.x + bounds.width - m_result.x);
    m_result.height = std::min(m_result.height, bounds.y + bounds.height - m_result.y);
}

CDetectOutline::CDetectOutline() : m_record(Sized<OutlineParam>()) {
    m_detect = Bind<decltype(m_detect)>("DetectOutline");
    m_mask = Bind<decltype(m_mask)>("ImageMask");
    m_release = Bind<decltype(m_release)>("ReleaseOutline");
}

CDetectOutline::~CDetectOutline() {
    if (m_release) m_release(&m_record);
}

void CDetectOutline::SetMargins(int a, int b) {
    m_record.marginX = a;
    m_record.marginY = b;
}

bool CDetectOutline::Detect(IMGINFO* image) { return m_detect(image, &m_record) == 0; }
bool CDetectOutline::Mask(IMGINFO* image) { return m_mask(image, &m_record) == 0; }

CRecognizeDirection::CRecognizeDirection() {
    Load(nullptr);
    m_recognize = Bind<decltype(m_recognize)>("OcrRecognizeDirection");
}

DefaultParamBlock* CRecognizeDirection::DefaultParams() {
    return Preset(CFilterParamClient::DefaultParams(), 300);
}

int CRecognizeDirection::Recognize(const IMGINFO* image, std::int32_t* direction) {
    DebugAssert(image && image->lBps == 1 && image->lSpp == 1,
                "lpImg->lBps == 1 && lpImg->lSpp == 1");
    if (!image || !direction) return txo::kBadImage;
    const DirectionImage record{image->lpBuffer, static_cast<std::int32_t>(image->lSync),
                                static_cast<std::int32_t>(image->lWidth),
                                static_cast<std::int32_t>(image->lHeight),
                                static_cast<std::int32_t>(image->lXResolution)};
    *direction = 0;
    return m_recognize(&record, direction);
}

CDeleteHole::CDeleteHole() : CFilter("BmpOps.dll") { BindEntries(); }

CDeleteHole::CDeleteHole(int xResolution, int yResolution)
    : CFilter("BmpOps.dll"), m_xResolution(xResolution), m_yResolution(yResolution) {
    BindEntries();
}

void CDeleteHole::BindEntries() {
    TraceConstructed();
    m_hole1 = Bind<decltype(m_hole1)>("ImgDeleteHole1");
    m_hole2 = Bind<decltype(m_hole2)>("ImgDeleteHole2");
}

DefaultParamBlock* CDeleteHole::DefaultParams() {
    DefaultParamBlock* block = Preset(CFilterParamClient::DefaultParams(), kHoleResolution);
    block->At(kHoleParameterOffset) = m_parameter;
    return block;
}

// The library works on 1-bit pages in the inverted sense and on deeper ones in the normal sense.
BmpImage CDeleteHole::Describe(CImageInfo& image) const {
    if (image.Bps() == 1) {
        image.SetInvert(1);
    } else {
        image.SetNormal(1);
    }
    int resolution = std::max(image.XResolution(), image.YResolution());
    if (resolution == 0) resolution = std::max(m_xResolution, m_yResolution);
    return BmpImage{image.Buffer(),
                    image.Width(),
                    image.Height(),
                    image.LineBytes(),
                    image.LineBytes() * image.Height(),
                    resolution,
                    image.BitsPerPixel(),
                    image.RGBOrder() == static_cast<int>(LINE_ORDER) ? 1 : 0};
}

int CDeleteHole::DeleteHole2(CImageInfo* destination, CImageInfo* reference) {
    const bool bitonal = reference && reference->Bps() == 1 && reference->Spp() == 1;
    DebugAssert(bitonal, "lpRef->Bps() == 1 && lpRef->Spp() == 1");
    if (!bitonal || !destination) return -1;
    const BmpImage ref = Describe(*reference);
    BmpImage target = Describe(*destination);
    HoleOptions2 options{};
    options.size = sizeof options;
    const int result = m_hole2(&target, nullptr, &ref, &options);
    if (result < 0) {
        DriverLogF("m_lpfnImgDeleteHole2 return 0x%x", static_cast<unsigned>(result));
        DebugAssert(false, "m_lpfnImgDeleteHole2() failed.");
        return -1;
    }
    return 0;
}

int CDeleteHole::DeleteHole2Diffusion(CImageInfo* image, CImageInfo* second,
                                      CImageInfo* reference) {
    const bool bitonal = reference && reference->Bps() == 1 && reference->Spp() == 1;
    DebugAssert(bitonal, "lpRef->Bps() == 1 && lpRef->Spp() == 1");
    if (!bitonal || !image || !second) return -1;
    const BmpImage ref = Describe(*reference);
    BmpImage first = Describe(*image);
    BmpImage other = Describe(*second);
    first.width = other.width = std::min(first.width, other.width);
    first.height = other.height = std::min(first.height, other.height);
    HoleOptions2 options{};
    options.size = sizeof options;
    options.alsoSecond = 1;
    options.second = &other;
    const int result = m_hole2(&first, nullptr, &ref, &options);
    if (result < 0) {
        DriverLogF("m_lpfnImgDeleteHole2 return 0x%x", static_cast<unsigned>(result));
        DebugAssert(false, "m_lpfnImgDeleteHole2() failed.");
        return -1;
    }
    return 0;
}

int CDeleteHole::DeleteHole1With(CImageInfo* image, std::int32_t whiteFill) {
    if (!image) return -1;
    BmpImage target = Describe(*image);
    const HoleOptions1 options{sizeof(HoleOptions1), 128, whiteFill};
    if (m_hole1(&target, nullptr, &options) < 0) {
        DebugAssert(false, "ImgDeleteHole1() failed.");
        return -1;
    }
    return 0;
}

int CDeleteHole::DeleteHole1(CImageInfo* image) { return DeleteHole1With(image, 0); }
int CDeleteHole::DeleteHole1Alt(CImageInfo* image) { return DeleteHole1With(image, 1); }

}  // namespace vlm
