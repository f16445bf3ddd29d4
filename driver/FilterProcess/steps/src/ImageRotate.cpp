#include "FilterProcess/ImageRotate.h"

#include "FilterProcess/FilterProcess.h"
#include "FilterProcess/FilterTrace.h"

#include "VlmClassLib/DriverLog.h"
#include "VlmClassLib/ImageRecord.h"
#include "common/SharedFiles.h"

#include <algorithm>
#include <cstring>

namespace vlm::filter {
namespace {

constexpr int kErrLibrary = -4505;

std::int32_t Scaled(std::int32_t c, int resolution, int coordinateDpi) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(c) * resolution / coordinateDpi);
}

constexpr int kSmallestPaperSide = 64;  // pixels; a smaller paper is a failed measurement

// The destinations below are not filled: the rotation fills them with the background first.

/// An image of the paper's size in the source's form, pixel-ordered; empty when memory is short.
std::unique_ptr<CImageInfo> PaperSizedImage(const CImageInfo& source,
                                            const PageTurnPaperSize& paper) {
    const int bits = source.Bps() * source.Spp();
    const int sync = (paper.cx * bits + 31) / 32 * 4;
    std::unique_ptr<CImageInfo> image;
    try {
        image = std::make_unique<CImageInfo>(paper.cx, sync, paper.cy, source.Bps(), source.Spp(),
                                             static_cast<int>(PIXEL_ORDER), NewBuffer::Unfilled);
    } catch (...) {
    }
    const bool made = image && image->Buffer();
    DriverLogF(
        "CImageRotate pDstTemp.CreateImage paperSize.cx = %d paperSize.cy = %d "
        "pImgTemp->Bps() = %d pImgTemp->Spp() = %d %s",
        paper.cx, paper.cy, source.Bps(), source.Spp(), made ? "succeeded" : "failed");
    if (!made) return nullptr;
    image->SetResolution(source.XResolution(), source.YResolution());
    return image;
}

/// An image of the source's size and form, pixel-ordered; empty when memory is short.
std::unique_ptr<CImageInfo> SameSizedImage(const CImageInfo& source) {
    std::unique_ptr<CImageInfo> image(source.CreateSameFormat(NewBuffer::Unfilled));
    if (!image || !image->Buffer()) return nullptr;
    image->SetRGBOrder(static_cast<int>(PIXEL_ORDER));
    return image;
}

/// The images' buffers and sizes in the library's record; the output is at most the paper.
void DescribeImages(PageTurnRecord& record, const CImageInfo& source, const CImageInfo& destination,
                    const PageTurnPaperSize& paper, bool paperSized) {
    record.bitsPerPixel = source.Bps() * source.Spp();
    record.srcBuffer = source.Buffer();
    record.srcLineBytes = source.LineBytes();
    record.srcHeight = source.Height();
    record.dstBuffer = destination.Buffer();
    record.dstLineBytes = destination.LineBytes();
    record.dstHeight = destination.Height();
    record.outWidth = paperSized ? paper.cx : std::min(destination.Width(), paper.cx);
    record.outHeight = paperSized ? paper.cy : std::min(destination.Height(), paper.cy);
    record.srcWidth = source.Width();
    record.dstWidth = destination.Width();
}

}  // namespace

CImageRotate::CImageRotate() {
    m_record.size = sizeof(PageTurnRecord);
    Load();
}

CImageRotate::~CImageRotate() {
    if (m_hModule) ::FreeLibrary(m_hModule);
}

void CImageRotate::Load() {
    if (!m_hModule) {
        m_hModule = LoadSharedLibrary("PageTurn.dll", nullptr, 0);
        if (!m_hModule) QX_FILTER_THROW(kErrLibrary);
    }
    const auto bind = [this](const char* name) {
        FARPROC proc = ::GetProcAddress(m_hModule, name);
        if (!proc) QX_FILTER_THROW(kErrLibrary);
        return reinterpret_cast<void*>(proc);
    };
    fnPageTurn2 = reinterpret_cast<decltype(fnPageTurn2)>(bind("fnPageTurn2"));
    fnPageTurn3 = reinterpret_cast<decltype(fnPageTurn3)>(bind("fnPageTurn3"));
    fnGetPaperSize = reinterpret_cast<decltype(fnGetPaperSize)>(bind("fnGetPaperSize"));
}

bool CImageRotate::SetInfo(const DeskewInfo& info, int resolution, int spread) {
    const int dpi = info.coordinateDpi > 0 ? info.coordinateDpi : 1;
    m_record.slantVectorX = info.slantVector.x;
    m_record.slantVectorY = info.slantVector.y;
    m_record.leftTopX = Scaled(info.leftTop.x, resolution, dpi);
    m_record.leftTopY = Scaled(info.leftTop.y, resolution, dpi);
    m_record.leftBottomX = Scaled(info.leftBottom.x, resolution, dpi);
    m_record.leftBottomY = Scaled(info.leftBottom.y, resolution, dpi);
    m_record.rightTopX = Scaled(info.rightTop.x, resolution, dpi);
    m_record.rightTopY = Scaled(info.rightTop.y, resolution, dpi);
    m_record.rightBottomX = Scaled(info.rightBottom.x, resolution, dpi);
    m_record.rightBottomY = Scaled(info.rightBottom.y, resolution, dpi);
    std::int32_t precise = 0;
    std::memcpy(&precise, &info.isPrecise, sizeof precise);
    m_record.precise = precise;
    m_spread = spread;
    return true;
}

int CImageRotate::IpFunc(CImageInfo*& image, CImageInfo*& result) {
    return Rotate(image, result, false);
}

int CImageRotate::IpFuncEx(CImageInfo*& image, CImageInfo*& result) {
    DriverLogLine("imgRot.IpFuncEx start");
    return Rotate(image, result, true);
}

int CImageRotate::Rotate(CImageInfo*& image, CImageInfo*& result, bool paperSized) {
    PageTurnRecord record = m_record;
    record.size = sizeof(PageTurnRecord);
    PageTurnPaperSize paper{0, 0};
    fnGetPaperSize(&record, &paper);
    if (std::min(paper.cx, paper.cy) < kSmallestPaperSide) return -1;
    CImageInfo& source = *image;
    // The library reads the samples of a pixel together; colour planes would be misread.
    if (source.Spp() == 3 && source.RGBOrder() == static_cast<int>(LINE_ORDER)) return -1;
    std::unique_ptr<CImageInfo> destination =
        paperSized ? PaperSizedImage(source, paper) : SameSizedImage(source);
    if (!destination) return kErrNoMemory;
    const bool bitonal = source.Bps() * source.Spp() == 1;
    std::memset(destination->Buffer(), bitonal ? 0x00 : 0xFF, destination->BufferSize());
    destination->SetNormal(bitonal ? 0 : 1);
    if (m_debug) m_debug->DumpImage("FilterRotMae", &source);
    DescribeImages(record, source, *destination, paper, paperSized);
    int r = -1;
    if (m_spread == 0) {
        r = fnPageTurn3(&record);
    } else if (m_spread == 1) {
        r = fnPageTurn2(&record);
    }
    if (paperSized) DriverLogLine("imgRot.IpFuncEx end");
    if (m_debug && m_debug->GetGeneralDword("DebugDeskewError", 0) != 0) r = -1;
    if (r != 0) {
        if (paperSized) {
            DriverLogLine("ImageRotate Failed");
        } else {
            DriverLogF("ImageRotate Failed (%d)", r);
        }
        return r;
    }
    if (m_debug) m_debug->DumpImage("FilterRotAto", destination.get());
    DriverLogF("delete pImg 0x%08x",
               static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(image)));
    delete image;
    image = nullptr;
    result = destination.release();
    return 0;
}

}  // namespace vlm::filter
