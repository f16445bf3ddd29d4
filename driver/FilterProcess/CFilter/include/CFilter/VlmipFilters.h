#pragma once
// Wrappers of the band filters and single functions of vlmip.dll. Each owns the parameter record
// that it hands to every call of its library; the record's first word is its size, the rest starts
// at 0.

#include "CFilter/Filter.h"
#include "VlmClassLib/Histogram.h"

#include "vlmip/vlmip.h"

#include <array>
#include <cstdint>
#include <memory>

namespace vlm {

/// The entries of one band filter, bound by name, all required.
struct BandEntryNames {
    const char* start;
    const char* cont;
    const char* finish;
    const char* run;
    const char* create;  ///< bound but not called; null when the library has none
    const char* release;
};

/// A filter over bands: Start, Cont, Finish and Run each call their entry with the destination,
/// the source and the record, then the library's error query. The release entry runs when the
/// filter goes, whether or not a handle was made, and the destructor's trace line after it.
template <typename Record>
class CBandFilter : public CFilter {
public:
    ~CBandFilter() override;
    int Start(CImageInfo* destination, CImageInfo* source) override;
    int Cont(CImageInfo* destination, CImageInfo* source) override;
    int Finish(CImageInfo* destination, CImageInfo* source) override;
    int Run(CImageInfo* destination, CImageInfo* source) override;
    std::int32_t SetPosition(std::int32_t position) override;
    std::int32_t GetPosition() const override;
    Record& GetRecord() { return m_record; }

protected:
    using Entry = int(QX_CDECL*)(IMGINFO*, const IMGINFO*, Record*);
    using Release = int(QX_CDECL*)(Record*);
    enum class Band { kStart, kCont, kFinish, kRun };

    /// `position`: the record word that holds the band position, or null for the filter's own.
    CBandFilter(const BandEntryNames& names, std::int32_t Record::*position, bool startResets);
    /// Before each call; the destination record passed may be replaced (null for none).
    virtual IMGINFO* Prepare(Band band, CImageInfo* destination, CImageInfo* source);

    Record m_record{};

private:
    int Call(Band band, Entry entry, CImageInfo* destination, CImageInfo* source);

    Entry m_start = nullptr;
    Entry m_cont = nullptr;
    Entry m_finish = nullptr;
    Entry m_run = nullptr;
    Release m_release = nullptr;
    std::int32_t Record::*m_position;
    bool m_startResets;
};

class CEdge : public CBandFilter<EdgeParam> {
public:
    explicit CEdge(int level);
    const char* GetClassName() const override { return "CEdge"; }
};

class CMedian : public CBandFilter<MedianParam> {
public:
    CMedian();
    const char* GetClassName() const override { return "CMedian"; }
};

class CAvgFilter : public CBandFilter<AvgFilterParam> {
public:
    explicit CAvgFilter(int level);
    const char* GetClassName() const override { return "CAvgFilter"; }
};

class CBinFilter : public CBandFilter<BinFilterParam> {
public:
    explicit CBinFilter(int level);
    const char* GetClassName() const override { return "CBinFilter"; }
};

/// Isolated-dot erase: tells the library the source's photometric sense before every call, and
/// passes no destination to a band call when the destination has no buffer.
class CIsolateEraseEx : public CBandFilter<EraseDotParam> {
public:
    CIsolateEraseEx();
    const char* GetClassName() const override { return "CIsolateEraseEx"; }

protected:
    IMGINFO* Prepare(Band band, CImageInfo* destination, CImageInfo* source) override;
};

/// Binarisation: every band call is the same entry.
class CBinalise : public CEveryBandFilter {
public:
    /// A mode of -1 makes no handle; a negative slice level keeps the one from the brightness.
    CBinalise(int mode, int brightness, int sliceLevel);
    ~CBinalise() override;
    const char* GetClassName() const override { return "CBinalise"; }
    int SetMode(int mode);
    int SetBrightness(int brightness);
    std::int32_t SetPosition(std::int32_t position) override;
    std::int32_t GetPosition() const override { return m_record.position; }
    BinalizeParam& GetRecord() { return m_record; }

private:
    int Binalize(CImageInfo* destination, CImageInfo* source);
    int EachBand(CImageInfo* destination, CImageInfo* source) override {
        return Binalize(destination, source);
    }

    BinalizeParam m_record{};
    decltype(&BinalizeRectEx) m_binalize = nullptr;
    decltype(&CreateBinalizeHandle) m_create = nullptr;
    decltype(&ReleaseBinalizeHandle) m_release = nullptr;
    decltype(&BrightnessToSlicelevel) m_slice = nullptr;
};

/// Gamma through three tables of 2^bps one-byte entries, owned by the wrapper.
class CGamma : public CFilter {
public:
    /// A table pointer equal to kLinear fills that table linearly.
    static inline const std::uint8_t* const kLinear = reinterpret_cast<const std::uint8_t*>(-1);

    CGamma(int bps, const std::uint8_t* table0, const std::uint8_t* table1,
           const std::uint8_t* table2, int length0);
    ~CGamma() override { TraceDestroyed(); }
    const char* GetClassName() const override { return "CGamma"; }

    void SetTable0(const std::uint8_t* data, int length) { SetTable(0, data, length); }
    void SetTable1(const std::uint8_t* data, int length) { SetTable(1, data, length); }
    void SetTable2(const std::uint8_t* data, int length) { SetTable(2, data, length); }
    const std::uint8_t* SetGammaTable(const std::uint8_t* data);
    void AddLevel(int n);
    void Complement();
    /// Reshapes every table by the brightness offset and the contrast level 1..7, inverted when
    /// `negative`; `bitsPerPixel` and `mode` go to the library as they are.
    void ComputeTables(int bitsPerPixel, int mode, int brightness, int contrast, bool negative);
    /// The gamma entry's answer, without the error query.
    int Run(CImageInfo* destination, CImageInfo* source) override;
    const std::uint8_t* GetTable(int index) const { return m_tables[index].get(); }
    int GetEntryCount() const { return m_entries; }

private:
    void SetTable(int index, const std::uint8_t* data, int length);

    GammaParam m_record{};
    int m_entries = 256;
    std::array<std::unique_ptr<std::uint8_t[]>, 3> m_tables;
    decltype(&GammaFuncEx) m_gamma = nullptr;
    decltype(&GetGammaData) m_getGammaData = nullptr;
};

class CClipImage : public CFilter {
public:
    CClipImage();
    ~CClipImage() override { TraceDestroyed(); }
    const char* GetClassName() const override { return "CClipImage"; }
    void SetOrigin(int x, int y);
    std::int32_t* SetRect(int x, int y, int width, int height);
    int Run(CImageInfo* destination, CImageInfo* source) override;

private:
    ClipParam m_record{};
    decltype(&ClipView) m_clip = nullptr;
};

class CToGrayFilter : public CFilter {
public:
    explicit CToGrayFilter(int unused);
    ~CToGrayFilter() override { TraceDestroyed(); }
    const char* GetClassName() const override { return "CToGrayFilter"; }
    int Start(CImageInfo*, CImageInfo*) override { return 0; }
    int Cont(CImageInfo* destination, CImageInfo* source) override {
        return Run(destination, source);
    }
    int Finish(CImageInfo*, CImageInfo*) override { return 0; }
    int Run(CImageInfo* destination, CImageInfo* source) override;

private:
    ToGrayParam m_record{};
    decltype(&ToGrayRect) m_toGray = nullptr;
};

/// Whether a page is negative, judged from its histogram.
class CNPJudge : public CFilter, public CHistogram {
public:
    CNPJudge();
    ~CNPJudge() override { TraceDestroyed(); }
    const char* GetClassName() const override { return "CNPJudge"; }
    /// True when the library does not find the page positive.
    bool Judge(const CHistogram& histogram);

private:
    NegaPosiParam m_record{};
    decltype(&NegaPosiJudge) m_judge = nullptr;
};

/// The brightness that brings a page's paper to white, from its histogram.
class CAutoExposure : public CFilter, public CHistogram {
public:
    CAutoExposure();
    ~CAutoExposure() override { TraceDestroyed(); }
    const char* GetClassName() const override { return "CAutoExposure"; }
    void SetFineAdjustment(int n) { m_record.fineAdjustment = n; }
    void SetPolarity(bool negative) { m_record.polarity = negative ? 2 : 1; }
    int Compute(const CHistogram& histogram);

private:
    AutoExposureParam m_record{};
    decltype(&Hist2Brightness) m_compute = nullptr;
};

}  // namespace vlm
