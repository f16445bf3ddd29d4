#pragma once
// The decoder objects of a JPEG page: each is fed one page and answers the library's page-complete
// call in its own way (run the page steps, encode again unchanged, keep the decoded image, or hand
// over an image to encode).

#include "CFilter/JpegDecoder.h"
#include "FilterProcess/FltPara.h"

#include <memory>

namespace vlm::filter {

class FilterProcess;
class CFilterParams;

/// A decoder that calls back into the page's driver; an error of its page-complete work is kept
/// and thrown again after the feeding.
class CPageJpegDecoder : public CJpegDecoder {
public:
    CPageJpegDecoder(FilterProcess* driver, FLTPARAM* page, CFilterParams* list, std::int32_t mode);
    int OnImageInfo(const void* record) override;
    int OnProgress(const void* address, std::uint32_t length) override;
    int OnOutputInfo(void* record) override;
    /// Feeds the data; throws what the page-complete work recorded.
    void Feed(const std::uint8_t* data, std::uint32_t length);
    int Error() const { return m_error; }

protected:
    virtual void PageComplete(IMGINFO& page) = 0;

    FilterProcess* m_driver;
    FLTPARAM* m_page;
    CFilterParams* m_list;
    std::int32_t m_lines = 0;
    int m_error = 0;
};

/// Runs the JPEG page steps on the decoded page, then lets the library encode the result.
class CFltJpegPage : public CPageJpegDecoder {
public:
    CFltJpegPage(FilterProcess* driver, FLTPARAM* page, CFilterParams* list);
    ~CFltJpegPage() override;
    void DecompPage(IMGINFO& page);

protected:
    void PageComplete(IMGINFO& page) override { DecompPage(page); }

private:
    CImageInfo* m_pKept = nullptr;  // a new image the library encodes from
};

/// Encodes the decoded page again unchanged.
class CJpegRecoder : public CPageJpegDecoder {
public:
    CJpegRecoder(FilterProcess* driver, FLTPARAM* page)
        : CPageJpegDecoder(driver, page, nullptr, 1) {}

protected:
    void PageComplete(IMGINFO&) override {}
};

/// Keeps the decoded page as an image; the library then encodes only one pixel.
class CJpegImageDecoder : public CPageJpegDecoder {
public:
    CJpegImageDecoder(FilterProcess* driver, FLTPARAM* page)
        : CPageJpegDecoder(driver, page, nullptr, 1) {}

protected:
    void PageComplete(IMGINFO& page) override;
};

/// Hands its own image to the library to be encoded (the blank JPEG page).
class CJpegBlankEncoder : public CPageJpegDecoder {
public:
    CJpegBlankEncoder(int width, int length, int bps, int spp);
    CImageInfo& Image() { return *m_image; }

protected:
    void PageComplete(IMGINFO& page) override;

private:
    std::unique_ptr<CImageInfo> m_image;
};

}  // namespace vlm::filter
