#include "tags/ScanControlTags.h"

namespace tags {

namespace {

constexpr std::uint32_t kModelFlagBackSide = 0x80;

}  // namespace

sdk::SDKChoicePtrC WindowC::GetChoice() const {
    const model::ModelCapabilities& caps = Caps();
    if ((Driver().m_Caps.m_dwFeederCaps & kModelFlagBackSide) || caps.m_nWindowCountFrontMax > 1) {
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceRangeC(-caps.m_nWindowCountBackMax,
                                                           caps.m_nWindowCountFrontMax, 1, 0));
    }
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceOneLongC(0));
}

std::string WindowC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    return " ";
}

}  // namespace tags
