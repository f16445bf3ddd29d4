#include "tags/ScanControlTags.h"

#include "common/ScopeGuard.h"
#include "model/DriverLog.h"
#include "tags/ModelTags.h"

namespace tags {

namespace {

constexpr std::uint32_t kModelFlagBackSide = 0x80;

constexpr LongItem kScanTypes[] = {
    {0, "Automatic"}, {1, "Transparency"},    {2, "Flatbed"},   {3, "Feeder"},
    {4, "Duplex"},    {5, "Back then Front"}, {6, "Back Only"},
};

}  // namespace

sdk::SDKChoicePtrC ConfigurationsC::GetChoice() const {
    const std::string text = Driver().Localize("Select Device");
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceListAsciiC(
        std::vector<sdk::SDKAsciiChoiceItemC>{text.c_str()}, text.c_str()));
}

sdk::SDKChoicePtrC FeederC::GetChoice() const {
    // The toolkit's Feeder value: the feeder word derived from the capability bits (bit 0x1 a
    // feeder that senses paper), which the page-loaded query and the scan loop read.
    return sdk::SDKChoicePtrC(
        new sdk::SDKChoiceOneLongC(static_cast<std::int32_t>(Driver().m_Caps.m_dwDerivedFeeder)));
}

sdk::SDKChoicePtrC ManualTimeoutC::GetChoice() const {
    static const sdk::SDKLongC kWaits[] = {0, -1};
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(kWaits, -1));
}

// TwainScanMode

sdk::SDKChoicePtrC TwainScanModeC::GetChoice() const {
    if (!Members().m_bTwainHost) return sdk::SDKChoicePtrC(new sdk::SDKChoiceOneLongC(0));
    static const sdk::SDKLongC kModes[] = {0, 1};
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(kModes, 0));
}

std::string TwainScanModeC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    switch (GetChoice()->GetLong(item)) {
    case 0:
        return Driver().Localize("Batch");
    case 1:
        return Driver().Localize("Page");
    default:
        return Driver().Localize("Bad Value");
    }
}

std::int32_t TwainScanModeC::GetDisabledValue() const {
    if (!Members().m_bTwainHost) return 0;
    return ModelTags().m_ScanType.GetLong(0) == 2 ? 1 : 0;
}

void TwainScanModeC::SetLong(std::int32_t element, std::int32_t value) {
    sdk::SDKTagBaseC& blankSkip = ModelTags().m_TagBlankSkip;
    if (value == 1 && blankSkip.GetLong(0) != 0) blankSkip.SetLongAll(0);
    SDKTagLongC::SetLong(element, value);
}

// ScanAhead

std::int32_t ScanAheadC::GetLong(std::int32_t element) const {
    const std::int32_t value = SDKTagLongC::GetLong(element);
    if (value != 1) return value;
    const model::DriverMembersC& m = Members();
    bool short_ = false;
    if (m.m_bNewPageSeen || m.m_bInPageLoaded) {
        short_ = Model().WillBeMemoryNotEnough(1);
    } else if (Driver().UseScanCopy()) {
        short_ = Model().WillBeMemoryNotEnough(0);
    }
    if (!short_) return value;
    model::WriteDriverLog(
        "ScanAhead.GetLong() returns TAG_SCANAHEAD_NO because memory will be not enough");
    return 0;
}

void ScanAheadC::SetLong(std::int32_t element, std::int32_t value) {
    model::WriteDriverLogF("ScanAhead.SetLong(%d, %d)", element, value);
    sdk::SDKDriverBaseC& driver = Driver();
    const bool stop = driver.m_bStop;
    auto keep = qx::ScopeExit([&driver, stop] { driver.m_bStop = stop; });
    SDKTagScanAheadC::SetLong(element, value);
    model::WriteDriverLog("ScanAhead.SetLong finish");
}

// window counts

template <typename Base, TagId kId, bool kFront>
std::int32_t WindowCountC<Base, kId, kFront>::Maximum() const {
    const model::ModelCapabilities& caps = this->Caps();
    const std::int32_t max = kFront ? caps.m_nWindowCountFrontMax : caps.m_nWindowCountBackMax;
    if (max < 1) {
        model::WriteDriverLog(kFront ? "assertion: pDriver->pM->m_nWindowCountFrontMax >= 1"
                                     : "assertion: pDriver->pM->m_nWindowCountBackMax >= 1");
        return 1;
    }
    return max;
}

template <typename Base, TagId kId, bool kFront>
sdk::SDKChoicePtrC WindowCountC<Base, kId, kFront>::GetChoice() const {
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceRangeC(1, Maximum(), 1, 1));
}

template <typename Base, TagId kId, bool kFront>
std::int32_t WindowCountC<Base, kId, kFront>::GetLong(std::int32_t element) const {
    if (this->ModelTags().m_DetectPageType.GetLong(0) != 0) return 2;
    return sdk::SDKTagLongC::GetLong(element);
}

template <typename Base, TagId kId, bool kFront>
void WindowCountC<Base, kId, kFront>::SetLong(std::int32_t element, std::int32_t value) {
    model::WriteDriverLogF(kFront ? "WindowCountFront.SetLong(%d)" : "WindowCountBack.SetLong(%d)",
                           value);
    sdk::SDKTagLongC::SetLong(element, value);
}

template <typename Base, TagId kId, bool kFront>
void WindowCountC<Base, kId, kFront>::SetCount(std::int32_t value) {
    if (this->Caps().m_bFixedWindowCount) return;
    if (value > 0 && value <= Maximum()) m_lRequestedCount = value;
    this->ModelTags().At(kId).SetLong(0, value);
}

template <typename Base, TagId kId, bool kFront>
std::int32_t WindowCountC<Base, kId, kFront>::GetEffectiveCount() {
    if (this->Caps().m_bFixedWindowCount) return 1;
    DriverTags& t = this->ModelTags();
    sdk::SDKTagBaseC& window = t.m_Window;
    const std::int32_t saved = window.GetLong(0);
    auto back = qx::ScopeExit([&window, saved] { window.SetLong(0, saved); });
    std::int32_t count = 0;
    bool detecting = false;
    for (std::int32_t n = 1; n <= Maximum(); ++n) {
        window.SetLong(0, kFront ? n : -n);
        if (t.m_DetectPageType.GetLong(0) == 1) {
            detecting = true;
        } else {
            ++count;
        }
    }
    if (detecting) ++count;
    return count < m_lRequestedCount ? count : m_lRequestedCount;
}

template class WindowCountC<sdk::SDKTagWindowCountFrontC, TagId::WindowCountFront, true>;
template class WindowCountC<sdk::SDKTagWindowCountBackC, TagId::WindowCountBack, false>;

// ScanType

bool ScanTypeC::ManualFeedState() const {
    const model::DriverMembersC& m = Members();
    return m.m_bInScanPages && (m.EventBusyBits & 0x3FF) == 0 && Driver().InScanThread() &&
           ModelTags().m_ManualFeedEx.GetLong(0) != 0;
}

bool ScanTypeC::FourOffered() const {
    return !Members().m_bTwainHost || ModelTags().m_TwainScanMode.UserGetLong(0) == 0;
}

bool ScanTypeC::IsEnabled() const {
    bool feeder = false, flatbed = false;
    Model().GetSpreadSizeMode(feeder, flatbed, true);
    return (feeder && flatbed) || FourOffered();
}

sdk::SDKChoicePtrC ScanTypeC::GetChoice() const {
    bool feeder = false, flatbed = false;
    const std::uint32_t bits = Model().GetSpreadSizeMode(feeder, flatbed, true);
    std::vector<sdk::SDKLongC> items{0};
    if (flatbed) items.emplace_back(2);
    if (feeder) {
        items.emplace_back(3);
        if ((bits & kModelFlagBackSide) && FourOffered()) items.emplace_back(4);
    }
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(std::move(items), 0));
}

std::int32_t ScanTypeC::GetLong(std::int32_t) const {
    DriverTags& t = ModelTags();
    switch (t.m_DocumentPlace.GetLong(0)) {
    case 0:
        return ManualFeedState() ? 3 : 0;
    case 1:
        return ManualFeedState() ? 3 : 2;
    case 2:
        return t.m_ScanningSide.GetLong(0) == 1 ? 4 : 3;
    default:
        return 0;
    }
}

void ScanTypeC::SetLong(std::int32_t element, std::int32_t value) {
    model::WriteDriverLogF("ScanType.SetLong(%d)", value);
    DriverTags& t = ModelTags();
    const std::int32_t old = GetLong(element);
    switch (value) {
    case 0:
        t.m_ScanningSide.SetLongAll(0);
        t.m_DocumentPlace.SetLongAll(0);
        break;
    case 2:
        t.m_ScanningSide.SetLongAll(0);
        t.m_DocumentPlace.SetLongAll(1);
        break;
    case 3:
        if (ManualFeedState()) break;
        t.m_DocumentPlace.SetLongAll(2);
        if (t.m_ScanningSide.GetLong(0) == 1) t.m_ScanningSide.SetLongAll(0);
        break;
    case 4:
        t.m_DocumentPlace.SetLongAll(2);
        t.m_ScanningSide.SetLongAll(1);
        break;
    default:
        break;
    }
    const std::int32_t now = GetLong(element);
    if (now != old) SettingChanged(Model(), kPanelReadPage);
    SDKTagLongC::SetLong(element, now);
}

std::string ScanTypeC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    const std::int32_t value = GetChoice()->GetLong(item);
    for (const LongItem& entry : kScanTypes) {
        if (entry.value == value) return Driver().Localize(entry.text);
    }
    return Driver().Localize("Bad ScanType Choice");
}

std::int32_t ScanTypeC::GetEffectiveScanType(std::int32_t element) const {
    const std::int32_t value = GetLong(element);
    if ((value == 0 || value == 2) && ModelTags().m_ManualFeedEx.GetLong(0) != 0) return 3;
    return value;
}

void ScanTypeC::SetEffectiveScanType(std::int32_t element, std::int32_t value) {
    const std::int32_t now = GetLong(element);
    if ((now == 0 || now == 2) && ModelTags().m_ManualFeedEx.GetLong(0) != 0) {
        if (value == 3) return;
        if (value == 2) ModelTags().m_ManualFeedEx.SetLongAll(0);
    }
    ModelTags().m_ScanType.SetLong(element, value);
}

std::optional<WindowC::WindowRange> WindowC::Range() const {
    const model::ModelCapabilities& caps = Caps();
    if ((Driver().m_Caps.m_dwFeederCaps & kModelFlagBackSide) || caps.m_nWindowCountFrontMax > 1)
        return WindowRange{-caps.m_nWindowCountBackMax, caps.m_nWindowCountFrontMax};
    return std::nullopt;
}

sdk::SDKChoicePtrC WindowC::GetChoice() const {
    if (const std::optional<WindowRange> range = Range())
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceRangeC(range->first, range->last, 1, 0));
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceOneLongC(0));
}

std::int32_t WindowC::GetLongCheck(std::int32_t element, bool driverRead) {
    // Window is never window-indexed and always available, so the framework's read is the stored
    // value held against the choice. A range of step 1 around 0 whose ends rational arithmetic
    // keeps exact clamps; the one value 0 turns every value into 0. Anything else (counts the
    // model never has) takes the framework's way.
    constexpr std::int32_t kExactEnd = 1000000;
    const std::optional<WindowRange> range = Range();
    const bool plain = !IsWindowIndexed() && IsEnabled() &&
                       (!range || (range->first <= 0 && range->first >= -kExactEnd &&
                                   range->last >= 0 && range->last <= kExactEnd));
    if (!plain) return ModelTagC::GetLongCheck(element, driverRead);
    const std::int32_t value = UserGetLong(element);
    if (!range) return 0;
    if (value <= range->first) return range->first;
    if (value >= range->last) return range->last;
    return value;
}

std::string WindowC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    return " ";
}

}  // namespace tags
