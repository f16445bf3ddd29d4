#pragma once
// Units and user preference tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

using UnitsC = ModelTagC<sdk::SDKTagLongC, TagId::Units>;
using OptionUnitC = ModelTagC<sdk::SDKTagLongC, TagId::OptionUnit>;
/// UserPreference: the name of the selected stored preference, "" while the settings match none.
class UserPreferenceC : public ModelTagC<sdk::SDKTagAsciiC, TagId::UserPreference> {
public:
    using ModelTagC::ModelTagC;
    std::string GetDisabledValue() const override { return ""; }
    /// The settings no longer match the selected preference: the selection becomes "". Off while
    /// a preference is being loaded.
    void ClearSelection();

    /// Holds ClearSelection off for its scope, and puts it back on every way out.
    class LoadScope {
    public:
        explicit LoadScope(UserPreferenceC& tag) : m_tag(tag), m_old(tag.m_bClearOn) {
            tag.m_bClearOn = false;
        }
        ~LoadScope() { m_tag.m_bClearOn = m_old; }
        LoadScope(const LoadScope&) = delete;
        LoadScope& operator=(const LoadScope&) = delete;

    private:
        UserPreferenceC& m_tag;
        bool m_old;
    };

private:
    bool m_bClearOn = true;
};
using AddUserPreferenceEnabledC = ListTagC<TagId::AddUserPreferenceEnabled, kOffOn, 0, 0>;
using UserPreferenceEnabledC = ListTagC<TagId::UserPreferenceEnabled, kOffOn, 0, 0>;

}  // namespace tags
