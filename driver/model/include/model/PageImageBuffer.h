#pragma once
// One side's page held by the driver: the bytes of a page read whole (for the blank test, the
// prescan, a held back side), or its image before the filter chain has written it out.

#include <windows.h>

#include <cstdint>

#include "FilterProcess/FltPara.h"
#include "VlmClassLib/Buffers.h"
#include "VlmClassLib/ImageInfo.h"

namespace model {

class PageImageBufferC : public vlm::CLargeBuffer {
public:
    PageImageBufferC() = default;
    ~PageImageBufferC();
    PageImageBufferC(const PageImageBufferC&) = delete;
    PageImageBufferC& operator=(const PageImageBufferC&) = delete;

    /// Empties the bytes, deletes the image and the block's deskew record, and forgets every mark
    /// of the page.
    void Clear();
    /// Deletes the image alone (trace "delete pPage 0x%08x"); the pointer becomes null.
    void DeletePage();
    /// A complete page is held.
    bool HoldsPage() const { return bPageReady; }
    /// Forgets the bytes at the end of a page. The memory stays committed for the next page,
    /// which fills about as much again; a page that went to the file empties the file.
    void ForgetBytes();

    /// The held page is handed out from its image from here on, as the store would hand it out
    /// once the image were copied into it; without an image the store's bytes are handed out.
    void ServeFromImage();
    /// Bytes of the held page not handed out yet.
    DWORD HeldRemaining() const;
    /// The next `n` bytes of the held page into `to`; -4546 when fewer remain.
    void ReadHeld(void* to, DWORD n);

    vlm::CImageInfo* pPage = nullptr;  // the page's image, owned
    std::uint32_t dwLineBytes = 0;     // bytes per line of the bytes held
    bool bPageReady = false;           // a complete page is held
    bool bAllSent = false;             // its last block has been taken
    bool bImageInPage = false;         // the image is still in pPage, not in the bytes
    bool bJpegPage = false;            // the page is JPEG
    bool bImageFilterDone = false;     // the driver's filters processed it already
    bool bAutoColorImage = false;      // the image came from the page-type detection
    bool bPrescanned = false;          // the page was read for the prescan preview
    bool bTested = false;              // the blank test has seen it
    // The prescan preview written back in place of the page read, with what it keeps beside it:
    // its line bytes and bits per sample, and the levels the page was read with.
    bool bRewritten = false;
    std::int32_t lRewrittenSync = 0, lRewrittenBps = 0;
    std::int32_t lReadBrightness = 0, lReadContrast = 0;
    vlm::filter::CFltParam FilterParam;  // the block the filter chain runs the page with
    std::int32_t lResolution = 0;
    std::int32_t lLines = 0;    // lines of the image after the image-info step
    std::uint32_t dwBytes = 0;  // and its bytes

private:
    bool m_bServingImage = false;  // the held page goes out from pPage, not from the store
    DWORD m_dwImageServed = 0;     // bytes of pPage handed out
};

}  // namespace model
