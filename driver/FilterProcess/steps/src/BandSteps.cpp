// The first steps of both pipelines: clip, grey, gamma with exposure, average, edge, median, the
// page-size detection, and the 12-bit unpacking.

#include "FilterProcess/FilterProcess.h"

#include "CFilter/Detectors.h"
#include "CFilter/VlmipFilters.h"
#include "common/FaultGuard.h"
#include "FilterProcess/Packing.h"
#include "FilterProcess/PageHistogram.h"
#include "FilterProcess/Samples.h"

#include "VlmClassLib/DriverLog.h"
#include "VlmClassLib/Histogram.h"
#include "VlmClassLib/ImageRecord.h"
#include "common/UniqueHandle.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace vlm::filter {
namespace {

/// What the gamma tables are made for, above the true bits per sample in the mode word.
constexpr int kGammaAlternative = 0x100, kGammaTextBinarize = 0x200, kGammaTextEnhance = 0x80;
/// The edge emphasis of the alternative way, above the strength in the level word.
constexpr int kEdgeAlternativeBitonal = 0x400, kEdgeAlternative = 0xC00;
constexpr int kMidLevel = 128;  // the brightness that leaves the levels as they are

using Image = std::unique_ptr<CImageInfo>;

void TraceDelete(const CImageInfo* image) {
    if (image)
        DriverLogF("delete pImg 0x%08x",
                   static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(image)));
}

// Runs `work` on an image that the step owns: on a thrown code the image (and whatever `work` made
// and still holds) is deleted and the step answers null.
template <typename Work>
CImageInfo* Guarded(CImageInfo* image, Work work) {
    Image held(image);
    try {
        return work(held);
    } catch (int code) {
        DriverLogF("FilterProcess error %d", code);
        TraceDelete(held.get());
        return nullptr;
    } catch (const std::bad_alloc&) {
        TraceDelete(held.get());
        return nullptr;
    }
}

/// Pieces of work on the system's thread pool, whose threads outlast a call (starting threads for
/// each page would cost more than the work saves); the first piece runs on the calling thread, and
/// one that the pool does not take runs there too.
class SystemPoolSharing final : public WorkSharing {
public:
    void Run(int count, const std::function<void(int)>& work) override {
        if (count <= 0) return;
        qx::UniqueKernelHandle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        Call call{&work, done.Get(), {count - 1}};
        std::vector<Piece> pieces(static_cast<std::size_t>(count));
        for (int k = 1; k < count; ++k) {
            pieces[k] = {&call, k};
            if (!done || !::TrySubmitThreadpoolCallback(&RunPiece, &pieces[k], nullptr))
                Finish(pieces[k]);
        }
        work(0);
        if (done && call.left.load() > 0) ::WaitForSingleObject(done.Get(), INFINITE);
    }

private:
    struct Call {
        const std::function<void(int)>* work;
        HANDLE done;
        std::atomic<int> left;  // pieces after the first not yet done
    };
    struct Piece {
        Call* call = nullptr;
        int index = 0;
    };

    static void Finish(Piece& piece) {
        (*piece.call->work)(piece.index);
        if (piece.call->left.fetch_sub(1) == 1 && piece.call->done) ::SetEvent(piece.call->done);
    }
    static void CALLBACK RunPiece(PTP_CALLBACK_INSTANCE, void* piece) {
        Finish(*static_cast<Piece*>(piece));
    }
};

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
std::unique_ptr<T> Make(Args&&... args) {
    try {
        return std::make_unique<T>(std::forward<Args>(args)...);
    } catch (const std::bad_alloc&) {
        QX_FILTER_THROW(kErrNoMemory);
    }
}

}  // namespace

CImageInfo* FilterProcess::ClipFirst(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                     CFilterParams*) {
    if (!image) return nullptr;
    Image held(image);
    int before = 0;
    if (!(flags & 4u)) {
        // The band's lines are already counted: the page lines before it are the rest.
        const CFilter* counter = Pass(page->FilterIndex).m_cfFilter.get();
        before = counter ? std::max(0, counter->GetPosition() - held->Height()) : 0;
    }
    ClipToPage(*held, *page, flags, before);
    return held.release();
}

CImageInfo* FilterProcess::ColorToGray(CImageInfo* image, FLTPARAM* page, std::uint32_t,
                                       CFilterParams*) {
    if (!image || image->Spp() != 3 || page->TrueSamplesPerPixel != 1) return image;
    return Guarded(image, [&](Image& source) {
        // Colour of 16-bit samples is not converted.
        if (source->Bps() != 8) QX_FILTER_NO_CODE();
        Image grey =
            NewImage(source->Width(), source->Height(), 8, 1, static_cast<int>(LINE_ORDER));
        grey->SetResolution(source->XResolution(), source->YResolution());
        ColourToGrey(*source, *grey);
        TraceDelete(source.get());
        source.reset();
        return grey.release();
    });
}

CImageInfo* FilterProcess::GammaProcess(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                        CFilterParams* list) {
    image = AutoExposure(image, page, flags, list);
    if (!image) return nullptr;
    // The state bit is cheaper than the registry and gives the same answer.
    if (page->ScannerState & kStateDeviceGamma) return image;
    if (GetGeneralDword("Gamma Cancel", 0) != 0) return image;
    return Guarded(image, [&](Image& held) {
        CFltParam view(*page);
        auto& gamma = Pass(page->FilterIndex).m_cfGmm;
        if (!gamma) {
            const bool colour = page->TrueSamplesPerPixel == 3;
            const std::uint8_t* t0 = colour ? view.GetGammaFirst() : view.GetGammaGrey();
            const std::uint8_t* t1 = colour ? view.GetGammaSecond() : view.GetGammaGrey();
            const std::uint8_t* t2 = colour ? view.GetGammaThird() : view.GetGammaGrey();
            gamma = Make<CGamma>(page->UsedBitsPerSample, t0, t1, t2, 256);
            const bool negative = view.GetEffectiveNegaPosi() == 0;
            if (view.IsCustomGamma()) {
                if (GetGeneralDword("Brightness always enable", 0) != 0)
                    gamma->AddLevel(view.GetBrightness() - kMidLevel);
            } else {
                int mode = page->TrueBitsPerSample;
                if (view.IsAlternative()) mode |= kGammaAlternative;
                if (view.IsTextEnhanceBinarize()) {
                    mode |= kGammaTextBinarize;
                } else if (view.IsTextEnhance()) {
                    mode |= kGammaTextEnhance;
                }
                gamma->ComputeTables(held->BitsPerPixel(), mode, view.GetBrightness() - kMidLevel,
                                     view.GetContrast(), negative);
            }
            if (negative && (!view.IsCustomGamma() || view.IsNegaPosiAuto())) gamma->Complement();
            if (GetGeneralDword("GammaDebug", 0) != 0) WriteGammaFiles(*gamma);
        }
        CImageInfo before(*held);
        held->SetBps(8);
        gamma->Run(held.get(), &before);
        return held.release();
    });
}

void FilterProcess::WriteGammaFiles(const CGamma& gamma) {
    const std::uint8_t* table = gamma.GetTable(0);
    if (!table) return;
    const int n = gamma.GetEntryCount();
    if (FILE* text = std::fopen((GetTempFolder() + "GammaData.txt").c_str(), "w")) {
        for (int i = 0; i < n; ++i) std::fprintf(text, "%d\n", table[i]);
        std::fclose(text);
    }
    if (FILE* raw = std::fopen((GetTempFolder() + "GammaData.dat").c_str(), "wb")) {
        std::fwrite(table, 1, static_cast<std::size_t>(n), raw);
        std::fclose(raw);
    }
}

void FilterProcess::WriteHistogram(const CHistogram& histogram, const std::string& name) {
    if (name.empty() || !histogram.GetTable()) return;
    if (FILE* file = std::fopen((GetModelDataFolder() + name).c_str(), "w")) {
        for (std::size_t i = 0; i < histogram.GetCount(); ++i)
            std::fprintf(file, "%u\n", static_cast<unsigned>(histogram.GetTable()[i]));
        std::fclose(file);
    }
}

CImageInfo* FilterProcess::AutoExposure(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                        CFilterParams*) {
    if (!image) return nullptr;
    if (page->NegaPosi != 2 && page->Brightness != -3) return image;
    if (page->NegaPosi != 2) page->NegaPosiJudge = page->NegaPosi;
    if (!IsWhole(flags)) return image;
    try {
        CImageInfo centre(*image);
        const double p = GetGeneralDword("AE Area [%]", 60) / 100.0;
        centre.CropCenter(p);
        CHistogram histogram;
        SystemPoolSharing sharing;
        ComputePageHistogram(histogram, centre, page->UsedBitsPerSample, sharing);
        WriteHistogram(histogram, GetGeneralString("Hist Row File"));
        if (page->NegaPosi == 2) {
            CNPJudge judge;
            page->NegaPosiJudge = judge.Judge(histogram) ? 0 : 1;
        }
        if (page->Brightness == -3) {
            CAutoExposure exposure;
            exposure.SetFineAdjustment(page->AEFaintAdjustment);
            exposure.SetPolarity(page->NegaPosiJudge == 0);
            page->Brightness = exposure.Compute(histogram);
        }
        WriteHistogram(histogram, GetGeneralString("Hist File"));
    } catch (...) {
        // The exposure is a refinement: its failure leaves the page as it is.
    }
    return image;
}

CImageInfo* FilterProcess::AverageProcess(CImageInfo* image, FLTPARAM* page, std::uint32_t,
                                          CFilterParams*) {
    if (!image || !(page->ScannerState & kStateAlternative)) return image;
    return Guarded(image, [&](Image& held) {
        auto& average = Pass(page->FilterIndex).m_cfAvgFilter;
        if (!average) average = Make<CAvgFilter>(1);
        CImageInfo before(*held);
        average->Run(held.get(), &before);
        return held.release();
    });
}

CImageInfo* FilterProcess::RunBandFilter(CFilter& filter, CImageInfo* image, FLTPARAM* page,
                                         std::uint32_t flags) {
    Image held(image);
    const bool first = (flags & kFirstBand) != 0, last = (flags & kLastBand) != 0;
    if (first || !last) {
        CImageInfo out(*held);
        CImageInfo in(*held);
        if (first && last) {
            filter.Run(&out, &in);
        } else if (first) {
            filter.Start(&out, &in);
            held->SetHeight(std::min(out.Height(), held->Height()));
        } else {
            filter.Cont(&out, &in);
        }
        return held.release();
    }
    // The last band of several gets back the line that the filter held.
    Image finish = NewImage(held->Width(), held->Height() + 1, 8, page->TrueSamplesPerPixel,
                            static_cast<int>(LINE_ORDER));
    finish->SetResolution(held->XResolution(), held->YResolution());
    finish->SetInvertedFlag(held->IsInverted());
    filter.Finish(finish.get(), held.get());
    TraceDelete(held.get());
    return finish.release();
}

CImageInfo* FilterProcess::EdgeProcess(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                       CFilterParams*) {
    if (!image) return nullptr;
    if (page->ScannerState & kStateDeviceEdge) return image;
    if (GetGeneralDword("Edge Cancel", 0) != 0) return image;
    return Guarded(image, [&](Image& held) {
        auto& edge = Pass(page->FilterIndex).m_cfEdge;
        if (!edge) {
            int level = page->EdgeEmphasis;
            if (page->ScannerState & kStateAlternative)
                level |= page->TrueBitsPerSample == 1 ? kEdgeAlternativeBitonal : kEdgeAlternative;
            edge = Make<CEdge>(level);
        }
        return RunBandFilter(*edge, held.release(), page, flags);
    });
}

CImageInfo* FilterProcess::MedianProcess(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                         CFilterParams*) {
    if (!image) return nullptr;
    if (!(page->ScannerState & kStateMedian) && GetGeneralDword("Median", 0) == 0) return image;
    return Guarded(image, [&](Image& held) {
        auto& median = Pass(page->FilterIndex).m_cfMedian;
        if (!median) median = Make<CMedian>();
        return RunBandFilter(*median, held.release(), page, flags);
    });
}

void FilterProcess::GetPreDetectMargin(int* a, int* b) {
    if (a) *a = 2000;
    if (b) *b = 2000;
}

namespace {

// A fault inside the outside detector, a hardware one or an exception of its own, is caught here
// and reads as "not found"; a driver code passes on.
bool GuardedDetect(CDetectWidth& detector, CImageInfo& image) {
    IMGINFO* info = image.GetInfo();
    auto detect = [&] { detector.Detect(info); };
    try {
        return qx::RunCatchingFaults(detect);
    } catch (int) {
        throw;
    } catch (...) {
        return false;
    }
}

}  // namespace

CImageInfo* FilterProcess::PreDetectPageSize(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                             CFilterParams*) {
    if (!image || !IsWhole(flags) || !(page->ScannerState & kStateAutoSize)) return image;
    return Guarded(image, [&](Image& source) {
        if (source->XResolution() == 0 || source->YResolution() == 0)
            source->SetResolution(page->XRes.ToLong(), page->YRes.ToLong());
        CDetectWidth detector(!(page->ScannerState & kStateAlternative));
        const int height = source->Height() - page->UpperOffsetLine - page->LowerOffsetLine;
        detector.SetDefaultRect(0, page->UpperOffsetLine, source->Width(), height);
        int a = 0, b = 0;
        GetPreDetectMargin(&a, &b);
        detector.SetMargins(a, b);
        CFltParam view(*page);
        const int t = GetDetectThreshold();
        detector.SetThreshold(std::min(255, std::max(t, t + view.GetBrightness() - 128)));
        const bool flip = source->Bps() == 1 && source->Spp() == 1 && !source->IsInverted();
        if (flip) source->SetInvert(1);
        const bool found = GuardedDetect(detector, *source);
        if (flip) source->SetInvert(0);
        if (!found) QX_FILTER_THROW(kErrSoftware);
        int mm = (flags & kPreDetect)
                     ? static_cast<int>(GetGeneralDword("Pre Detect Page Size Margin[mm]", 10))
                     : 0;
        if (page->BorderMode == 3) mm += page->BoderMaginMM;
        detector.Inflate(mm * source->XResolution() * 10 / 254,
                         mm * source->YResolution() * 10 / 254);
        detector.ClipTo(source->GetRect());
        const ImageRect r = detector.GetResult();
        if (r.width < 1 || r.height < 1) QX_FILTER_THROW(kErrSoftware);
        Image clipped =
            NewImage(r.width, r.height, source->Bps(), source->Spp(), source->RGBOrder());
        clipped->SetResolution(source->XResolution(), source->YResolution());
        clipped->SetInvertedFlag(source->IsInverted());
        CClipImage clip;
        clip.SetRect(r.x, r.y, r.width, r.height);
        clip.Run(clipped.get(), source.get());
        TraceDelete(source.get());
        source.reset();
        DumpImage("AutoSizeDebug", clipped.get());
        page->XPosition += r.x;
        page->YPosition += r.y;
        page->AddScaleWidth = r.width;
        page->AddScaleLength = r.height;
        return clipped.release();
    });
}

CImageInfo* FilterProcess::Unpack12BitSplit(CImageInfo* image, FLTPARAM*, std::uint32_t,
                                            CFilterParams*) {
    if (!image || image->Bps() != 12) return image;
    return Guarded(image, [&](Image& source) {
        Image wide =
            NewImage(source->Width(), source->Height(), 16, source->Spp(), source->RGBOrder());
        wide->SetResolution(source->XResolution(), source->YResolution());
        wide->SetInvertedFlag(source->IsInverted());
        const int planes = source->RGBOrder() == static_cast<int>(LINE_ORDER) ? source->Spp() : 1;
        const int samples = source->Width() * (planes == 1 ? source->Spp() : 1);
        const std::size_t need = (static_cast<std::size_t>(samples) * 3 + 1) / 2;
        if (static_cast<std::size_t>(source->Sync()) < need ||
            static_cast<std::size_t>(source->LineBytes()) * source->Height() > source->BufferSize())
            QX_FILTER_THROW(kErrSoftware);
        for (int y = 0; y < source->Height(); ++y)
            for (int k = 0; k < planes; ++k)
                UnpackPacked12Split(reinterpret_cast<std::uint16_t*>(
                                        wide->Buffer() + y * wide->LineBytes() + k * wide->Sync()),
                                    source->Buffer() + y * source->LineBytes() + k * source->Sync(),
                                    samples);
        TraceDelete(source.get());
        source.reset();
        return wide.release();
    });
}

}  // namespace vlm::filter
