#pragma once
// The batch's page-type detector of automatic colour detection: it asks the scanner once a sheet
// whether the page is colour or monochrome, and says which window of the sheet is delivered.

#include "FilterProcess/PageTypeDetector.h"

namespace model {

class PageTypeDetector : public vlm::filter::PageTypeDetector {
public:
    using vlm::filter::PageTypeDetector::PageTypeDetector;

    /// The scan flow has read the sheet that the detector judges, or skipped one of its windows
    /// (the first flag byte).
    bool IsPageDone() const { return m_bFirst != 0; }
    void SetPageDone() { m_bFirst = 1; }
    void SetPageSkipped() { m_bFirst = 1; }
};

}  // namespace model
