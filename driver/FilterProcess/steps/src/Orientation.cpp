// The orientation of a page: text-direction recognition with its upright turn, the turn by the
// page's rotation angle, the turn by 90 of the page-rotation setting, and the mirror.

#include "FilterProcess/FilterProcess.h"

#include "CFilter/Detectors.h"
#include "CFilter/VlmipFilters.h"
#include "FilterProcess/FilterParams.h"
#include "FilterProcess/QuarterTurn.h"

#include "VlmClassLib/DriverLog.h"
#include "VlmClassLib/ImageRecord.h"

#include <memory>
#include <utility>

namespace vlm::filter {
namespace {

using Image = std::unique_ptr<CImageInfo>;

// Turns or flips a page and hands back the image that replaces it. The quarter and half turns
// allocate a destination first and then give source and destination to Turned, which rotates,
// frees the source and returns the destination, so a caller must go on with the returned pointer
// alone. The mirror works in place and returns the pointer it was given. A step that fails frees
// the image it was handed before the exception leaves it.
constexpr std::int32_t kTagRecognizedAngle = 1841;

// Writes the log line only; the owner frees the image afterwards. A null pointer is skipped, so
// error paths can call it for an image that has already been moved away.
void TraceDelete(const CImageInfo* image) {
    if (image)
        DriverLogF("delete pImg 0x%08x",
                   static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(image)));
}

// Only the four exact multiples give a code, for example 270 gives 4. Anything else, including -90
// or 360, gives 0, the value OrientPage also reports when recognition failed.
std::int32_t AngleCode(std::int32_t angle) {
    switch (angle) {
    case 0:
        return 1;
    case 90:
        return 2;
    case 180:
        return 3;
    case 270:
        return 4;
    default:
        return 0;
    }
}

void TraceImage(const char* what, const CImageInfo& image) {
    DriverLogF("%s : w=%d,h=%d,sync=%d,bps=%d,spp=%d,ord=%d", what, image.Width(), image.Height(),
               image.Sync(), image.Bps(), image.Spp(), image.RGBOrder());
}

Image SameFormat(const CImageInfo& image) {
    Image copy;
    try {
        copy.reset(image.CreateSameFormat());
    } catch (const std::bad_alloc&) {
        QX_FILTER_THROW(kErrNoMemory);
    }
    // A null buffer counts as a failed allocation only when the image should have bytes; an image
    // without lines has size 0 and passes.
    if (!copy || (!copy->Buffer() && copy->BufferSize() != 0)) QX_FILTER_THROW(kErrNoMemory);
    return copy;
}

// The formats that the mirror handles: 1-bit and 8-bit grey, 8-bit colour in either sample order.
bool IsMirrorable(const CImageInfo& image) {
    if (image.Bps() == 1) return image.Spp() == 1;
    return image.Bps() == 8 && (image.Spp() == 1 || image.Spp() == 3);
}

// Turns `image` by `angle` into `destination`, which replaces it.
CImageInfo* Turned(Image image, Image destination, int angle) {
    try {
        // Source and destination are both held by value here, so a throw frees both; the catch
        // only logs them first.
        RotateImage(*destination, *image, angle);
    } catch (int) {
        TraceDelete(image.get());
        TraceDelete(destination.get());
        throw;
    }
    // The double remainder brings negative angles into range: -90 gives 90, -270 gives 90 and 180
    // gives 0. After a quarter turn the line count is set to the source width, which removes the
    // padding lines that MakeTurnDestination adds to a 1-bit image.
    if ((angle % 180 + 180) % 180 == 90) destination->SetHeight(image->Width());
    TraceDelete(image.get());
    return destination.release();
}

}  // namespace

std::unique_ptr<CImageInfo> MakeTurnDestination(const CImageInfo& image, int order) {
    const bool bitonal = image.Bps() == 1 && image.Spp() == 1;
    // The destination swaps width and height. For 1-bit data the line count is rounded up to a
    // multiple of 8, so a source 1001 pixels wide gets 1008 lines, and Turned cuts them back to
    // 1001.
    const int lines = bitonal ? (image.Width() + 7) / 8 * 8 : image.Width();
    Image turned;
    try {
        turned =
            std::make_unique<CImageInfo>(image.Height(), lines, image.Bps(), image.Spp(), order);
    } catch (const std::bad_alloc&) {
        QX_FILTER_THROW(kErrNoMemory);
    }
    if (!turned->Buffer() && turned->BufferSize() != 0) QX_FILTER_THROW(kErrNoMemory);
    turned->SetResolution(image.XResolution(), image.YResolution());
    turned->SetInvertedFlag(image.IsInverted());
    return turned;
}

CImageInfo* FilterProcess::OrientPage(CImageInfo* image, FLTPARAM* page, CFilterParams* list) {
    Image held(image);
    // With recognition on, every path below returns, so ImageRotateAngle has no effect on such a
    // page.
    if (page->ScannerState & kStateDirectionRecognition) {
        CRecognizeDirection recognizer;
        CImageInfo* recognition = list ? recognizer.AttachFilterImage(list) : nullptr;
        if (!recognition) {
            // Without an attached image the page itself is examined, and its resolution is
            // overwritten with the page's values first.
            recognition = held.get();
            recognition->SetResolution(page->XRes.ToLong(), page->YRes.ToLong());
        }
        std::int32_t angle = 0;
        const int r = RecognizeDirection(recognition, &angle);
        // The tag is sent on failure too, with code 0, and before the decision whether to turn the
        // page.
        PutTagMessage(kTagRecognizedAngle, r == 0 ? AngleCode(angle) : 0);
        if (r != 0) return held.release();
        // The source is named through the raw pointer because held may already be empty when
        // SameFormat is evaluated; the object itself lives on in Turned's parameter.
        if (angle == 180) return Turned(std::move(held), SameFormat(*image), 180);
        // A quarter turn changes the page size, so it is made only with kStateAutoSize; otherwise
        // the page goes back unturned although its angle was reported.
        if ((angle == 90 || angle == 270) && (page->ScannerState & kStateAutoSize)) {
            Image turned = MakeTurnDestination(*held, held->RGBOrder());
            // The new size is taken before the move below leaves turned empty.
            page->AddScaleWidth = turned->Width();
            page->AddScaleLength = turned->Height();
            return Turned(std::move(held), std::move(turned), -angle);
        }
        return held.release();
    }
    if (page->ImageRotateAngle != 0) {
        DriverLogF("ImplementRotate angle=%d", page->ImageRotateAngle);
        TraceImage("RotateSrcImage", *held);
        Image turned = page->ImageRotateAngle == 180 ? SameFormat(*held)
                                                     : MakeTurnDestination(*held, held->RGBOrder());
        TraceImage("RotateDstImage", *turned);
        return Turned(std::move(held), std::move(turned), page->ImageRotateAngle);
    }
    return held.release();
}

// Returns the recognizer's result, 0 for success, and stores the angle if direction is not null.
// Data that is not 1-bit is first binarized into a temporary image with the same size and
// resolution.
int FilterProcess::RecognizeDirection(CImageInfo* image, std::int32_t* direction) {
    CRecognizeDirection recognizer;
    std::int32_t found = 0;
    int r = 0;
    if (image->Bps() == 1) {
        r = recognizer.Recognize(image->GetInfo(), &found);
    } else {
        CBinalise binarizer(0, 128, -1);
        CImageInfo bits(image->Width(), image->Height(), 1, 1, static_cast<int>(LINE_ORDER));
        bits.SetResolution(image->XResolution(), image->YResolution());
        binarizer.Run(&bits, image);
        r = recognizer.Recognize(bits.GetInfo(), &found);
    }
    DriverLogF("CRecognizeDirection: txo_err = %d", r);
    if (direction) *direction = found;
    return r;
}

CImageInfo* FilterProcess::FltRotate90(CImageInfo* image, FLTPARAM* page, std::uint32_t,
                                       CFilterParams*) {
    if (!image || !(page->ScannerState & kStateRotatePage)) return image;
    Image held(image);
    // Images with more than one sample per pixel are refused; held frees the image on this throw.
    if (held->Spp() > 1) QX_FILTER_THROW(kErrSoftware);
    const int angle = (page->ScannerState & kStateFront) ? 90 : -90;
    DriverLogLine("FltRotate90 start");
    try {
        Image turned = MakeTurnDestination(*held, static_cast<int>(LINE_ORDER));
        CImageInfo* result = Turned(std::move(held), std::move(turned), angle);
        DriverLogLine("FltRotate90 end");
        return result;
    } catch (int code) {
        TraceDelete(held.get());  // still ours when no new image could be made
        DriverLogF("FltRotate90 error %d", code);
        throw;
    }
}

CImageInfo* FilterProcess::MirrorPage(CImageInfo* image, FLTPARAM* page, std::uint32_t,
                                      CFilterParams*) {
    if (!image || !(page->ScannerState & kStateMirror)) return image;
    // A band that an earlier step left without lines has nothing to mirror.
    if (!IsMirrorable(*image) || (image->Height() > 0 && !image->Mirror())) {
        DriverLogLine("MirrorPage: format not handled");
        TraceDelete(image);
        delete image;
        QX_FILTER_THROW(kErrSoftware);
    }
    return image;
}

}  // namespace vlm::filter
