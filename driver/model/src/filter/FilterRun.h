#pragma once
// The model filter thread's state for one run: the page's parameters and line counters, and what
// it holds of a processed page (its JPEG data, its parameter sets, its kept bands).

#include <memory>

#include "CFilter/Filter.h"
#include "FilterProcess/FltPara.h"
#include "FilterProcess/Packing.h"
#include "VlmClassLib/ImageStripList.h"
#include "model/FilterThread.h"
#include "sdk/DataList.h"

namespace vlm::filter {
class CFilterParams;
}

namespace model {

/// The kept bands of a page, in page order; the bands are the list's own. As the room of the bands
/// made of the page's data, it lays them one after another in one block of page memory, so that
/// joining them needs no copy.
class PageBandList : public vlm::CImageStripList, public vlm::filter::ImageRoom {
public:
    PageBandList() = default;
    PageBandList(const PageBandList&) = delete;
    PageBandList& operator=(const PageBandList&) = delete;
    ~PageBandList() override;
    void DeleteBands();
    /// Takes a block for about `lines` lines of `lineBytes` bytes to come (it grows when they need
    /// more).
    void Expect(std::size_t lines, std::size_t lineBytes);
    std::uint8_t* Take(std::size_t bytes, std::size_t lineBytes) override;
    /// The bands joined into one page image as `Join` joins them (the caller owns it; the list is
    /// empty afterwards): the block itself when the bands fill it from its start in list order.
    vlm::CImageInfo* JoinPage();

private:
    bool Grow(std::size_t bytes);
    bool BandsFillTheBlock() const;

    std::uint8_t* m_block = nullptr;  // page memory; the bands that lie in it borrow it
    std::size_t m_capacity = 0;
    std::size_t m_used = 0;
    std::size_t m_lineBytes = 0;  // of the bands laid in it; one more line is kept spare
};

struct FilterRun {
    vlm::filter::CFltParam page;
    bool processPage = false;
    bool windowStarted = false;
    bool pageStarted = false;
    bool filterBegun = false;
    bool holdJobSep = false;
    bool pageMode = false;  // belongs to this run, so that an error cannot leave it for the next
    std::unique_ptr<FilterSetMessage> pageSets;  // the page's parameter sets, owned here
    sdk::SDKMsgDataListC jpegData{true};         // a JPEG page's data messages, owned
    std::unique_ptr<PageBandList> bands;         // kept bands: page mode or a page turned over
    std::unique_ptr<vlm::CFilter> library;       // keeps the image library loaded for the run

    vlm::filter::CFilterParams* Sets() const {
        return pageSets ? static_cast<vlm::filter::CFilterParams*>(pageSets->m_pSets) : nullptr;
    }
    /// Forgets what the run holds of the current page: its bands and its parameter sets.
    void DropPageImages() {
        bands.reset();
        pageSets.reset();
    }
};

}  // namespace model
