#pragma once
// The filter parameter sets of one page. Every outside filter that needs the sheet re-read at its
// own scan conditions registers its 88-byte parameter block under its key; filters with byte-equal
// blocks share one set. The scan flow re-reads the kept sheet once per set and stores the images
// in it, and the filters take them from there.

#include "CFilter/Filter.h"

#include <list>
#include <memory>
#include <vector>

namespace vlm::filter {

class CFltParam;
class FilterProcess;

/// The key of the punch-hole removal's set (the tag TagDeleteHole).
constexpr std::int32_t kDeleteHoleKey = 1891;

class CFilterParamSet {
public:
    explicit CFilterParamSet(const DefaultParamBlock& block);
    virtual ~CFilterParamSet();

    /// Deletes both images and forgets every key.
    void Clear();
    bool HasKey(std::int32_t key) const;
    /// True when the key was there.
    bool RemoveKey(std::int32_t key);
    void AddKey(std::int32_t key);
    std::size_t KeyCount() const { return m_keys.size(); }
    void DeletePages(bool front, bool back);
    /// A non-null image replaces the stored one, which is deleted.
    void SetPages(CImageInfo* front, CImageInfo* back);
    CImageInfo* GetPage(bool back) const { return back ? m_back.get() : m_front.get(); }

    DefaultParamBlock m_Param;

private:
    std::unique_ptr<CImageInfo> m_front;  // pPage
    std::unique_ptr<CImageInfo> m_back;   // pPageBack
    std::vector<std::int32_t> m_keys;
};

class CFilterParams : public FilterParamSource {
public:
    CFilterParams();
    virtual ~CFilterParams();
    CFilterParams(const CFilterParams&) = delete;
    CFilterParams& operator=(const CFilterParams&) = delete;

    int GetCount() const { return static_cast<int>(m_sets.size()); }
    /// Adds the filter's key under its block when it has one.
    void Register(CFilterParamClient& filter);
    /// Adds the key to the set of a byte-equal block, or appends a new set; a null block or key 0
    /// does nothing.
    void AddKey(const DefaultParamBlock* block, std::int32_t key);
    /// Removes the key from the first set that has it; a set left without keys goes.
    void UnregisterKey(std::int32_t key);
    DefaultParamBlock* GetAt(int index);
    DefaultParamBlock* GetByKey(std::int32_t key);
    void SetPagesAt(int index, CImageInfo* front, CImageInfo* back);
    void SetPagesByKey(std::int32_t key, CImageInfo* front, CImageInfo* back);
    void DeletePagesAt(int index, bool front, bool back);
    CImageInfo* GetPageAt(int index, bool back);
    CImageInfo* GetPageByKey(std::int32_t key, bool back);
    bool HasPage(int index);
    bool HasKey(std::int32_t key);
    bool HasKeyAt(int index, std::int32_t key);
    int KeyCountAt(int index);
    void DeleteAll();

    CImageInfo* FindFilterImage(std::int32_t key, int index) override;
    void ReleaseFilterImage(std::int32_t key) override;

private:
    CFilterParamSet* At(int index);
    CFilterParamSet* WithKey(std::int32_t key);

    std::list<std::unique_ptr<CFilterParamSet>> m_sets;
};

/// Registers the punch-hole removal's set when the block asks for hole removal, or the driver's
/// TagDeleteHole is on. Always true.
bool PrepareDeleteHole(const CFltParam& page, CFilterParams* list, FilterProcess* driver);

}  // namespace vlm::filter
