#pragma once
// Software shading of the raw page: the correction of every sensor element by its white and
// black references.

namespace vlm::filter {

class CShading {
public:
    virtual ~CShading();
};

}  // namespace vlm::filter
