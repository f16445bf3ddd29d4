#pragma once
// The model filter thread's state for one run: the page's parameters and line counters, and what
// it holds of a processed page (its JPEG data, its parameter sets, its kept bands).

#include <memory>

#include "CFilter/Filter.h"
#include "FilterProcess/FltPara.h"
#include "VlmClassLib/ImageStripList.h"
#include "model/FilterThread.h"
#include "sdk/DataList.h"

namespace vlm::filter {
class CFilterParams;
}

namespace model {

/// The kept bands of a page, in page order; the bands are the list's own.
class PageBandList : public vlm::CImageStripList {
public:
    PageBandList() = default;
    ~PageBandList() override { DeleteBands(); }
    void DeleteBands() {
        for (Node* node = GetHead(); node; node = node->next) delete node->item;
        RemoveAll();
    }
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
