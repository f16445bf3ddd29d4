// Skew correction of a whole page: straightening by the measured corners through the page-rotation
// library, or by the slant that the slant-removal library finds; the fitting to the final size;
// then the orientation stage.

#include "FilterProcess/FilterProcess.h"

#include "CFilter/Engines.h"
#include "CFilter/VlmipFilters.h"
#include "FilterProcess/ImageRotate.h"
#include "FilterProcess/Packing.h"

#include "VlmClassLib/DriverLog.h"
#include "common/Interaction.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

namespace vlm::filter {
namespace {

using Image = std::unique_ptr<CImageInfo>;

// One slant removal at a time in the process.
std::mutex g_slantLock;

void TraceDelete(const CImageInfo* image) {
    if (image)
        DriverLogF("delete pImg 0x%08x",
                   static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(image)));
}

// A copy of `image` with `lines` lines, the old bytes first and the rest filled with `fill`.
Image Lengthened(const CImageInfo& image, int lines, std::uint8_t fill) {
    Image longer;
    try {
        longer = std::make_unique<CImageInfo>(image.Width(), image.Sync(), lines, image.Bps(),
                                              image.Spp(), image.RGBOrder());
    } catch (const std::bad_alloc&) {
        QX_FILTER_THROW(kErrNoMemory);
    }
    if (!longer->Buffer() && longer->BufferSize() != 0) QX_FILTER_THROW(kErrNoMemory);
    longer->SetResolution(image.XResolution(), image.YResolution());
    longer->SetInvertedFlag(image.IsInverted());
    const std::size_t keep = std::min(image.BufferSize(), longer->BufferSize());
    if (keep) std::memcpy(longer->Buffer(), image.Buffer(), keep);
    std::memset(longer->Buffer() + keep, fill, longer->BufferSize() - keep);
    return longer;
}

bool IsBitonal(const CImageInfo& image) { return image.Bps() == 1 && image.Spp() == 1; }

// The size asked for by the block, never beyond what the image holds unless it is widened first.
void ResizeTo(CImageInfo& image, int width, int height) {
    EnlargeToAtLeast(image, width, height);
    image.SetWidth(std::max(width, 0));
    image.SetLineAlignment(4, 0);
    image.SetHeight(std::max(height, 0));
}

}  // namespace

CImageInfo* FilterProcess::FLTSkewCorrection(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                             CFilterParams* list) {
    if (!image) return nullptr;
    try {
        if ((page->ScannerState & kStateAlternative) && (page->ScannerState & kStateAutoSize)) {
            image =
                PreDetectPageSize(std::exchange(image, nullptr), page, flags | kPreDetect, nullptr);
            if (!image) QX_FILTER_THROW(kErrNoMemory);
        }
        DriverLogLine("FLTSkewCorrection start");
        image = SkewCorrectAndRotate(std::exchange(image, nullptr), page, flags, nullptr);
        if (!image) QX_FILTER_THROW(kErrNoMemory);
        DriverLogLine("FLTSkewCorrection end");
        image = FitPage(std::exchange(image, nullptr), page, flags);
        if (!image) QX_FILTER_THROW(kErrNoMemory);
        return OrientPage(std::exchange(image, nullptr), page, list);
    } catch (int code) {
        // Every step that threw has freed what it held; what stands here is ours.
        DriverLogF("FLTSkewCorrection error %d", code);
        TraceDelete(image);
        delete image;
        return nullptr;
    }
}

CImageInfo* FilterProcess::FitPage(CImageInfo* image, FLTPARAM* page, std::uint32_t flags) {
    const bool byCorners =
        (page->ScannerState & kStateDeskew) && (page->ScannerState2 & kState2UsedImageRot);
    if (byCorners) return image;
    if (page->ScannerState & kStateAutoSize) {
        return PreDetectPageSize(image, page, flags, nullptr);
    }
    DriverLogF("FltImageSize = %d", page->Length);
    const int length = std::max(page->Length, 0);
    if (image->Height() >= length) {
        image->SetHeight(length);
        return image;
    }
    Image held(image);
    std::uint8_t fill = 0;
    if (IsBitonal(*held)) {
        fill = page->Photo == 0 ? 0xFF : 0x00;
    } else if (const CGamma* gamma = Pass(page->FilterIndex).m_cfGmm.get()) {
        fill = gamma->GetTable(0) ? gamma->GetTable(0)[0] : 0;
    }
    Image longer = Lengthened(*held, length, fill);
    DriverLogF("cimageinfo = 0x%08x",
               static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(longer.get())));
    TraceDelete(held.get());
    return longer.release();
}

CImageInfo* FilterProcess::SkewCorrectAndRotate(CImageInfo* image, FLTPARAM* page,
                                                std::uint32_t flags, CFilterParams*) {
    if (!image) return nullptr;
    // Deskew not asked for: the page passes as it came, the block untouched.
    if (!(page->ScannerState & kStateDeskew)) return image;
    if (page->ScannerState2 & kState2UsedImageRot) return RotateByCorners(image, page, flags);
    return RemoveSlant(image, page, flags);
}

CImageInfo* FilterProcess::ClipFallback(CImageInfo* image, FLTPARAM* page, std::uint32_t flags) {
    if (GetGeneralDword("DeskewFailMessage", 0) != 0)
        qx::ShowMessageBox(nullptr, L"Deskew fail", nullptr, MB_OK);
    page->ScannerState &= ~std::uint32_t{kStateDeskew};
    DriverLogLine("Deskew failed. Call ClipFirst");
    image = ClipFirst(std::exchange(image, nullptr), page, flags, nullptr);
    DumpImage("DebugDeskew", image);
    return image;
}

CImageInfo* FilterProcess::RotateByCorners(CImageInfo* image, FLTPARAM* page, std::uint32_t flags) {
    // An error leaves the page that stands at that moment: the input, or what replaced it.
    try {
        DriverLogLine("IsSkewCorrect && IsUsedImageRot");
        DumpImage("DebugBeforeImageRot", image);
        CImageRotate rotate;
        if (HasGeneralKey()) rotate.SetDebugKey(this);
        const DeskewInfo* info = page->lpDeskewInfo;
        // Nothing measured, or measured at no resolution, is not precise.
        if (!info || !info->isPrecise || info->coordinateDpi <= 0) {
            DriverLogLine("Error:pTIP->lpDeskewInfo->isPrecise == false");
            QX_FILTER_THROW(kErrSoftware);
        }
        const DeskewInfo copy = *info;
        const int spread =
            (page->ScannerState & kStateFront) && (page->ScannerState & kStateSpreadSize) ? 1 : 0;
        rotate.SetInfo(copy, image->Resolution(), spread);
        CImageInfo* result = nullptr;
        bool failed = false;
        if (page->ScannerState & kStateAutoSize) {
            failed = rotate.IpFuncEx(image, result) != 0;
            if (failed) {
                DriverLogLine("imgRot.IpFuncEx failed");
            } else {
                image = result;
            }
            page->AddScaleWidth = image->Width();
            page->AddScaleLength = image->Height();
        } else {
            failed = rotate.IpFunc(image, result) != 0;
            if (failed) {
                DriverLogLine("imgRot.IpFunc failed");
            } else {
                image = result;
                if (spread && page->TrueWidth < image->Width()) {
                    const int width = image->Width();
                    image->CropLeft(width - std::max(page->TrueWidth, 0));
                    image->SetWidth(width);
                }
                const int width = std::min(image->Width(), page->TrueWidth);
                page->TrueWidth = width;
                image->SetWidth(std::max(width, 0));
                image->SetLineAlignment(4, 0);
                const int height = std::min(image->Height(), page->TrueLength);
                page->TrueLength = height;
                image->SetHeight(std::max(height, 0));
                DumpImage("DebugAfterImageRot", image);
            }
        }
        if (failed) image = ClipFallback(std::exchange(image, nullptr), page, flags);
        if (!image) return nullptr;
        page->Width = image->Width();
        page->Length = image->Height();
        DumpImage("DebugAfterImageRot", image);
    } catch (int code) {
        DriverLogF("SkewCorrectAndRotate error %d", code);
    }
    return image;
}

CImageInfo* FilterProcess::RemoveSlant(CImageInfo* image, FLTPARAM* page, std::uint32_t flags) {
    Image destination;
    bool mirrored = false;
    try {
        const bool autoSize = (page->ScannerState & kStateAutoSize) != 0;
        if (!autoSize && image->Height() < page->Length) {
            Image longer = Lengthened(*image, page->Length, 0);
            TraceDelete(image);
            delete image;
            image = longer.release();
        }
        // Dark columns at the right edge, as the slant removal expects at the sheet's end.
        for (int k = 3; k >= 1; --k)
            if (image->Width() >= k)
                image->DrawVerticalLine(image->Width() - k, 0, image->Height(), 0);
        mirrored = (page->ScannerState & kStateFront) && (page->ScannerState & kStateSpreadSize);
        if (mirrored) image->Mirror();
        const bool wasInverted = image->IsInverted();
        if (IsBitonal(*image)) image->SetNormal(1);
        destination.reset(image->CreateSameFormat());
        if (!destination || !destination->Buffer()) QX_FILTER_THROW(kErrNoMemory);
        int r = 0, w = 0, h = 0;
        double angle = 0;
        {
            std::lock_guard<std::mutex> lock(g_slantLock);
            CRemSlant slant;
            DumpImage("DebugDeskew", image);
            slant.SetMode(*image, IsSlantOptionOn());
            r = slant.Remove(destination.get(), image);
            w = slant.GetWidth();
            h = slant.GetHeight();
            angle = slant.GetSlant();
        }
        if (GetGeneralDword("DebugDeskewError", 0) != 0) r = 1;
        if (r != 0) {
            if (mirrored) image->Mirror();
            destination.reset();
            if (IsBitonal(*image)) image->SetInvert(wasInverted ? 1 : 0);
            image = ClipFallback(std::exchange(image, nullptr), page, flags);
        } else {
            if (IsBitonal(*destination)) destination->SetInvert(wasInverted ? 1 : 0);
            DumpImage("DebugDeskew", destination.get());
            if (page->ScannerState & kStateAlternative) {
                CImgRot turn;
                turn.SetAngle(angle);
                std::memset(destination->Buffer(), 0, destination->BufferSize());
                turn.Rotate(destination.get(), image);
                TraceDelete(image);
                delete image;
                image = destination.release();
                page->ScannerState &= ~std::uint32_t{kStateDeskew};
                image = ClipFirst(std::exchange(image, nullptr), page, flags, nullptr);
                if (!image) QX_FILTER_THROW(kErrNoMemory);
            } else {
                TraceDelete(image);
                delete image;
                image = destination.release();
                if (autoSize) {
                    page->TrueWidth = w;
                    page->TrueLength = h;
                    DriverLogF("FLTSkewCorrection  TrueWidth=%d, TrueLength=%d", w, h);
                }
                ResizeTo(*image, page->TrueWidth, page->TrueLength);
            }
            if (mirrored) image->Mirror();
            DumpImage("DebugDeskew", image);
        }
        if (!image) return nullptr;
        page->Width = image->Width();
        page->Length = image->Height();
    } catch (int code) {
        DriverLogF("SkewCorrectAndRotate error %d", code);
    }
    return image;
}

}  // namespace vlm::filter
