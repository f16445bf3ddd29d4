// Grey to 1-bit with the binarizer of the page's settings, the 1-bit clean-up filters, the outline
// mask, and the way back to grey.

#include "FilterProcess/FilterProcess.h"

#include "CFilter/Detectors.h"
#include "CFilter/Engines.h"
#include "CFilter/VlmipFilters.h"

#include "VlmClassLib/DriverLog.h"
#include "VlmClassLib/ImageRecord.h"

#include <memory>

namespace vlm::filter {
namespace {

using Image = std::unique_ptr<CImageInfo>;

void TraceDelete(const CImageInfo* image) {
    if (image)
        DriverLogF("delete pImg 0x%08x",
                   static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(image)));
}

Image NewImage(int width, int height, int bps, int spp, int order) {
    try {
        auto image = std::make_unique<CImageInfo>(width, height, bps, spp, order);
        if (!image->Buffer() && image->BufferSize() != 0) QX_FILTER_THROW(kErrNoMemory);
        return image;
    } catch (const std::bad_alloc&) {
        QX_FILTER_THROW(kErrNoMemory);
    }
}

template <typename T, typename... Args>
std::unique_ptr<CFilter> Make(Args&&... args) {
    try {
        return std::make_unique<T>(std::forward<Args>(args)...);
    } catch (const std::bad_alloc&) {
        QX_FILTER_THROW(kErrNoMemory);
    }
}

// The band operation that the flags select.
int RunBand(CFilter& filter, CImageInfo* destination, CImageInfo* source, std::uint32_t flags) {
    const bool first = (flags & kFirstBand) != 0, last = (flags & kLastBand) != 0;
    if (first && last) return filter.Run(destination, source);
    if (first) return filter.Start(destination, source);
    if (last) return filter.Finish(destination, source);
    return filter.Cont(destination, source);
}

}  // namespace

CImageInfo* FilterProcess::Binarize(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                    CFilterParams*, int which) {
    if (!image) return nullptr;
    CFltParam view(*page);
    if (page->TrueBitsPerSample == 1 && image->BitsPerPixel() == 8) {
        Image source(image), bits;
        try {
            FilterPassObjects& pass = Pass(page->FilterIndex);
            auto& slot = which ? pass.m_cfBinOcr : pass.m_cfBin;
            if (!slot) {
                slot = MakeBinarizer(*source, view);
                KeepLibrary(*slot);
            }
            bits = NewImage(source->Width(), source->Height(), 1, page->TrueSamplesPerPixel,
                            static_cast<int>(LINE_ORDER));
            bits->SetResolution(source->XResolution(), source->YResolution());
            bits->SetInvertedFlag(false);
            // An unwritten page must fail, not go on as a good one.
            if (slot->MadeNoImage(RunBand(*slot, bits.get(), source.get(), flags)))
                QX_FILTER_THROW(kErrSoftware);
            TraceDelete(source.get());
            source.reset();
            // The binarizers write 1 for black.
            bits->SetInvertedFlag(true);
            if (page->Photo != 0) bits->SetNormal(1);
            return bits.release();
        } catch (int code) {
            DriverLogF("Binarize error %d", code);
            TraceDelete(source.get());
            TraceDelete(bits.get());
            return nullptr;
        }
    }
    if (page->TrueBitsPerSample == 1 && image->Bps() == 1 && page->Photo == 0) image->SetNormal(0);
    return image;
}

std::unique_ptr<CFilter> FilterProcess::MakeBinarizer(CImageInfo& source, const CFltParam& view) {
    if (view.IsTextEnhanceBinarize()) {
        source.SetLineAlignment(4, 0);
        switch (view.GetTextEnhancedMode()) {
        case 0: {
            std::unique_ptr<CFilter> advanced = Make<CAdvBinarize>();
            GetFilterDefaults(&static_cast<CAdvBinarize&>(*advanced).GetParameters(), 1);
            return advanced;
        }
        case 1: {
            std::unique_ptr<CFilter> table = Make<CTableOutEx>();
            static_cast<CTableOutEx&>(*table).SetBrightness(view->TextEnhancedBrightness);
            return table;
        }
        case 3:
            return Make<CBinalise>(8, view.GetTextEnhancedBrightness(),
                                   view.GetTextEnhancedContrast());
        default:
            QX_FILTER_NO_CODE();
        }
    }
    if (view.IsTextEnhance()) return Make<CBinalise>(1, 128, -1);
    if (view.IsAlternative()) return Make<CBinalise>(0, 128, -1);
    return Make<CBinalise>(0, 255 - view.GetBrightness(), -1);
}

CImageInfo* FilterProcess::BinaryFilter(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                        CFilterParams*) {
    if (!image || image->Bps() != 1) return image;
    CFltParam view(*page);
    if (view.IsAnyBinaryCleanup()) {
        auto& filter = Pass(page->FilterIndex).m_cfBinFilter;
        int bits = 0;
        if (!filter) {
            if (view.IsNotchErase()) bits |= 0x3;
            if (view.IsGomiErase() && GetGomiEraseMode() == 1) bits |= 0xC;
            if (view.IsThinLine()) bits |= 0x300;
        }
        // No filter to run (speck erase by the other eraser): the inversion below still applies.
        if (filter || bits != 0) {
            Image source(image), out;
            image = nullptr;
            try {
                if (!filter) filter = Make<CBinFilter>(bits);
                const bool lastOfSeveral = (flags & kLastBand) && !(flags & kFirstBand);
                out = lastOfSeveral ? NewImage(source->Width(), source->Height() + 1, source->Bps(),
                                               source->Spp(), static_cast<int>(LINE_ORDER))
                                    : Image(source->CreateSameFormat());
                if (!out || !out->Buffer()) QX_FILTER_THROW(kErrNoMemory);
                out->SetResolution(source->XResolution(), source->YResolution());
                out->SetInvertedFlag(source->IsInverted());
                RunBand(*filter, out.get(), source.get(), flags);
                TraceDelete(source.get());
                source.reset();
                image = out.release();
            } catch (int code) {
                DriverLogF("BinaryFilter error %d", code);
                TraceDelete(source.get());
                TraceDelete(out.get());
                image = nullptr;
            }
        }
    }
    if (image && page->TransparencyType == 1) image->InvertBuffer();
    return image;
}

CImageInfo* FilterProcess::IsolatedDotErase(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                            CFilterParams*) {
    if (!image || image->Bps() != 1 || !(page->ScannerState & kStateGomiErase) ||
        GetGomiEraseMode() != 2)
        return image;
    Image source(image), out;
    try {
        auto& eraser = Pass(page->FilterIndex).m_cfIsolateEraseEx;
        if (!eraser) {
            try {
                eraser = std::make_unique<CIsolateEraseEx>();
            } catch (const std::bad_alloc&) {
                QX_FILTER_THROW(kErrNoMemory);
            }
        }
        int lines = source->Height();
        if (!IsWhole(flags)) {
            CImageInfo empty(source->Width(), 0, source->Bps(), source->Spp(), source->RGBOrder());
            lines = RunBand(*eraser, &empty, source.get(), flags);
        }
        out = NewImage(source->Width(), lines, source->Bps(), source->Spp(), source->RGBOrder());
        out->SetResolution(source->XResolution(), source->YResolution());
        out->SetInvertedFlag(source->IsInverted());
        RunBand(*eraser, out.get(), source.get(), flags);
        TraceDelete(source.get());
        return out.release();
    } catch (int code) {
        DriverLogF("IsolatedDotErase error %d", code);
        TraceDelete(source.get());
        TraceDelete(out.get());
        return nullptr;
    }
}

CImageInfo* FilterProcess::OutlineMask(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                       CFilterParams*) {
    if (!image || !IsWhole(flags) || page->CropDetect == 0) return image;
    try {
        const bool flipped = image->Bps() == 1 && !image->IsInverted();
        if (flipped) image->SetInvert(1);
        if (image->XResolution() == 0 || image->YResolution() == 0)
            image->SetResolution(page->XRes.ToLong(), page->YRes.ToLong());
        {
            CDetectOutline outline;
            int a = 0, b = 0;
            GetPreDetectMargin(&a, &b);
            outline.SetMargins(a, b);
            outline.SetLevelA(GetMaskThreshold());
            outline.SetLevelB(GetMaskOffset());
            if (outline.Detect(image->GetInfo())) outline.Mask(image->GetInfo());
        }
        if (flipped) image->SetInvert(0);
        return image;
    } catch (int code) {
        DriverLogF("OutlineMask error %d", code);
        TraceDelete(image);
        delete image;
        return nullptr;
    }
}

CImageInfo* FilterProcess::ToGray(CImageInfo* image, FLTPARAM*, std::uint32_t, CFilterParams*) {
    if (!image) return nullptr;
    Image source(image);
    try {
        Image grey =
            NewImage(source->Width(), source->Height(), 8, 1, static_cast<int>(LINE_ORDER));
        source->SetInvert(1);
        CToGrayFilter convert(0);
        convert.Run(grey.get(), source.get());
        TraceDelete(source.get());
        return grey.release();
    } catch (int code) {
        DriverLogF("ToGray error %d", code);
        TraceDelete(source.get());
        return nullptr;
    }
}

}  // namespace vlm::filter
