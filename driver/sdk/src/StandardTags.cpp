#include "sdk/StandardTags.h"

#include "sdk/Errors.h"

namespace sdk {
namespace {

const SDKLongC kOffOn[] = {0, 1};

/// Resets the scan area after a resolution change when UseOldAffects asks for it.
void ResetAreaIfAsked(SDKDriverBaseC& driver) {
    SDKTagBaseC* old = driver.m_Std.pUseOldAffects;
    if (old && old->HasValues() && old->GetLong(0) != 0) driver.ResetScanArea();
}

}  // namespace

SDKChoicePtrC SDKTagUseOldAffectsC::GetChoice() const {
    return SDKChoicePtrC(new SDKChoiceListLongC(kOffOn, 1));
}

SDKChoicePtrC SDKTagPreviewSpeedC::GetChoice() const {
    return SDKChoicePtrC(new SDKChoiceListLongC(kOffOn, 1));
}

std::string SDKTagPreviewSpeedC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return SDKTagLongC::GetChoiceString(item, mask);
    return m_pDriver->Localize(item == 0 ? "Normal" : "Fast");
}

SDKChoicePtrC ResolutionChoice(const SDKResolutionDescription& d) {
    if (d.kind == 0 && d.values.size() >= 4) {
        return SDKChoicePtrC(
            new SDKChoiceRangeC(d.values[1], d.values[2], d.values[3], d.values[0], 1));
    }
    if (d.kind == 1 && !d.values.empty()) {
        std::vector<SDKRatC> items(d.values.begin() + 1, d.values.end());
        return SDKChoicePtrC(new SDKChoiceListRatC(std::move(items), d.values[0]));
    }
    throw PIX_ERR_SOFTWARE;
}

SDKChoicePtrC SDKTagXResolutionC::GetChoice() const {
    SDKDriverBaseC& driver = DriverOf(*this);
    return ResolutionChoice(driver.m_Caps.m_Resolutions[driver.GetImageType()]);
}

void SDKTagXResolutionC::SetRational(std::int32_t element, SDKRatC value) {
    if (m_bBusy) return;
    m_bBusy = true;
    struct Clear {
        bool& busy;
        ~Clear() { busy = false; }  // also when a set below throws
    } clear{m_bBusy};
    SDKTagRatC::SetRational(element, value);
    SDKDriverBaseC& driver = DriverOf(*this);
    if (SDKTagBaseC* y = driver.m_Std.pYResolution; y && y->HasValues())
        y->SetRational(element, value);
    ResetAreaIfAsked(driver);
}

bool SDKTagYResolutionC::FollowsX() const {
    SDKDriverBaseC& driver = DriverOf(*this);
    const std::int32_t kind = driver.m_Caps.m_Resolutions[3 + driver.GetImageType()].kind;
    return kind != 0 && kind != 1;
}

SDKChoicePtrC SDKTagYResolutionC::GetChoice() const {
    SDKDriverBaseC& driver = DriverOf(*this);
    if (FollowsX()) {
        if (SDKTagBaseC* x = driver.m_Std.pXResolution) return x->GetChoice();
        return ResolutionChoice(driver.m_Caps.m_Resolutions[driver.GetImageType()]);
    }
    return ResolutionChoice(driver.m_Caps.m_Resolutions[3 + driver.GetImageType()]);
}

SDKRatC SDKTagYResolutionC::GetRational(std::int32_t element) const {
    SDKDriverBaseC& driver = DriverOf(*this);
    if (FollowsX() && driver.m_Std.pXResolution)
        return driver.m_Std.pXResolution->GetRational(element);
    return SDKTagRatC::GetRational(element);
}

void SDKTagYResolutionC::SetRational(std::int32_t element, SDKRatC value) {
    SDKTagRatC::SetRational(element, value);
    SDKDriverBaseC& driver = DriverOf(*this);
    if (FollowsX()) {
        if (SDKTagBaseC* x = driver.m_Std.pXResolution; x && x->HasValues())
            x->SetRational(element, value);
    } else {
        ResetAreaIfAsked(driver);
    }
}

}  // namespace sdk
