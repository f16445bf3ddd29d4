#include "sdk/StandardTags.h"

#include <cstring>

#include "sdk/Errors.h"
#include "sdk/Settings.h"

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

// ---------------------------------------------------------------- Config_1

void SDKTagConfig_1C::Initialize() {
    SDKTagAsciiC::Initialize();
    m_bListBuilt = false;
    m_bAnyText = true;
    m_bNoFilter = false;
}

void SDKTagConfig_1C::SetDefault() {
    const std::string section = SDKDriverBaseC::GetModuleBaseName();
    const std::string model = GetSetscanText(section.c_str(), "Model", "", 128);
    const std::string connection = GetSetscanText(section.c_str(), "Connection", "", 80);
    SDKTagModelC::AllTagsScope bulk(*m_pDriver);
    SetAscii((model + " on " + connection).c_str());
}

void SDKTagConfig_1C::SetAscii(const char* text) {
    const std::string value = text ? text : "";
    SDKTagAsciiC::SetAscii(value.c_str());
    const std::string section = SDKDriverBaseC::GetModuleBaseName();
    if (value == m_pDriver->Localize("No Devices Found"))
        WriteSetscanString(section.c_str(), "Connection", "");
    // The last " on ", looked for from five characters before the end; a shorter text has none.
    if (value.size() < 5) return;
    for (std::size_t p = value.size() - 5 + 1; p-- > 0;) {
        if (value.compare(p, 4, " on ") != 0) continue;
        WriteSetscanString(section.c_str(), "Model", value.substr(0, p).c_str());
        WriteSetscanString(section.c_str(), "Connection", value.substr(p + 4).c_str());
        return;
    }
}

bool SDKTagConfig_1C::Walk(const std::string& filter) const {
    SDKDriverBaseC& driver = DriverOf(*this);
    driver.m_bEnumerating = true;
    struct Done {
        SDKDriverBaseC& driver;
        ~Done() { driver.m_bEnumerating = false; }
    } done{driver};
    driver.IterateBegin();
    std::string connection;
    std::string description;
    while (driver.IterateNext(connection, description)) {
        const std::int32_t savedModel = driver.m_iModel;
        struct Back {
            SDKDriverBaseC& driver;
            std::int32_t model;
            ~Back() { driver.m_iModel = model; }
        } back{driver, savedModel};
        const bool untested = connection.rfind("Network - ", 0) == 0 ||
                              EqualNoCase(connection.substr(0, 4).c_str(), "none");
        for (std::int32_t model = 150;; ++model) {
            const std::string name = SDKDriverBaseC::ModelName(model);
            if (name.empty()) break;
            if (!m_bNoFilter && !filter.empty() && !EqualNoCase(name.c_str(), filter.c_str()))
                continue;
            if (!untested) {
                driver.m_iModel = model;
                const SDKModelTableC table = driver.ModelTableOf(model);
                if (!driver.Match(table.GetString(12001, ""), table.GetString(12002, ""),
                                  table.GetLong(12000, 36))) {
                    continue;
                }
            }
            if (static_cast<std::int32_t>(m_List.size()) >= kMaxConfigurations) return true;
            m_List.push_back(SDKAsciiChoiceItemC((name + " on " + connection).c_str(), model));
        }
    }
    return !m_List.empty();
}

void SDKTagConfig_1C::BuildList() const {
    SDKDriverBaseC& driver = DriverOf(*this);
    m_List.clear();
    if (!driver.m_bDeviceInit) {
        driver.Init(0);
        driver.SetTimeout(driver.ModelTableOf(150).GetLong(12003, 1000));
        driver.m_bDeviceInit = true;
    }
    std::string filter;
    if (SDKTagBaseC* id = driver.FindTagByID(1290); id && id->HasValues()) {
        try {
            filter = id->GetAscii();
        } catch (int) {
            filter.clear();
        }
    }
    if (!Walk(filter) && !filter.empty()) Walk("");
    if (m_List.empty())
        m_List.push_back(SDKAsciiChoiceItemC(driver.Localize("No Devices Found").c_str(), 0));
    m_bListBuilt = true;
}

SDKChoicePtrC SDKTagConfig_1C::GetChoice() const {
    if (m_bAnyText) return SDKChoicePtrC(new SDKChoiceAnyAsciiC(this, "", 1));
    SDKDriverBaseC& driver = DriverOf(*this);
    const bool noDevice = driver.IsNoDevice();
    struct Keep {
        SDKDriverBaseC& driver;
        bool noDevice;
        ~Keep() { driver.SetConnectionKind(noDevice); }
    } keep{driver, noDevice};
    if (!m_bListBuilt) BuildList();
    return SDKChoicePtrC(
        new SDKChoiceListAsciiC(std::vector<SDKAsciiChoiceItemC>(m_List), m_List.front()));
}

std::string SDKTagConfig_1C::GetChoiceString(std::int32_t item, std::uint32_t) {
    SDKChoicePtrC choice = GetChoice();
    return choice->GetAscii(item);
}

}  // namespace sdk
