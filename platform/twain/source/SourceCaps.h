#pragma once
// The source's capabilities: each one as the driver's tags hold it.

#include <windows.h>

#include <map>
#include <optional>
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
    /// A capability's answer: the global memory (null when it could not be had) and its kind.
    struct Container {
        HANDLE handle;
        TW_UINT16 type;
    };

    void MapCustomTags();
    TW_UINT16 Get(TW_UINT16 msg, TW_CAPABILITY& capability, TW_UINT16& condition);
    /// The current value of `cap`, or with `list` what it may be; empty when it is not supported.
    std::optional<Container> Answer(TW_UINT16 cap, bool list);
    static Container One(TW_UINT16 type, std::int32_t value);
    static Container List(TW_UINT16 type, const std::vector<std::int32_t>& items,
                          std::int32_t current);
    Container Resolution(std::uint16_t tag, bool list);
    /// A tag's value, with `list` among its listed choices.
    std::optional<Container> TagChoices(std::uint16_t tag, TW_UINT16 type, bool list);
    std::optional<Container> Halftones(bool list);
    /// The feeder's largest sheet in inches, from the source's capability `limit` in millimetres.
    std::optional<Container> PhysicalSize(TW_UINT16 limit);
    /// One of the source's own capabilities (0x8000 and above), through its tag.
    std::optional<Container> OwnCapability(TW_UINT16 cap, bool list);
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
