// The hand-over of a held page to the filter chain: its image, built from the bytes the buffer
// holds when it has none yet, goes through the image-info step and then through the page's
// filters, whose result the buffer keeps as its image.

#include <memory>

#include "ScanSupport.h"
#include "model/PageImageBuffer.h"

namespace model {

namespace {

constexpr std::int32_t kJpegCompression = 0x80;

/// Frees a record of the block that the block owns, with the trace of the convention.
template <typename T>
void FreeBlockRecord(T*& pointer, const char* what) {
    if (!pointer) return;
    scan::TraceDelete("FilterProcessPage", what, pointer);
    delete pointer;
    pointer = nullptr;
}

}  // namespace

vlm::CImageInfo* SDKDriverC::HeldPageImage(PageImageBufferC& page,
                                           const vlm::filter::FLTPARAM& params) {
    if (page.pPage) return page.pPage;
    const DWORD bytes = page.GetSize();
    const int width = params.Width;
    const int bits = params.BitsPerSample > 0 ? params.BitsPerSample : 1;
    const int samples = params.SamplesPerPixel > 0 ? params.SamplesPerPixel : 1;
    const auto lineBytes = static_cast<DWORD>(
        page.dwLineBytes != 0 ? page.dwLineBytes
                              : (static_cast<std::int64_t>(width) * bits * samples + 7) / 8);
    if (bytes == 0 || width <= 0 || lineBytes == 0) return nullptr;
    const auto lines = static_cast<int>(bytes / lineBytes);
    if (lines <= 0) return nullptr;
    std::unique_ptr<vlm::CImageInfo> image;
    try {
        // The page's bytes fill the image whole.
        image = std::make_unique<vlm::CImageInfo>(width, static_cast<int>(lineBytes), lines, bits,
                                                  samples, 0, vlm::NewBuffer::Unfilled);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!image->Buffer() || image->BufferSize() < lineBytes * static_cast<DWORD>(lines))
        return nullptr;
    // The scanner's bitonal lines carry 1 for black, as the page builders of the filter take them.
    if (bits == 1 && samples == 1) image->SetInvertedFlag(true);
    page.SetPointer(0, nullptr, FILE_BEGIN);
    page.Read(image->Buffer(), lineBytes * static_cast<DWORD>(lines));
    page.SetPointer(0, nullptr, FILE_BEGIN);
    const auto dpi = [](const vlm::filter::FltRational& r) {
        return r.denominator != 0 ? r.numerator / r.denominator : 0;
    };
    image->SetResolution(dpi(params.XRes), dpi(params.YRes));
    page.pPage = image.release();
    return page.pPage;
}

void SDKDriverC::WriteImageBack(PageImageBufferC& page, const vlm::CImageInfo& image) {
    page.pPage = const_cast<vlm::CImageInfo*>(&image);
    // The filters' result takes the place of these bytes before anything reads them: plain
    // lines go out of the image itself, a JPEG page is copied back into the store first.
    if (PageCompressionType() == kJpegCompression) WriteImageBytes(page, image);
    page.lLines = image.Height();
    page.dwBytes = image.BufferSize();
    page.dwLineBytes = static_cast<std::uint32_t>(image.LineBytes());
}

void SDKDriverC::WriteImageBytes(PageImageBufferC& page, const vlm::CImageInfo& image) {
    page.vlm::CLargeBuffer::Clear();  // the bytes only: the block and the marks stay
    page.SetPointer(0, nullptr, FILE_BEGIN);
    try {
        page.Write(image.Buffer(), image.BufferSize(), true);
    } catch (int code) {
        WriteDriverLogF("pPage->GetPtr()=0x%08x, pPage->GetSize()=%d",
                        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(image.Buffer())),
                        static_cast<int>(image.BufferSize()));
        WriteDriverLogF("%s(%d) : lpScanDataPointer->Write throw %d (LastError = %d)",
                        __FILE_NAME__, __LINE__, code, static_cast<int>(::GetLastError()));
        throw;
    }
}

void SDKDriverC::FilterProcessPage(PageImageBufferC* page, vlm::filter::CFltParam* block,
                                   bool swapResolution) {
    if (!page || !block || page->bImageFilterDone) return;
    vlm::filter::FLTPARAM& params = *block->operator->();
    BeginFilterProcess(&params);
    struct EndScope {
        SDKDriverC& driver;
        ~EndScope() { driver.EndFilterProcess(); }
    } end{*this};
    vlm::CImageInfo* image = nullptr;
    {
        // The image is fetched at the first resolution on both axes when asked to.
        const vlm::filter::FltRational second = params.YRes;
        if (swapResolution) params.YRes = params.XRes;
        image = HeldPageImage(*page, params);
        params.YRes = second;
    }
    if (!image) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    WriteDebugImage(image, "filterproc.bmp");
    if ((params.ScannerState2 & 0x20) == 0) params.ScannerState2 &= ~0x10u;
    page->pPage = nullptr;
    vlm::CImageInfo* info = FilterImageInfo(image, &params, params.pFrontBackShadingData);
    if (!info) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    WriteImageBack(*page, *info);
    // The filter chain owns the image from here: a step that replaces it frees the one it was
    // given, so the buffer lets go of it first and keeps what comes back.
    page->pPage = nullptr;
    page->pPage = PageFilterProcess(info, &params, 0, nullptr);
    // The OCR area and the add-on record came from the host or a filter and stay theirs; the
    // deskew copy is the block's own.
    if (params.lpOcrArea) {
        scan::TraceDelete("FilterProcessPage", "pFltParam->lpOcrArea", params.lpOcrArea);
        params.lpOcrArea = nullptr;
    }
    if (params.lpAddonInfo) {
        scan::TraceDelete("FilterProcessPage", "pFltParam->lpAddonInfo", params.lpAddonInfo);
        params.lpAddonInfo = nullptr;
    }
    FreeBlockRecord(params.lpDeskewInfo, "pFltParam->lpDeskewInfo");
    page->bImageFilterDone = true;
    // The finished image lies in pPage, not yet in the byte store: the page's read copies it
    // there, and the filter thread passes it on as it is.
    page->bImageInPage = page->pPage != nullptr;
}

}  // namespace model
