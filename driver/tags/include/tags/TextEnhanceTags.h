#pragma once
// Text enhancement tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

inline bool AscSaved(const model::ModelCapabilities& c) { return c.m_bFilterAsc; }
inline bool TextEnhancedExSaved(const model::ModelCapabilities& c) {
    return (c.m_bFilterAsc || c.m_bAEAdjustment) && c.m_bTextEnhanced;
}

using AEAdjustmentC = ModelTagC<sdk::SDKTagLongC, TagId::AEAdjustment>;
using BrightnessExC = ModelTagC<sdk::SDKTagLongC, TagId::BrightnessEx>;
using ContrastExC = ModelTagC<sdk::SDKTagLongC, TagId::ContrastEx>;
using FilterTextEnhancedExC =
    SavedWhenC<ListTagC<TagId::FilterTextEnhancedEx, kOffOn, 0, 0>, TextEnhancedExSaved>;
using FilterTextEnhancedC = ListTagC<TagId::FilterTextEnhanced, kOffOn, 0, 0>;
using FilterTextEnhancedModeC = ModelTagC<sdk::SDKTagLongC, TagId::FilterTextEnhancedMode>;
using FilterTextEnhancedModeDlgC = ModelTagC<sdk::SDKTagLongC, TagId::FilterTextEnhancedModeDlg>;
using FilterIncreaseThinLineC = ListTagC<TagId::FilterIncreaseThinLine, kOffOn, 0, 0>;
using TextEnhanceBrightnessC = RangeTagC<TagId::TextEnhanceBrightness, 1, 255, 1, 128, 128>;
using TextEnhanceContrastC = RangeTagC<TagId::TextEnhanceContrast, 1, 255, 1, 128, 128>;
using TextEnhanceContrastExtendedC =
    ModelTagC<sdk::SDKTagLongC, TagId::TextEnhanceContrastExtended>;
using FilterAscC = SavedWhenC<ListTagC<TagId::FilterAsc, kOffOn, 0, 0>, AscSaved>;
using FilterAscBrightnessC =
    SavedWhenC<ModelTagC<sdk::SDKTagLongC, TagId::FilterAscBrightness>, AscSaved>;

}  // namespace tags
