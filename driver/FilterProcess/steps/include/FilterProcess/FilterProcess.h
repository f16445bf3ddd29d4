#pragma once
// The software filter pipeline of the model driver: the filter pass with its objects, the band and
// the whole-page pipelines, and every step, each a virtual operation that a model may replace.
// The model driver derives from FilterProcess and answers the few questions that the steps ask of
// it (its thread, its General key, its tag messages).
//
// Ownership: a step owns its image from the call on. It returns the image that replaces it and has
// deleted every image that it replaced; a null image in gives null out. A step that throws has
// freed its image first, so that the pipelines free nothing twice; a model's own step keeps that
// contract. Errors are thrown driver codes (int).

#include "FilterProcess/FilterTrace.h"
#include "FilterProcess/FltPara.h"

#include "CFilter/Filter.h"

#include "VlmClassLib/ImageInfo.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vlm {
class CFilter;
class CGamma;
class CEdge;
class CMedian;
class CAvgFilter;
class CIsolateEraseEx;
class CHistogram;
}  // namespace vlm

namespace sdk {
class SDKMsgDataBaseC;
class SDKMsgDataListC;
}  // namespace sdk

namespace vlm::filter {

class CFilterParams;
class CFilterAddon;
class CShading;
struct ShadingDataBlock;
struct BlankThresholdTable;

/// The objects of one filter pass, made on first use and deleted when the pass ends.
struct FilterPassObjects {
    FilterPassObjects();
    ~FilterPassObjects();
    FilterPassObjects(const FilterPassObjects&) = delete;
    FilterPassObjects& operator=(const FilterPassObjects&) = delete;

    /// Deletes what is set, in the order of the members, tracing each.
    void DeleteAll();

    std::unique_ptr<CFilter> m_cfFilter;  // the pass's band line counter
    std::unique_ptr<CFilter> m_cfBin;
    std::unique_ptr<CFilter> m_cfBinOcr;
    std::unique_ptr<CEdge> m_cfEdge;
    std::unique_ptr<CGamma> m_cfGmm;
    std::unique_ptr<CFilter> m_cfBinFilter;
    std::unique_ptr<CIsolateEraseEx> m_cfIsolateEraseEx;
    std::unique_ptr<CHistogram> m_cfHist;
    std::unique_ptr<CMedian> m_cfMedian;
    std::unique_ptr<CAvgFilter> m_cfAvgFilter;
    std::unique_ptr<CFilterAddon> m_cfAddon;
    std::unique_ptr<CShading> m_cfShading;
};

/// References on outside libraries that keep them loaded while they are held: a filter pass
/// makes its library wrappers anew, and a library that no wrapper holds between two pages would
/// be loaded again, searched for and started, for every page. As a thread's held libraries, the
/// wrappers made on that thread take them without searching for them again.
class KeptLibraries : public HeldLibraries {
public:
    KeptLibraries() = default;
    ~KeptLibraries() { Release(); }
    KeptLibraries(const KeptLibraries&) = delete;
    KeptLibraries& operator=(const KeptLibraries&) = delete;
    /// Takes a reference on the loaded library `module`, loaded under `name` (empty when not
    /// known), unless one is held already; without memory for it nothing is kept. Never throws.
    void Keep(HMODULE module, const char* name = "");
    /// Gives every reference back.
    void Release();
    HMODULE Find(const char* name) override;

private:
    struct Kept {
        HMODULE module;
        std::string name;
    };
    std::mutex m_lock;  // the two passes may run on two threads
    std::vector<Kept> m_kept;
};

class FilterProcess {
public:
    FilterProcess();
    virtual ~FilterProcess();
    FilterProcess(const FilterProcess&) = delete;
    FilterProcess& operator=(const FilterProcess&) = delete;

    // ---- the pass and the pipelines ----
    virtual void BeginFilterProcess(FLTPARAM* page);
    virtual void EndFilterProcess();
    /// The libraries of the binarisers and of the skew correction that passes made stay loaded
    /// from page to page and sheet to sheet until this runs or the driver goes.
    void ReleaseKeptLibraries() { m_keptLibraries.Release(); }
    /// Keeps the loaded library `module` until `ReleaseKeptLibraries`. Never throws.
    void KeepLibrary(HMODULE module) { m_keptLibraries.Keep(module); }
    /// Keeps the library that `holder` has loaded, under its name. Never throws.
    void KeepLibrary(const CLibraryLoader& holder) {
        m_keptLibraries.Keep(holder.GetHandle(), holder.GetLibraryName());
    }
    /// The kept libraries, for the wrappers of a thread to take (`SetThreadLibraries`).
    HeldLibraries& KeptLibrarySource() { return m_keptLibraries; }
    /// The band steps on one band of the page.
    virtual CImageInfo* BlockFilterProcess(CImageInfo* band, FLTPARAM* page,
                                           std::uint32_t shadingData, CFilterParams* list);
    /// The page steps on a whole page.
    virtual CImageInfo* PageFilterProcess(CImageInfo* image, FLTPARAM* page,
                                          std::uint32_t shadingData, CFilterParams* list);

    // ---- band steps ----
    virtual CImageInfo* ClipFirst(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                  CFilterParams* list);
    virtual CImageInfo* ColorToGray(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                    CFilterParams* list);
    virtual CImageInfo* GammaProcess(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                     CFilterParams* list);
    virtual CImageInfo* AutoExposure(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                     CFilterParams* list);
    virtual CImageInfo* AverageProcess(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                       CFilterParams* list);
    virtual CImageInfo* EdgeProcess(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                    CFilterParams* list);
    virtual CImageInfo* MedianProcess(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                      CFilterParams* list);
    virtual CImageInfo* PreDetectPageSize(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                          CFilterParams* list);
    virtual CImageInfo* Unpack12BitSplit(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                         CFilterParams* list);
    virtual void GetPreDetectMargin(int* a, int* b);

    // ---- skew correction and orientation ----
    virtual CImageInfo* FLTSkewCorrection(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                          CFilterParams* list);
    virtual CImageInfo* SkewCorrectAndRotate(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                             CFilterParams* list);
    virtual int RecognizeDirection(CImageInfo* image, std::int32_t* direction);
    virtual CImageInfo* FltRotate90(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                    CFilterParams* list);
    virtual CImageInfo* MirrorPage(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                   CFilterParams* list);
    virtual bool IsSlantOptionOn() { return true; }

    // ---- binarisation and 1-bit clean-up ----
    virtual CImageInfo* Binarize(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                 CFilterParams* list, int which);
    virtual CImageInfo* BinaryFilter(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                     CFilterParams* list);
    virtual CImageInfo* IsolatedDotErase(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                         CFilterParams* list);
    virtual CImageInfo* OutlineMask(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                    CFilterParams* list);
    virtual CImageInfo* ToGray(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                               CFilterParams* list);
    virtual int GetDetectThreshold() { return 50; }
    virtual int GetMaskThreshold() { return GetDetectThreshold(); }
    virtual int GetMaskOffset() { return -800; }

    // ---- stretch, packing, the page's last steps ----
    virtual CImageInfo* Stretch(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                CFilterParams* list);
    virtual CImageInfo* FLTPacking(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                   CFilterParams* list);
    virtual CImageInfo* BlankPageTest(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                      CFilterParams* list);
    virtual CImageInfo* AddonStep(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                  CFilterParams* list);
    virtual CImageInfo* FilterImageInfo(CImageInfo* image, FLTPARAM* page, void* shadingData);
    virtual void FilterReleaseLine(FLTPARAM* page);
    /// The filler of a page that ended short, through the band steps: exactly the lines missing
    /// from its announced length, white; null when none are missing.
    virtual CImageInfo* FilterShortPageFiller(CFltParam& page);
    /// With interleaved sensor halves, the even samples of every line first, then the odd ones.
    virtual CImageInfo* ReorderInterleavedHalves(CImageInfo* image, FLTPARAM* page);
    virtual bool IsAutoColorAvailable() { return true; }

    // ---- the JPEG page path ----
    /// Joins a JPEG page's data messages (with room behind them for the JFIF header) and repairs,
    /// and when asked processes, the stream (RunRotaryJpeg). The list is emptied.
    virtual sdk::SDKMsgDataBaseC* JpegPageProcess(sdk::SDKMsgDataListC* jpegList, FLTPARAM* page,
                                                  std::uint32_t word, CFilterParams* list);
    /// Repairs a page's JPEG stream (JFIF header, the end of the data) and, when the page needs it,
    /// decodes it, runs the JPEG page steps and encodes it again. Takes the message; `capacity` is
    /// the bytes its buffer has room for. Answers the message that replaces it.
    virtual sdk::SDKMsgDataBaseC* RunRotaryJpeg(sdk::SDKMsgDataBaseC* message, FLTPARAM* page,
                                                std::uint32_t capacity, CFilterParams* list);
    /// Decodes a whole JPEG page into an image (the page is delivered uncompressed).
    virtual CImageInfo* ThawJpegPage(const std::uint8_t* data, std::uint32_t size, FLTPARAM* page);

    /// The image of a page buffer's raw transfer data: uncompressed lines behind a header that
    /// starts 0xFF 0xFF (Comp becomes 1), or a JPEG stream (Comp becomes 6). -4433 when the header
    /// or its offset does not lie inside the data, -4500 when no image comes of it.
    virtual CImageInfo* ImageFromRawPage(const std::uint8_t* data, std::uint32_t size,
                                         FLTPARAM* page);
    /// The JPEG data of a blank page of this geometry, made from the built-in 8 x 8 stream.
    virtual sdk::SDKMsgDataBaseC* CreateBlankJpegData(int width, int length, int bps, int spp);

    // ---- steps of other subjects, called by the pipelines ----
    virtual CImageInfo* SoftwareShading(CImageInfo* image, FLTPARAM* page, void* shadingData);
    virtual CImageInfo* DeleteHole(CImageInfo* image, FLTPARAM* page, CFilterParams* list);
    virtual CImageInfo* ModelImageHook1(CImageInfo* image, FLTPARAM* page, CFilterParams* list);
    virtual CImageInfo* ModelImageHook2(CImageInfo* image, FLTPARAM* page, CFilterParams* list);
    /// Non-zero when the page counts as blank.
    virtual int IsBlankPage(CImageInfo* image, int value1, int value2, int threshold);
    /// Joins two page images side by side (both are taken): bit 0 of `align` asks for lines of
    /// whole bytes; colour 1 fills black, any other white.
    virtual CImageInfo* PutImageOnSide(CImageInfo* left, CImageInfo* right, int align, int colour);

    /// The pass objects of a filter index (0 the filter thread, 1 any other thread).
    FilterPassObjects& Pass(int index) { return m_pass[index & 1]; }

    // ---- what the steps ask of the driver ----
    /// True on the driver's filter thread.
    virtual bool IsFilterThread() const = 0;
    /// A DWORD of the driver's General key, `fallback` without the key or the value.
    virtual std::uint32_t GetGeneralDword(const char* name, std::uint32_t fallback) = 0;
    /// Stores a DWORD of the General key; nothing without the key.
    virtual void SetGeneralDword(const char* name, std::uint32_t value) = 0;
    /// A string of the General key; empty without the key or the value.
    virtual std::string GetGeneralString(const char* name) = 0;
    /// True when the driver has a General key (no dump is made without one).
    virtual bool HasGeneralKey() = 0;
    /// The user's temporary folder, ending in a separator.
    virtual std::string GetTempFolder() = 0;
    /// Sends a long tag message to the application.
    virtual void PutTagMessage(std::int32_t tag, std::int32_t value) = 0;
    /// The speck-erase mode: 1 the 1-bit filter, 2 the isolated-dot eraser.
    virtual int GetGomiEraseMode() = 0;
    /// Writes the process's memory map to the log, after an out-of-memory error.
    virtual void WriteMemoryMap() = 0;
    /// Fills the record of an outside filter with the model's defaults for filter `type`; 1 when it
    /// did.
    virtual int GetFilterDefaults(void* record, int type) = 0;
    /// A data message of `bytes` bytes, tried again while memory is short; throws -4500.
    virtual sdk::SDKMsgDataBaseC* CreateDataMessage(std::int32_t bytes);
    /// The value of one of the driver's tags, by name.
    virtual std::int32_t GetTagValue(const char* name);
    /// The dark-pixel count that the scan flow measured for the page; false while it supplies none.
    virtual bool GetBlankMeasurement(double* count);
    /// The resolution addends of the blank test; this model's unless the driver keeps its own.
    virtual const BlankThresholdTable& GetBlankThresholds();
    /// The driver's shading record file; null when it has none.
    virtual const char* GetShadingFileName() = 0;
    /// The driver's folder in the maker's program folder (its module's base name), ending in a
    /// separator: shading records, light curves and histogram files live there.
    virtual std::string GetModelDataFolder() = 0;

    /// Writes `image` under the debug switch `name` when the switch is on, and counts it up.
    void DumpImage(const char* name, const CImageInfo* image);
    /// Writes `image` as `name` (a BMP file) in the temporary folder, the old one deleted first,
    /// only while the driver's "WriteImage" setting is on: a user's pages are not left on disk.
    void DumpFixedImage(const char* name, const CImageInfo* image);
    /// The driver's "WriteImage" setting; off until the driver answers, so that no page is left.
    virtual bool IsWriteImageOn() { return false; }

private:
    std::unique_ptr<CShading> BuildShading(const CImageInfo& image, const FLTPARAM& page,
                                           const ShadingDataBlock& data);
    void PrepareLightCurve(CShading& shading, const FLTPARAM& page, const ShadingDataBlock& data,
                           bool enhanced);
    std::unique_ptr<CFilter> MakeBinarizer(CImageInfo& source, const CFltParam& view);
    void WriteGammaFiles(const CGamma& gamma);
    void WriteHistogram(const CHistogram& histogram, const std::string& name);
    CImageInfo* RunBlockSteps(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                              CFilterParams* list);
    CImageInfo* RunPageSteps(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                             void* shadingData, CFilterParams* list);
    CImageInfo* OrientPage(CImageInfo* image, FLTPARAM* page, CFilterParams* list);
    CImageInfo* FitPage(CImageInfo* image, FLTPARAM* page, std::uint32_t flags);
    CImageInfo* ClipFallback(CImageInfo* image, FLTPARAM* page, std::uint32_t flags);
    CImageInfo* RotateByCorners(CImageInfo* image, FLTPARAM* page, std::uint32_t flags);
    CImageInfo* RemoveSlant(CImageInfo* image, FLTPARAM* page, std::uint32_t flags);
    CImageInfo* RunBandFilter(CFilter& filter, CImageInfo* image, FLTPARAM* page,
                              std::uint32_t flags);

    std::array<FilterPassObjects, 2> m_pass;
    std::unique_ptr<BlankThresholdTable> m_blankThresholds;
    KeptLibraries m_keptLibraries;
};

/// A filter pass over a scope: begun when made, ended when `End` runs or the scope goes.
class FilterPassScope {
public:
    FilterPassScope(FilterProcess& driver, FLTPARAM* page) : m_driver(driver) {
        driver.BeginFilterProcess(page);
    }
    ~FilterPassScope() {
        try {
            End();
        } catch (...) {
        }
    }
    FilterPassScope(const FilterPassScope&) = delete;
    FilterPassScope& operator=(const FilterPassScope&) = delete;
    void End() {
        if (m_open) m_driver.EndFilterProcess();
        m_open = false;
    }

private:
    FilterProcess& m_driver;
    bool m_open = true;
};

/// The page block of a kept sheet re-read at the conditions of `reread` (a parameter set's
/// block): the whole delivered image is the page, at the re-read's depth and resolution, without
/// deskew, size detection, hole removal or crop. `final`: the page is delivered as 1-bit.
void PrepareRereadPage(FLTPARAM& page, const DefaultParamBlock& reread, bool final);

/// A resize through the platform's bitmap stretching; true when every stage succeeded.
bool StretchImageGdi(CImageInfo& destination, const CImageInfo& source, unsigned long rop,
                     int mode);

/// The quarter-turn destination of `image`: its height wide, its width high (rounded up to 8 for
/// 1-bit images), the same depth and sample order, resolution and inverted flag.
std::unique_ptr<CImageInfo> MakeTurnDestination(const CImageInfo& image, int order);

}  // namespace vlm::filter
