// The JPEG page path: repair of the stream, decoding with the page steps, and encoding again.

#include "FilterProcess/JpegPage.h"

#include "FilterProcess/FilterProcess.h"
#include "FilterProcess/JpegMarkers.h"

#include "VlmClassLib/DriverLog.h"
#include "sdk/DataList.h"
#include "sdk/Messages.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace vlm::filter {

CPageJpegDecoder::CPageJpegDecoder(FilterProcess* driver, FLTPARAM* page, CFilterParams* list,
                                   std::int32_t mode)
    : m_driver(driver), m_page(page), m_list(list) {
    RegisterCallback(mode);
}

int CPageJpegDecoder::OnImageInfo(const void* record) {
    m_lines = 0;
    return CJpegDecoder::OnImageInfo(record);
}

int CPageJpegDecoder::OnProgress(const void* address, std::uint32_t length) {
    ++m_lines;
    return CJpegDecoder::OnProgress(address, length);
}

int CPageJpegDecoder::OnOutputInfo(void* record) {
    if (!record) return 0;
    try {
        PageComplete(*static_cast<IMGINFO*>(record));
    } catch (int code) {
        m_error = code;
        return code;
    } catch (const std::bad_alloc&) {
        m_error = kErrNoMemory;
        return m_error;
    }
    return 0;
}

void CPageJpegDecoder::Feed(const std::uint8_t* data, std::uint32_t length) {
    PutData(data, length);
    if (m_error) throw m_error;
}

CFltJpegPage::CFltJpegPage(FilterProcess* driver, FLTPARAM* page, CFilterParams* list)
    : CPageJpegDecoder(driver, page, list, 1) {}

CFltJpegPage::~CFltJpegPage() { delete m_pKept; }

void CFltJpegPage::DecompPage(IMGINFO& page) {
    FilterProcess& d = *m_driver;
    FLTPARAM* p = m_page;
    std::uint8_t* library = page.lpBuffer;
    CImageInfo* image = nullptr;
    try {
        image = new CImageInfo(static_cast<int>(page.lWidth), static_cast<int>(page.lSync),
                               static_cast<int>(page.lHeight), static_cast<int>(page.lBps),
                               static_cast<int>(page.lSpp), static_cast<int>(page.lRGBOrder),
                               page.lpBuffer, page.lBufferSize);
    } catch (const std::bad_alloc&) {
        QX_FILTER_THROW(kErrNoMemory);
    }
    if (page.lXResolution && page.lYResolution) {
        image->SetResolution(static_cast<int>(page.lXResolution),
                             static_cast<int>(page.lYResolution));
    } else {
        image->SetResolution(p->XRes.ToLong(), p->YRes.ToLong());
    }
    d.DumpImage("RowDebug", image);
    d.DumpImage("RowDebugJpeg", image);
    // The steps own the image from here: each frees it on an error.
    image = d.ColorToGray(image, p, kJpegPage, nullptr);
    d.DumpImage("Color2Gray", image);
    image = d.DeleteHole(image, p, m_list);
    d.DumpImage("FLT_DELETE_HOLE", image);
    image = d.AddonStep(image, p, kJpegPage, nullptr);
    d.DumpImage("AddonDebug", image);
    d.DumpImage("AddonDebugJpeg", image);
    image = d.FLTSkewCorrection(image, p, kJpegPage, m_list);
    d.DumpImage("SizeDebug", image);
    d.DumpImage("SizeDebugJpeg", image);
    image = d.OutlineMask(image, p, kJpegPage, nullptr);
    d.DumpImage("MaskDebug", image);
    d.DumpImage("MaskDebugJpeg", image);
    if (image) {
        d.ModelImageHook1(image, p, m_list);
        d.ModelImageHook2(image, p, m_list);
    }
    image = d.FltRotate90(image, p, kJpegPage, nullptr);
    d.DumpImage("Rotate90", image);
    d.DumpImage("Rotate90Jpeg", image);
    image = d.BlankPageTest(image, p, kJpegPage, nullptr);
    if (!image) QX_FILTER_THROW(kErrNoMemory);
    image->CopyInfo(&page);
    if (image->Buffer() == library) {
        // The buffer stays the library's; only the description goes back.
        image->DetachBuffer();
        delete image;
    } else {
        delete m_pKept;
        m_pKept = image;
    }
    DriverLogLine("CFltJpegPage::DecompPage end");
}

void CJpegImageDecoder::PageComplete(IMGINFO& page) {
    delete m_pDecoded;
    m_pDecoded = nullptr;
    std::unique_ptr<CImageInfo> image;
    try {
        image = std::make_unique<CImageInfo>(
            static_cast<int>(page.lWidth), static_cast<int>(page.lSync),
            static_cast<int>(page.lHeight), static_cast<int>(page.lBps),
            static_cast<int>(page.lSpp), static_cast<int>(page.lRGBOrder));
    } catch (const std::bad_alloc&) {
        QX_FILTER_THROW(kErrNoMemory);
    }
    if (!image->Buffer() && image->BufferSize()) QX_FILTER_THROW(kErrNoMemory);
    if (page.lpBuffer)
        std::memcpy(image->Buffer(), page.lpBuffer,
                    std::min(page.lBufferSize, image->BufferSize()));
    image->SetResolution(static_cast<int>(page.lXResolution), static_cast<int>(page.lYResolution));
    image->SetInvertedFlag(false);
    m_pDecoded = image.release();
    // Only a one-pixel image is encoded again.
    page.lWidth = page.lHeight = page.lSync = page.lBufferSize = 1;
}

CJpegBlankEncoder::CJpegBlankEncoder(int width, int length, int bps, int spp)
    : CPageJpegDecoder(nullptr, nullptr, nullptr, 1),
      m_image(std::make_unique<CImageInfo>(width, length, bps, spp, 0)) {}

void CJpegBlankEncoder::PageComplete(IMGINFO& page) { m_image->CopyInfo(&page); }

namespace {

void WriteBytes(FilterProcess& driver, const char* name, const std::uint8_t* data,
                std::size_t size) {
    const std::uint32_t counter = driver.HasGeneralKey() ? driver.GetGeneralDword(name, 0) : 0;
    if (counter == 0) return;
    char file[64];
    std::snprintf(file, sizeof file, "%s%03u.jpg", name, counter);
    if (FILE* out = std::fopen((driver.GetTempFolder() + file).c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    driver.SetGeneralDword(name, counter + 1);
}

}  // namespace

sdk::SDKMsgDataBaseC* FilterProcess::RunRotaryJpeg(sdk::SDKMsgDataBaseC* message, FLTPARAM* page,
                                                   std::uint32_t capacity, CFilterParams* list) {
    std::unique_ptr<sdk::SDKMsgDataBaseC> held(message);
    const auto size = static_cast<std::uint32_t>(std::max(held->GetSize(), 0));
    WriteBytes(*this, "JpegInDebug", held->GetData(), size);
    if (!JpegIsEmpty(held->GetData(), size)) {
        // The repair may grow the stream: with too little room behind it, the data moves first.
        if (capacity < size + 20) {
            std::unique_ptr<sdk::SDKMsgDataBaseC> roomy(
                CreateDataMessage(static_cast<std::int32_t>(size + 1024)));
            std::memcpy(roomy->GetData(), held->GetData(), size);
            roomy->SetSize(static_cast<std::int32_t>(size));
            held = std::move(roomy);
            capacity = size + 1024;
        }
        JpegMarkerWalker walker(held->GetData(), size, capacity);
        if (!walker.Walk()) QX_FILTER_THROW(kErrSoftware);
        if (!walker.HasApp0()) walker.InsertApp0(page->XRes.ToLong(), page->YRes.ToLong());
        if (!walker.Walk() || !walker.HasFrame()) QX_FILTER_THROW(kErrSoftware);
        walker.FixEnd();
        held->SetSize(static_cast<std::int32_t>(walker.Length()));
    }
    CFltParam view(*page);
    std::unique_ptr<CPageJpegDecoder> decoder;
    if (view.NeedsJpegPageProcessing()) {
        decoder = std::make_unique<CFltJpegPage>(this, page, list);
    } else if (held->GetSize() >= 2 && held->GetData()[0] == 0xFF && held->GetData()[1] == 0xFF) {
        decoder = std::make_unique<CJpegRecoder>(this, page);
    }
    if (decoder) {
        decoder->Feed(held->GetData(), static_cast<std::uint32_t>(held->GetSize()));
        CLargeBuffer& output = decoder->GetOutput();
        const DWORD n = output.GetSize();
        if (n == 0) QX_FILTER_THROW(kErrNoMemory);
        std::unique_ptr<sdk::SDKMsgDataBaseC> encoded(
            CreateDataMessage(static_cast<std::int32_t>(n)));
        if (!encoded) QX_FILTER_THROW(kErrNoMemory);
        output.SetPointer(0, nullptr, FILE_BEGIN);
        output.Read(encoded->GetData(), n);
        held = std::move(encoded);
    }
    WriteBytes(*this, "JpegOutDebug", held->GetData(),
               static_cast<std::size_t>(std::max(held->GetSize(), 0)));
    return held.release();
}

sdk::SDKMsgDataBaseC* FilterProcess::JpegPageProcess(sdk::SDKMsgDataListC* jpegList, FLTPARAM* page,
                                                     std::uint32_t, CFilterParams* list) {
    // Room behind the data for the JFIF header that the repair may insert.
    constexpr std::int32_t kSpare = 1024;
    jpegList->SetPadding(kSpare);
    const std::int32_t total = jpegList->GetTotal();
    sdk::SDKMsgDataVarC* joined = jpegList->GetAllData(0, nullptr, 0);
    if (!joined) QX_FILTER_THROW(kErrNoMemory);
    joined->SetSize(total);
    return RunRotaryJpeg(joined, page, static_cast<std::uint32_t>(total + kSpare), list);
}

CImageInfo* FilterProcess::ThawJpegPage(const std::uint8_t* data, std::uint32_t size,
                                        FLTPARAM* page) {
    CJpegImageDecoder decoder(this, page);
    decoder.Feed(data, size);
    CImageInfo* image = decoder.TakeImage();
    if (!image) QX_FILTER_THROW(kErrNoMemory);
    return image;
}

}  // namespace vlm::filter
