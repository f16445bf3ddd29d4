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

/// A page shorter than the block's length is lengthened with black lines to it.
void LengthenToBlock(CImageInfo*& image, int length) {
    if (image->Height() >= length) return;
    Image longer = Lengthened(*image, length, 0);
    TraceDelete(image);
    delete image;
    image = longer.release();
}

/// Dark columns at the right edge, as the slant removal expects at the sheet's end.
void DarkenRightEdge(CImageInfo& image) {
    constexpr int kColumns = 3;
    for (int k = kColumns; k >= 1; --k)
        if (image.Width() >= k) image.FillColumn(image.Width() - k, 0, image.Height(), 0);
}

/// What the slant removal found and made: 0 for success, the straightened size, the slant.
struct SlantFound {
    int result = 0, width = 0, height = 0;
    double angle = 0;
};

SlantFound RemoveSlantInto(FilterProcess& process, CImageInfo& destination, CImageInfo& image,
                           bool option) {
    std::lock_guard<std::mutex> lock(g_slantLock);
    CRemSlant slant;
    process.KeepLibrary(slant);
    SlantFound found;
    slant.SetMode(image, option);
    found.result = slant.Remove(&destination, &image);
    found.width = slant.GetWidth();
    found.height = slant.GetHeight();
    found.angle = slant.GetSlant();
    return found;
}

/// The alternative way: the page itself turned by the found slant, then clipped as a page
/// without deskew.
void TurnBySlant(FilterProcess& process, Image& straightened, CImageInfo*& image, FLTPARAM* page,
                 std::uint32_t flags, double angle) {
    CImgRot turn;
    process.KeepLibrary(turn);
    turn.SetAngle(angle);
    std::memset(straightened->Buffer(), 0, straightened->BufferSize());
    turn.Rotate(straightened.get(), image);
    TraceDelete(image);
    delete image;
    image = straightened.release();
    page->ScannerState &= ~std::uint32_t{kStateDeskew};
    image = process.ClipFirst(std::exchange(image, nullptr), page, flags, nullptr);
    if (!image) QX_FILTER_THROW(kErrNoMemory);
}

/// The straightened page in place of the page, at the block's size; with automatic size the
/// block takes the size the slant removal found.
void TakeStraightened(Image& straightened, CImageInfo*& image, FLTPARAM* page,
                      const SlantFound& found) {
    TraceDelete(image);
    delete image;
    image = straightened.release();
    if (page->ScannerState & kStateAutoSize) {
        page->TrueWidth = found.width;
        page->TrueLength = found.height;
        DriverLogF("FLTSkewCorrection  TrueWidth=%d, TrueLength=%d", found.width, found.height);
    }
    ResizeTo(*image, page->TrueWidth, page->TrueLength);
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
        KeepLibrary(rotate.GetHandle());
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
    // An error leaves the page that stands at that moment: the input, or what replaced it, given
    // back unmirrored and in the input's form, as a failed slant removal gives it.
    Image destination;
    bool mirrored = false, wasInverted = false, prepared = false;
    const auto unprepare = [&] {
        if (!prepared) return;
        prepared = false;
        if (mirrored) image->Mirror();
        if (IsBitonal(*image)) image->SetInvert(wasInverted ? 1 : 0);
    };
    try {
        if (!(page->ScannerState & kStateAutoSize)) LengthenToBlock(image, page->Length);
        DarkenRightEdge(*image);
        mirrored = (page->ScannerState & kStateFront) && (page->ScannerState & kStateSpreadSize);
        wasInverted = image->IsInverted();
        prepared = true;
        if (mirrored) image->Mirror();
        if (IsBitonal(*image)) image->SetNormal(1);
        destination.reset(image->CreateSameFormat());
        if (!destination || !destination->Buffer()) QX_FILTER_THROW(kErrNoMemory);
        DumpImage("DebugDeskew", image);
        SlantFound found = RemoveSlantInto(*this, *destination, *image, IsSlantOptionOn());
        if (GetGeneralDword("DebugDeskewError", 0) != 0) found.result = 1;
        if (found.result != 0) {
            destination.reset();
            unprepare();
            image = ClipFallback(std::exchange(image, nullptr), page, flags);
        } else {
            const bool turn = (page->ScannerState & kStateAlternative) != 0;
            // The turn below writes the input's working form over the straightened page: that
            // one is given the input's own form only once it is made.
            if (!turn && IsBitonal(*destination)) destination->SetInvert(wasInverted ? 1 : 0);
            DumpImage("DebugDeskew", destination.get());
            if (turn)
                TurnBySlant(*this, destination, image, page, flags, found.angle);
            else
                TakeStraightened(destination, image, page, found);
            // Until here the page that stands, the input or what replaced it, is mirrored; the
            // straightened page already has the input's form, the turned one gets it now.
            prepared = false;
            if (turn && IsBitonal(*image)) image->SetInvert(wasInverted ? 1 : 0);
            if (mirrored) image->Mirror();
            DumpImage("DebugDeskew", image);
        }
        if (!image) return nullptr;
        page->Width = image->Width();
        page->Length = image->Height();
    } catch (int code) {
        DriverLogF("SkewCorrectAndRotate error %d", code);
        if (image) unprepare();
    }
    return image;
}

}  // namespace vlm::filter
