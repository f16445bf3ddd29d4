// The filter pass, its objects, and the two pipelines that run the steps in order.

#include "FilterProcess/FilterProcess.h"

#include "CFilter/Filter.h"
#include "CFilter/VlmipFilters.h"
#include "FilterProcess/AddonFilter.h"
#include "FilterProcess/PageJoin.h"
#include "FilterProcess/Shading.h"

#include "VlmClassLib/DriverLog.h"
#include "VlmClassLib/Histogram.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace vlm::filter {

// Carries an image through a fixed chain of filter steps, either band by band or as a whole page.
// BeginFilterProcess picks one of two object sets by thread, empties it and creates the line
// counter that band processing needs; EndFilterProcess empties the set again. In both chains a
// step takes over the image and returns the one to use next, so the pointer passed in must not be
// used afterwards. Errors travel as thrown int codes, which the two entry methods log and pass on.
// Separately, a locked list holds references to loaded libraries until it is released.
FilterPassObjects::FilterPassObjects() = default;
// Goes through DeleteAll so that objects left at destruction are logged like the others.
FilterPassObjects::~FilterPassObjects() { DeleteAll(); }

namespace {

// The logged line number is the one inside this template, the same for every object, so the name
// is what tells the entries apart. An empty pointer is skipped without a log line.
template <typename T>
void DeleteTraced(std::unique_ptr<T>& object, const char* name) {
    if (!object) return;
    DriverLogF("%s(%d) : delete %s[nFilterIndex] 0x%08x", "FilterProcess.cpp", __LINE__, name,
               static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(object.get())));
    object.reset();
}

}  // namespace

// May be called repeatedly, since each pointer is null after its first deletion. A new member of
// the set has to be added here to be traced.
void FilterPassObjects::DeleteAll() {
    DeleteTraced(m_cfFilter, "m_cfFilter");
    DeleteTraced(m_cfBin, "m_cfBin");
    DeleteTraced(m_cfBinOcr, "m_cfBinOcr");
    DeleteTraced(m_cfEdge, "m_cfEdge");
    DeleteTraced(m_cfGmm, "m_cfGmm");
    DeleteTraced(m_cfBinFilter, "m_cfBinFilter");
    DeleteTraced(m_cfIsolateEraseEx, "m_cfIsolateEraseEx");
    DeleteTraced(m_cfHist, "m_cfHist");
    DeleteTraced(m_cfMedian, "m_cfMedian");
    DeleteTraced(m_cfAvgFilter, "m_cfAvgFilter");
    DeleteTraced(m_cfAddon, "m_cfAddon");
    DeleteTraced(m_cfShading, "m_cfShading");
}

// Holds one reference per module however often it is called. A repeated call can only supply a
// name that was missing; it never replaces an existing one.
void KeptLibraries::Keep(HMODULE module, const char* name) {
    if (!module) return;
    std::lock_guard<std::mutex> lock(m_lock);
    try {
        for (Kept& kept : m_kept) {
            if (kept.module != module) continue;
            // The assignment may run out of memory; the outer catch absorbs that, and the entry
            // keeps its reference.
            if (kept.name.empty() && name) kept.name = name;
            return;
        }
        // A module handle is an address inside the module: this takes a reference without
        // looking for the file again.
        HMODULE held = nullptr;
        if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                  reinterpret_cast<LPCWSTR>(module), &held))
            return;
        try {
            // If the list cannot grow, the reference just taken is given back, so each reference
            // held here has an entry that Release can find.
            m_kept.push_back({held, name ? name : ""});
        } catch (const std::bad_alloc&) {
            ::FreeLibrary(held);
        }
    } catch (const std::bad_alloc&) {
        // The name was not kept; the library still is.
    }
}

// Frees once per entry, matching the single reference that Keep took. The list is then cleared, so
// a second call frees nothing.
void KeptLibraries::Release() {
    std::lock_guard<std::mutex> lock(m_lock);
    for (const Kept& kept : m_kept) ::FreeLibrary(kept.module);
    m_kept.clear();
}

// Compares names without regard to case. Entries kept without a name cannot match, because an
// empty search name is refused. The handle comes back without a reference of its own, so it must
// not be relied on after Release.
HMODULE KeptLibraries::Find(const char* name) {
    if (!name || !*name) return nullptr;
    std::lock_guard<std::mutex> lock(m_lock);
    for (const Kept& kept : m_kept)
        if (::lstrcmpiA(kept.name.c_str(), name) == 0) return kept.module;
    return nullptr;
}

FilterProcess::FilterProcess() = default;
FilterProcess::~FilterProcess() = default;

// The filter thread uses set 0 and any other thread set 1. The index is stored in the page, and
// BlockFilterProcess finds its set through it instead of asking for the thread again.
void FilterProcess::BeginFilterProcess(FLTPARAM* page) {
    const int index = IsFilterThread() ? 0 : 1;
    page->FilterIndex = index;
    if (DriverLogOn()) {
        DriverLogF("BeginFilterProcess(pTIP=0x%08x)",
                   static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(page)));
        DriverLogF("  Width=%d  Length=%d  XRes=%d", page->Width, page->Length,
                   page->XRes.ToLong());
        DriverLogF("  nFilterIndex=%d", index);
    }
    // Objects that an earlier pass of this index left behind are deleted, not overwritten.
    FilterPassObjects& pass = Pass(index);
    // Emptying the set first also discards an old line counter, so the new pass starts with a
    // fresh one.
    pass.DeleteAll();
    try {
        pass.m_cfFilter = std::make_unique<CFilter>();
    } catch (const std::bad_alloc&) {
        QX_FILTER_THROW(kErrNoMemory);
    }
}

// The set is chosen by the calling thread, not by a page, so this has to run on the same side,
// filter thread or not, as the matching begin.
void FilterProcess::EndFilterProcess() {
    Pass(IsFilterThread() ? 0 : 1).DeleteAll();
    DriverLogLine("EndFilterProcess");
}

// Needs a begun pass, because the counter in m_cfFilter tells which part of the page a band is. A
// null band gives null and does not move the counter.
CImageInfo* FilterProcess::BlockFilterProcess(CImageInfo* band, FLTPARAM* page,
                                              std::uint32_t /*shadingData*/, CFilterParams* list) {
    if (!band) return nullptr;
    DriverLogF("BlockFilterProcess Start  pTIP=0x%08x",
               static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(page)));
    FilterPassObjects& pass = Pass(page->FilterIndex);
    if (!pass.m_cfFilter) QX_FILTER_THROW(kErrSoftware);  // no pass begun
    CFilter& counter = *pass.m_cfFilter;
    // Read before the band is added: position 0 marks the first band. A single band that covers
    // the page gets both flags.
    std::uint32_t flags = counter.GetPosition() == 0 ? kFirstBand : 0;
    // The incoming height is counted before the steps run, since they may return an image with a
    // different height. For a Length of 3300 and bands of 1024 lines, the count reaches 1024,
    // 2048, 3072 and 4096, so the fourth band is the last.
    counter.AddPosition(band->Height());
    if (counter.GetPosition() >= page->Length) flags |= kLastBand;
    // The steps own the band from here; whatever they return is ours until it is handed back.
    CImageInfo* image = band;
    try {
        image = RunBlockSteps(image, page, flags, list);
    } catch (int code) {
        // The memory map is written only for exhausted memory; other codes just leave a log line.
        if (code == kErrNoMemory) {
            DriverLogF("Error %d occurred in BlockFilterProcess", code);
            WriteMemoryMap();
        }
        DriverLogF("FilterProcess.cpp(%d) : nErr", __LINE__);
        // A failed last band still resets the counter, so the next page's first band is recognized
        // as such.
        if (flags & kLastBand) counter.SetPosition(0);
        throw;
    }
    // Steps that end without an image and without a throw are reported as lack of memory.
    if (!image) QX_FILTER_THROW(kErrNoMemory);
    if (flags & kLastBand) counter.SetPosition(0);
    DriverLogLine("BlockFilterProcess End");
    return image;
}

CImageInfo* FilterProcess::RunBlockSteps(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                         CFilterParams* list) {
    // Each step owns what it is given; on a throw it has already freed its image.
    image = ClipFirst(image, page, flags, list);
    // The grey-level steps come before Binarize, because thresholding discards the levels they
    // work on; the binary filter and dot removal follow it.
    image = ColorToGray(image, page, flags, list);
    image = GammaProcess(image, page, flags, list);
    image = AverageProcess(image, page, flags, list);
    image = EdgeProcess(image, page, flags, list);
    image = MedianProcess(image, page, flags, list);
    image = Binarize(image, page, flags, list, 0);
    image = BinaryFilter(image, page, flags, list);
    image = IsolatedDotErase(image, page, flags, list);
    image = MirrorPage(image, page, flags, list);
    image = AddonStep(image, page, flags, list);
    // Packing comes last, so the other steps see the image in its unpacked layout.
    return FLTPacking(image, page, flags, list);
}

// Processes the image in one go with kWholePage, so this method neither reads nor moves the line
// counter. Unlike the band version, it passes the shading data on to the steps.
CImageInfo* FilterProcess::PageFilterProcess(CImageInfo* image, FLTPARAM* page,
                                             std::uint32_t shadingData, CFilterParams* list) {
    if (!image) return nullptr;
    DriverLogF("PageFilterProcess Start  pTIP=0x%08x",
               static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(page)));
    try {
        image =
            RunPageSteps(image, page, kWholePage,
                         reinterpret_cast<void*>(static_cast<std::uintptr_t>(shadingData)), list);
    } catch (int code) {
        if (code == kErrNoMemory) {
            DriverLogF("Error %d occurred in PageFilterProcess", code);
            WriteMemoryMap();
        }
        DriverLogF("FilterProcess.cpp(%d) : nErr", __LINE__);
        throw;
    }
    if (!image) QX_FILTER_THROW(kErrNoMemory);
    DriverLogLine("PageFilterProcess End");
    return image;
}

// Contains steps that the band chain lacks: shading, hole removal, skew correction, outline mask,
// stretch, the 90 degree turn and the blank test. The order of the tables is the order of
// execution.
CImageInfo* FilterProcess::RunPageSteps(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                        void* shadingData, CFilterParams* list) {
    // Pairs a step with its dump name. Only methods with this exact signature fit; shading,
    // DeleteHole and Binarize take other arguments and are therefore called between the tables.
    struct Step {
        CImageInfo* (FilterProcess::*run)(CImageInfo*, FLTPARAM*, std::uint32_t, CFilterParams*);
        const char* dump;
    };
    image = SoftwareShading(image, page, shadingData);
    DumpImage("RowDebug", image);
    static constexpr Step kFirst[] = {{&FilterProcess::ClipFirst, "ClipDebug"},
                                      {&FilterProcess::ColorToGray, "Color2Gray"},
                                      {&FilterProcess::GammaProcess, "GammaDebug"},
                                      {&FilterProcess::AverageProcess, "AverageDebug"},
                                      {&FilterProcess::EdgeProcess, "EdgeDebug"},
                                      {&FilterProcess::MedianProcess, "GFltDebug"}};
    for (const Step& step : kFirst) {
        image = (this->*step.run)(image, page, flags, list);
        DumpImage(step.dump, image);
    }
    image = DeleteHole(image, page, list);
    DumpImage("FLT_DELETE_HOLE", image);
    static constexpr Step kMiddle[] = {{&FilterProcess::AddonStep, "AddonDebug"},
                                       {&FilterProcess::FLTSkewCorrection, "SizeDebug"},
                                       {&FilterProcess::OutlineMask, "MaskDebug"},
                                       {&FilterProcess::Stretch, "StrechDebug"}};
    for (const Step& step : kMiddle) {
        image = (this->*step.run)(image, page, flags, list);
        DumpImage(step.dump, image);
    }
    image = Binarize(image, page, flags, list, 0);
    DumpImage("BinDebug", image);
    static constexpr Step kLast[] = {{&FilterProcess::BinaryFilter, "FltDebug"},
                                     {&FilterProcess::IsolatedDotErase, "IsolateDebug"},
                                     {&FilterProcess::MirrorPage, "MirrorDebug"},
                                     {&FilterProcess::FltRotate90, "Rotate90"}};
    for (const Step& step : kLast) {
        image = (this->*step.run)(image, page, flags, list);
        DumpImage(step.dump, image);
    }
    // The hooks' return values are ignored, so a hook may change the image in place but must not
    // free or replace it.
    if (IsFilterThread()) {
        ModelImageHook1(image, page, list);
        ModelImageHook2(image, page, list);
    }
    image = FLTPacking(image, page, flags, list);
    // The test looks at the packed image and leaves its verdict in the page; the image itself is
    // handed back.
    return BlankPageTest(image, page, flags, list);
}

// The stored number is both switch and counter: 0 or a missing value means no dump. With
// GammaDebug set to 1, an 8-bit image goes to GammaDebug001.bmp and the value becomes 2. A null
// image is ignored, so the chain can call this after any step.
void FilterProcess::DumpImage(const char* name, const CImageInfo* image) {
    if (!image || !HasGeneralKey()) return;
    const std::uint32_t counter = GetGeneralDword(name, 0);
    if (counter == 0) return;
    char file[64];
    std::snprintf(file, sizeof file, "%s%03u.%s", name, counter,
                  image->Bps() == 16 ? "tif" : "bmp");
    const std::string path = GetTempFolder() + file;
    // 16-bit samples are written as TIFF and everything else as a bitmap, in line with the
    // extension chosen above.
    if (image->Bps() == 16) {
        image->WriteTiffFile(path.c_str());
    } else {
        image->WriteBitmapFile(path.c_str());
    }
    SetGeneralDword(name, counter + 1);
}

}  // namespace vlm::filter
