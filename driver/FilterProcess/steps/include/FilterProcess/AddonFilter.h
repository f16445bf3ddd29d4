#pragma once
// The endorser and imprinter add-on: text and bitmaps printed into the page image.

namespace vlm::filter {

class CFilterAddon {
public:
    virtual ~CFilterAddon();
};

}  // namespace vlm::filter
