#pragma once
// The run time's page store: tags and bytes of one page, opened, filled, read back and released
// by the filter passes. Handles are checked, so a second release does no harm.

#include <cstdint>
#include <map>
#include <vector>

namespace isis {

struct Page {
    std::map<std::int32_t, std::int32_t> tags;
    std::vector<std::uint8_t> data;
    bool inputEnded = false;
};

/// The live page behind a handle, or null for a handle that was never opened or is released.
/// The answer stays valid until the page is released.
Page* FindPage(void* handle);

}  // namespace isis
