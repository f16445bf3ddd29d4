// The image path of a processed page on the model filter thread: the scanner's data goes through
// the software filter pipeline, band by band or as a whole page, a page that came short is filled
// to its announced length, and the finished image leaves as new data messages behind the tags that
// describe it.
//
// Ownership: an image handed to a pipeline step or to SendImageToApplication is theirs from the
// call on; everything the run still holds is in owning pointers, so an error frees each image once.

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "FilterProcess/FilterParams.h"
#include "FilterProcess/PageImages.h"
#include "FilterRun.h"
#include "model/DriverLog.h"
#include "FilterProcess/Packing.h"
#include "model/SDKDriverC.h"
#include "tags/TagRows.h"
#include "sdk/Errors.h"

namespace model {
namespace {

constexpr std::int32_t kMessageBytes = 0x100000;
constexpr std::uint16_t kTagCompression = tags::RowOf(tags::TagId::Compression).id;
constexpr std::int32_t kCompressionNone = 1;
constexpr std::uint16_t kTagSoftwareShadingX = 1835;
constexpr std::uint16_t kTagSoftwareShadingY = 1836;

constexpr std::int32_t kPlanarChunky = 1;  // samples of a pixel side by side

constexpr std::uint16_t IdOf(tags::TagId tag) { return tags::RowOf(tag).id; }

using vlm::CImageInfo;
using Image = std::unique_ptr<CImageInfo>;

/// Whether the image as it stands should reach the host copied (else complemented).
bool CopiesUnchanged(const vlm::filter::FLTPARAM& block, const CImageInfo& image) {
    return (block.Photo == 1 && !image.IsInverted()) || (block.Photo == 0 && image.IsInverted());
}

/// Copies `count` bytes, or their complements, a word at a time.
void CopyOrComplement(std::uint8_t* to, const std::uint8_t* from, std::size_t count, bool copy) {
    if (copy) {
        std::memcpy(to, from, count);
        return;
    }
    std::size_t i = 0;
    for (; i + sizeof(std::uint32_t) <= count; i += sizeof(std::uint32_t)) {
        std::uint32_t word;
        std::memcpy(&word, from + i, sizeof word);
        word = ~word;
        std::memcpy(to + i, &word, sizeof word);
    }
    for (; i < count; ++i) to[i] = static_cast<std::uint8_t>(~from[i]);
}

/// One line of three sample planes (w first samples, w second, w third) written pixel by pixel.
void InterleaveLine(std::uint8_t* to, const std::uint8_t* from, std::size_t width) {
    const std::uint8_t* first = from;
    const std::uint8_t* second = from + width;
    const std::uint8_t* third = from + 2 * width;
    for (std::size_t i = 0; i < width; ++i) {
        to[3 * i] = first[i];
        to[3 * i + 1] = second[i];
        to[3 * i + 2] = third[i];
    }
}

}  // namespace

void SDKDriverC::PutFilterImageMessage(sdk::SDKMsgC* message) {
    if (pM->m_bEndingDriver) {
        delete message;
        MODEL_THROW(sdk::PIX_ERR_SOFTWARE);
    }
    PutBuffer(FilterOutput(), message);
}

vlm::CImageInfo* SDKDriverC::SendImageToApplication(vlm::CImageInfo* image,
                                                    vlm::filter::FLTPARAM* block,
                                                    bool deleteImage) {
    if (!image || !block) return image;
    Image owned(image);
    const std::uint8_t* bytes = owned->Buffer();
    const auto total = static_cast<std::size_t>(owned->BufferSize());
    const int samples = owned->Spp();
    if (samples == 1 || (samples == 3 && block->Photo == 2)) {
        const bool copy = samples == 3 || CopiesUnchanged(*block, *owned);
        for (std::size_t done = 0; done < total;) {
            const std::size_t count = std::min<std::size_t>(total - done, kMessageBytes);
            sdk::SDKMsgDataBaseC* message = CreateDataMessage(kMessageBytes);
            message->SetSize(static_cast<std::int32_t>(count));
            CopyOrComplement(message->GetData(), bytes + done, count, copy);
            done += count;
            PutFilterImageMessage(message);
        }
    } else if (samples == 3) {
        const auto width = static_cast<std::size_t>(owned->Width());
        const std::size_t lineBytes = 3 * width;
        const auto sync = static_cast<std::size_t>(owned->Sync());
        const auto lines = static_cast<std::size_t>(owned->Height());
        if (lineBytes == 0 || sync < lineBytes) MODEL_THROW(sdk::PIX_ERR_SOFTWARE);
        const std::size_t perMessage = std::max<std::size_t>(kMessageBytes / lineBytes, 1);
        for (std::size_t line = 0; line < lines;) {
            const std::size_t count = std::min(perMessage, lines - line);
            sdk::SDKMsgDataBaseC* message =
                CreateDataMessage(static_cast<std::int32_t>(count * lineBytes));
            message->SetSize(static_cast<std::int32_t>(count * lineBytes));
            for (std::size_t i = 0; i < count; ++i)
                InterleaveLine(message->GetData() + i * lineBytes, bytes + (line + i) * sync,
                               width);
            line += count;
            PutFilterImageMessage(message);
        }
    } else {
        MODEL_THROW(sdk::PIX_ERR_UNKNOWN);
    }
    if (deleteImage) return nullptr;
    return owned.release();
}

bool SDKDriverC::IsPageTypeInverted(const vlm::filter::FLTPARAM& block) {
    const std::uint32_t bits = pM->m_dwPageTypePolarity & 0x3;
    if (bits == 0) return false;
    sdk::SDKTagBaseC* detect = FindTagByID(tags::RowOf(tags::TagId::DetectPageType).id);
    if (!detect || detect->GetLong(0) == 0) return false;
    if (block.TrueBitsPerSample != 1 || block.TrueSamplesPerPixel != 1) return false;
    const std::uint32_t chosen = (m_lFilterWindowCount % 2 == 0) ? 0x2 : 0x1;
    return (bits & chosen) != 0;
}

void SDKDriverC::SendImageParameters(FilterRun& run) {
    WriteDriverLog("CustomFilterPages Image Parameter Send");
    if (pM->m_bEndingDriver) MODEL_THROW(sdk::PIX_ERR_SOFTWARE);
    const vlm::filter::FLTPARAM& b = run.page.block;
    const bool colour = b.TrueSamplesPerPixel == 3;
    const bool swapped = run.page.IsLengthWidthSwapped();
    // One sample per pixel leaves in the sense of the block's Photo (SendImageToApplication), so
    // that is the sense announced: black is zero for Photo 1, unless the page type turns it.
    const bool blackIsZero = (b.Photo == 1) != IsPageTypeInverted(b);
    const std::int32_t photometric = colour ? 2 : blackIsZero ? 1 : 0;
    auto put = [&](std::uint16_t tag, std::int32_t value) {
        auto* message = new (std::nothrow) sdk::SDKMsgTagLongC(tag, value);
        if (!message) MODEL_THROW(sdk::PIX_ERR_NOMEM);
        PutBuffer(FilterOutput(), message);
    };
    using tags::TagId;
    put(IdOf(TagId::BitsPerSample), b.TrueBitsPerSample);
    put(IdOf(TagId::SamplesPerPixel), b.TrueSamplesPerPixel);
    put(IdOf(TagId::PhotoMetric), photometric);
    if (colour) put(IdOf(TagId::PlanarConfiguration), kPlanarChunky);
    put(IdOf(TagId::ImageWidth), swapped ? b.AddScaleLength : b.AddScaleWidth);
    put(IdOf(TagId::ImageLength), swapped ? b.AddScaleWidth : b.AddScaleLength);
}

void SDKDriverC::StartProcessedPage(FilterRun& run) {
    if (!run.filterBegun) {
        BeginFilterProcess(&run.page.block);
        run.filterBegun = true;
    }
    run.pageStarted = true;
    run.page.ClearRuntime();
}

void SDKDriverC::FilterBandStep(FilterRun& run, sdk::SDKMsgC* message) {
    std::unique_ptr<sdk::SDKMsgC> owned(message);
    auto* data = static_cast<sdk::SDKMsgDataBaseC*>(owned.get());
    vlm::filter::CFltParam& page = run.page;
    // A JPEG page's data waits compressed for its window end; the page still starts here.
    const bool jpeg = page.IsJpeg();
    if (jpeg) {
        run.jpegData.PutBufferData(data);
        owned.release();
    }
    if (!run.pageStarted) {
        StartProcessedPage(run);
        SendImageParameters(run);
        run.pageMode = page.NeedsPageProcessing() || m_bFilterPageMode ||
                       GetGeneralDword("Page Process", 0) != 0;
        if (run.pageMode && !run.bands && !jpeg) {
            run.bands = std::make_unique<PageBandList>();
            // The page's lines with those the scanner adds above and below it.
            const auto lines = static_cast<std::size_t>(std::max(0, page->Length) +
                                                        std::max(0, page.GetOffsetLines()));
            run.bands->Expect(lines, vlm::filter::ImageLineBytes(page.block));
        }
    }
    if (jpeg) return;
    const std::int32_t bytes = data->GetSize() > 0 ? page.RoundToInputSync(data->GetSize()) : 0;
    if (bytes <= 0) return;
    data->SetSize(bytes);
    page.linesReceived += page.LinesFromBytes(bytes);
    // Taken in the sense that FilterImageInfo brings it to, complemented as it is copied; a kept
    // band goes straight to its place in the page.
    Image band(vlm::filter::CreateImageInfoFromMsg(data, page.block, true,
                                                   run.pageMode ? run.bands.get() : nullptr));
    if (!band) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    owned.reset();
    band.reset(FilterImageInfo(band.release(), &page.block, page->pFrontBackShadingData));
    if (!band) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    if (run.pageMode) {
        run.bands->AddTail(band.release());
        return;
    }
    // Only the lines below the page's upper offset belong to it.
    page.CutUpperOffset(band.get());
    if (band->Height() <= 0) return;
    band.reset(BlockFilterProcess(band.release(), &page.block, 0, run.Sets()));
    if (!band) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    // A page longer than announced is cut.
    band->SetHeight(page.ClampToRemainingLines(band->Height()));
    if (band->Height() <= 0) return;
    page.linesDelivered += band->Height();
    if (page.VerticalFlip(0)) {
        // A page turned over is sent at its end, its last band first.
        if (!run.bands) run.bands = std::make_unique<PageBandList>();
        run.bands->AddHead(band.release());
        return;
    }
    SendImageToApplication(band.release(), &page.block, true);
}

void SDKDriverC::FilterPageCompletion(FilterRun& run) {
    vlm::filter::CFltParam& page = run.page;
    if (page.IsJpeg() && !page.IsJpegThawing()) {
        std::unique_ptr<sdk::SDKMsgDataBaseC> jpeg(
            JpegPageProcess(&run.jpegData, &page.block, 0, run.Sets()));
        SendImageParameters(run);
        if (jpeg) PutFilterImageMessage(jpeg.release());
        FreeFilterParamPointers(page.block);
        run.pageSets.reset();
    } else {
        CompleteImagePage(run);
    }
    if (run.filterBegun) {
        EndFilterProcess();
        run.filterBegun = false;
    }
    if (run.processPage) FreeFilterParamPointers(page.block);
    PutExtraQueueFromExtInfoQueue();
}

std::unique_ptr<vlm::CImageInfo> SDKDriverC::ThawProcessedJpegPage(FilterRun& run) {
    vlm::filter::CFltParam& page = run.page;
    std::unique_ptr<sdk::SDKMsgDataBaseC> all(
        run.jpegData.GetAllData(sdk::kWaitForever, nullptr, 0));
    if (!all) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    Image image(
        ThawJpegPage(all->GetData(), static_cast<std::uint32_t>(all->GetSize()), &page.block));
    all.reset();
    if (!image) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    if (image->XResolution() == 0 || image->YResolution() == 0)
        image->SetResolution(page->XRes.ToLong(), page->YRes.ToLong());
    if (image->BitsPerPixel() == 8) page->Photo = 0;
    // The page leaves as plain pixels, and the host is told so.
    page->Comp = vlm::filter::kCompNone;
    auto* compression = new (std::nothrow) sdk::SDKMsgTagLongC(kTagCompression, kCompressionNone);
    if (!compression) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    PutBuffer(FilterOutput(), compression);
    return image;
}

std::unique_ptr<vlm::CImageInfo> SDKDriverC::FilterWholePage(FilterRun& run, Image pageImage) {
    vlm::filter::CFltParam& page = run.page;
    FilterReleaseLine(&page.block);
    // Without any band there is no page to filter: the fill makes all of it.
    if (pageImage)
        pageImage.reset(PageFilterProcess(pageImage.release(), &page.block, 0, run.Sets()));
    // A whole page longer than announced (one neither straightened nor clipped) is cut.
    if (pageImage) {
        const int owed = vlm::filter::MissingLines(page);
        if (pageImage->Height() > owed) pageImage->SetHeight(owed);
    }
    if (page.IsAlternative() && page.IsAutoSize()) {
        PutBuffer(m_qExtInfo, new sdk::SDKMsgTagLongC(kTagSoftwareShadingX, page->XPosition));
        PutBuffer(m_qExtInfo, new sdk::SDKMsgTagLongC(kTagSoftwareShadingY, page->YPosition));
    }
    return pageImage;
}

std::unique_ptr<vlm::CImageInfo> SDKDriverC::FinishKeptPage(FilterRun& run, Image pageImage) {
    vlm::filter::CFltParam& page = run.page;
    WriteDriverLogF("CustomFilterPages Image Data (1Page) Send %d %d", run.processPage ? 1 : 0,
                    run.windowStarted ? 1 : 0);
    if (run.bands && !pageImage) pageImage.reset(run.bands->JoinPage());
    run.bands.reset();
    if (run.pageMode) pageImage = FilterWholePage(run, std::move(pageImage));
    SendImageParameters(run);
    if (!run.pageMode) return pageImage;
    // Kept bands of a turned page were counted as they came; a whole page is counted here.
    if (pageImage) page.linesDelivered += pageImage->Height();
    run.pageMode = false;
    SetFilterPageMode(false);
    // The fill below still needs the block's geometry: only its pointers go.
    FreeFilterParamPointers(page.block);
    run.processPage = false;
    return pageImage;
}

void SDKDriverC::SendPageWithFill(FilterRun& run, Image pageImage) {
    vlm::filter::CFltParam& page = run.page;
    // The fill holds exactly the lines missing from the announced length.
    if (page.linesReceived <= page->UpperOffsetLine) page->UpperOffsetLine = 0;
    Image fill(FilterShortPageFiller(page));
    if (fill) page.linesDelivered += fill->Height();
    LARGE_INTEGER frequency{}, started{}, ended{};
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&started);
    const std::size_t bytes =
        (pageImage ? pageImage->BufferSize() : 0) + (fill ? fill->BufferSize() : 0);
    // A page turned over leaves bottom first, so its fill goes ahead of it.
    if (page.VerticalFlip(0)) std::swap(pageImage, fill);
    SendImageToApplication(pageImage.release(), &page.block, true);
    SendImageToApplication(fill.release(), &page.block, true);
    ::QueryPerformanceCounter(&ended);
    if (DriverLogOn() && frequency.QuadPart > 0)
        WriteDriverLogF(
            "Send image data to application. %d[bytes], %d[milliseconds]", static_cast<int>(bytes),
            static_cast<int>((ended.QuadPart - started.QuadPart) * 1000 / frequency.QuadPart));
}

void SDKDriverC::CompleteImagePage(FilterRun& run) {
    vlm::filter::CFltParam& page = run.page;
    Image pageImage;
    if (page.IsJpegThawing()) {
        pageImage = ThawProcessedJpegPage(run);
        // A JPEG page is always a whole page: once thawed it takes the page steps, and leaves
        // counted, so that only what it lacks of its length is filled.
        run.pageMode = true;
    }
    if (!run.pageStarted) {
        StartProcessedPage(run);
        if (page->TrueBitsPerSample * page->TrueSamplesPerPixel == 1) page->Photo = 0;
        SendImageParameters(run);
    }
    if (run.pageMode || run.bands) pageImage = FinishKeptPage(run, std::move(pageImage));
    SendPageWithFill(run, std::move(pageImage));
    run.pageSets.reset();
}

}  // namespace model
