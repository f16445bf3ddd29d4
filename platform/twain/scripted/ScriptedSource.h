#pragma once
// The scripted source's state. One per loaded module.

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "twain/ScriptedSource.h"

namespace scripted {

/// The capabilities of the script, and any that the client sets beyond them.
class CapStore {
public:
    void Load(const ScriptedScript& script);
    TW_UINT16 Handle(TW_UINT16 msg, TW_CAPABILITY& capability, TW_UINT16& condition,
                     std::int32_t& valueSet);
    /// The current value of a capability, or `fallback` when it has none.
    std::int32_t Current(TW_UINT16 cap, std::int32_t fallback) const;

private:
    ScriptedCap* Find(TW_UINT16 cap);
    const ScriptedCap* Find(TW_UINT16 cap) const;
    TW_UINT16 Get(const ScriptedCap& entry, TW_UINT16 msg, TW_CAPABILITY& capability);
    TW_UINT16 GetHalftones(TW_UINT16 msg, TW_CAPABILITY& capability);
    /// Chooses the halftone of that name; the chosen index in `valueSet`.
    TW_UINT16 SetHalftone(const std::string& name, TW_UINT16& condition, std::int32_t& valueSet);
    /// Sets a scripted capability, unless the script refuses the value or it is not one of an
    /// enumeration's items.
    TW_UINT16 Set(ScriptedCap& entry, std::int32_t value, TW_UINT16& condition);

    std::vector<ScriptedCap> m_caps;
    std::vector<std::string> m_halftones;
    std::uint32_t m_halftoneCurrent = 0;
};

}  // namespace scripted
