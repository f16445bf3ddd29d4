#pragma once
// The filter parameter sets of one page: filters register the scan conditions of a kept-sheet
// re-read under their key, and find the re-read images there.

#include "CFilter/Filter.h"

namespace vlm::filter {

class CFilterParams : public FilterParamSource {
public:
    CFilterParams();
    virtual ~CFilterParams();
    CImageInfo* FindFilterImage(std::int32_t key, int index) override;
    void ReleaseFilterImage(std::int32_t key) override;
};

}  // namespace vlm::filter
