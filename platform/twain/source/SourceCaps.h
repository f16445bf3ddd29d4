#pragma once
// The source's capabilities: each one as the driver's tags hold it.

#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/IsisHost.h"
#include "twain/Twain.h"

namespace velmo {

/// Answers GET, GETCURRENT and SET of one capability in global-memory containers. Reads work in
/// states 4 to 7; the caller checks the state.
class SourceCaps {
public:
    /// Asks the driver for the TWAIN information of every tag it has. That tells the driver
    /// that its host is this source, and names the tag behind each of the source's own
    /// capabilities.
    explicit SourceCaps(host::IsisHost& driver);
    TW_UINT16 Handle(TW_UINT16 msg, TW_CAPABILITY& capability, TW_UINT16& condition);
    /// Reads a driver tag; a tag the driver does not have is remembered and not asked for again
    /// while the driver is open.
    bool ReadTag(std::uint16_t tag, std::int32_t& value);
    /// The tag behind one of the source's own capabilities (0x8000 and above): the one whose
    /// TWAIN information names it, else the tag of the capability's own number.
    std::uint16_t TagOf(TW_UINT16 capability) const;

    /// What a tag accepts: a list of values or a range.
    struct Choices {
        bool range = false;
        std::vector<std::int32_t> items;  // the list, or minimum, maximum and step
    };

private:
    void MapCustomTags();
    TW_UINT16 Get(TW_UINT16 msg, TW_CAPABILITY& capability, TW_UINT16& condition);
    TW_UINT16 Set(TW_CAPABILITY& capability, std::int32_t value, TW_UINT16& condition);
    TW_UINT16 SetHalftone(const char* name, TW_UINT16& condition);
    std::int32_t PixelType();
    bool ReadChoices(std::uint16_t tag, bool rational, Choices& choices);
    std::vector<std::string> HalftoneNames(const Choices& choices);

    host::IsisHost& m_driver;
    std::map<TW_UINT16, std::int32_t> m_stored;  // capabilities without a tag
    std::map<TW_UINT16, std::uint16_t> m_customTags;
    std::set<std::uint16_t> m_missingTags;
};

}  // namespace velmo
