#pragma once
// The base of every wrapper of one of the maker's outside image libraries. A wrapper loads its
// library when it is made and frees it when it goes; every library call takes the destination's and
// then the source's image record. Failures are thrown as driver error codes.

#include "VlmClassLib/ImageInfo.h"
#include "VlmClassLib/LibraryLoader.h"

#include <cstdint>

namespace vlm {

/// What a filter needs of the pipeline's list of parameter sets, which holds page images by key.
class FilterParamSource {
public:
    /// The image at `index` of the entry under `key`, or null without such an entry.
    virtual CImageInfo* FindFilterImage(std::int32_t key, int index) = 0;
    /// Drops one use of the entry under `key`; the entry goes once nobody uses it.
    virtual void ReleaseFilterImage(std::int32_t key) = 0;

protected:
    ~FilterParamSource() = default;
};

/// The shared default parameter block: one process-wide record of 88 bytes.
struct DefaultParamBlock {
    std::int32_t words[22];
    /// The 32-bit word at byte `offset`.
    std::int32_t& At(int offset) { return words[offset / 4]; }
};
static_assert(sizeof(DefaultParamBlock) == 88);

/// Byte offsets of the image a filter asks for in a DefaultParamBlock; -1 where it does not care.
enum FilterRequestOffset : int {
    kRequestBitsPerSample = 8,
    kRequestSamplesPerPixel = 12,
    kRequestXResolution = 20,
    kRequestYResolution = 24,
    kRequestDither = 28,
    kRequestBrightness = 32,
    kRequestContrast = 36,
};

/// A filter's link to the pipeline's parameter-set list.
class CFilterParamClient {
public:
    CFilterParamClient() = default;
    CFilterParamClient(const CFilterParamClient&) = delete;
    CFilterParamClient& operator=(const CFilterParamClient&) = delete;
    /// Gives a borrowed filter image back to its list.
    virtual ~CFilterParamClient();

    virtual bool UsesParamSet() const { return false; }
    /// Fills the shared default block (zero, and -1 for "not set" in twelve words) and answers it.
    virtual DefaultParamBlock* DefaultParams();
    virtual std::int32_t GetParamKey() const { return 0; }

    /// Borrows the first image of this filter's entry in `list`; null when there is none.
    CImageInfo* AttachFilterImage(FilterParamSource* list);
    CImageInfo* GetFilterImage() const { return m_pFilterImage; }

protected:
    CImageInfo* m_pFilterImage = nullptr;
    FilterParamSource* m_pList = nullptr;
    std::uint8_t m_bOwned = 0;
    std::int32_t m_lKey = 0;
};

class CFilter : public CFilterParamClient, public virtual CLibraryLoader {
public:
    /// Loads `libraryName` (null: "VLMIP.DLL") and binds its optional error query.
    explicit CFilter(const char* libraryName = nullptr);
    ~CFilter() override;

    virtual const char* GetClassName() const { return "CFilter"; }
    virtual bool IsNotLoaded() const { return m_hModule == nullptr; }
    virtual std::int32_t SetPosition(std::int32_t position);
    virtual std::int32_t GetPosition() const { return m_lPosition; }
    virtual std::int32_t AddPosition(std::int32_t n) { return SetPosition(GetPosition() + n); }
    /// The band protocol: a page in one piece gets Run; in bands, Start for the first, Cont for
    /// each middle band and Finish for the last. The base does nothing and answers 0.
    virtual int Start(CImageInfo* destination, CImageInfo* source);
    virtual int Cont(CImageInfo* destination, CImageInfo* source);
    virtual int Finish(CImageInfo* destination, CImageInfo* source);
    virtual int Run(CImageInfo* destination, CImageInfo* source);
    /// Whether a band operation's `answer` says the library made no image: the wrappers answer
    /// what their library answered, whose conventions differ. The base knows of none.
    virtual bool MadeNoImage(int /*answer*/) const { return false; }

    const char* GetLibraryName() const override;

protected:
    /// After a library call: error 8 is no memory (-4500), any other non-zero code -4433. Nothing
    /// when the library has no error query.
    void CheckError();
    /// "%s::constructor" with the class name, when the driver's log is on; remembers the name for
    /// the destructor's line.
    void TraceConstructed();
    void TraceDestroyed();

private:
    using GetLastErrorFn = std::uint32_t(QX_CDECL*)();

    std::int32_t m_lPosition = 0;
    char* m_lpLibName = nullptr;
    GetLastErrorFn m_lpfnGetLastError = nullptr;
    const char* m_tracedName = nullptr;
};

/// A filter whose band calls and whole-page call are all the same entry.
class CEveryBandFilter : public CFilter {
public:
    using CFilter::CFilter;
    int Start(CImageInfo* destination, CImageInfo* source) override {
        return EachBand(destination, source);
    }
    int Cont(CImageInfo* destination, CImageInfo* source) override {
        return EachBand(destination, source);
    }
    int Finish(CImageInfo* destination, CImageInfo* source) override {
        return EachBand(destination, source);
    }
    int Run(CImageInfo* destination, CImageInfo* source) override {
        return EachBand(destination, source);
    }

protected:
    virtual int EachBand(CImageInfo* destination, CImageInfo* source) = 0;
};

}  // namespace vlm
