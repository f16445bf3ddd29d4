#pragma once
// The source's capabilities: each one as the driver's tags hold it.

#include <windows.h>

#include <map>
#include <set>

#include "host/IsisHost.h"
#include "twain/Twain.h"

namespace velmo {

/// Answers GET, GETCURRENT and SET of one capability in global-memory containers. Reads work in
/// states 4 to 7; the caller checks the state.
class SourceCaps {
public:
    explicit SourceCaps(host::IsisHost& driver) : m_driver(driver) {}
    TW_UINT16 Handle(TW_UINT16 msg, TW_CAPABILITY& capability, TW_UINT16& condition);
    /// Reads a driver tag; a tag the driver does not have is remembered and not asked for again
    /// while the driver is open.
    bool ReadTag(std::uint16_t tag, std::int32_t& value);

private:
    TW_UINT16 Get(TW_UINT16 msg, TW_CAPABILITY& capability, TW_UINT16& condition);
    TW_UINT16 Set(TW_CAPABILITY& capability, std::int32_t value, TW_UINT16& condition);
    std::int32_t PixelType();

    host::IsisHost& m_driver;
    std::map<TW_UINT16, std::int32_t> m_stored;  // capabilities without a tag
    std::set<std::uint16_t> m_missingTags;
};

}  // namespace velmo
