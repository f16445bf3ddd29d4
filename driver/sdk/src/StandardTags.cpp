#include "sdk/StandardTags.h"

#include <cstdio>
#include <cstring>

#include "sdk/Errors.h"
#include "sdk/Settings.h"
#include "sdk/Trace.h"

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

SDKChoicePtrC SDKTagPreviewResolutionC::GetChoice() const {
    SDKDriverBaseC& driver = DriverOf(*this);
    SDKTagBaseC* speed = driver.m_Std.pPreviewSpeed;
    const bool fast = speed && speed->HasValues() && speed->GetLong(0) != 0;
    return SDKChoicePtrC(new SDKChoiceOneRatC(
        fast ? driver.m_Caps.m_FastPreviewResolution[driver.GetImageType()] : SDKRatC(0)));
}

SDKChoicePtrC SDKTagPreviewModeC::GetChoice() const {
    SDKDriverBaseC& driver = DriverOf(*this);
    SDKTagBaseC* speed = driver.m_Std.pPreviewSpeed;
    const bool fast = speed && speed->HasValues() && speed->GetLong(0) != 0;
    return SDKChoicePtrC(
        new SDKChoiceOneLongC(fast ? driver.m_Caps.m_lFastPreviewMode[driver.GetImageType()] : 0));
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

// Config_1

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
                if (!driver.MatchesModel(model)) continue;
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
    driver.InitDeviceOnce();
    std::string filter;
    if (SDKTagBaseC* id = driver.FindTagByID(kTagScannerID); id && id->HasValues()) {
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

// brightness and contrast

namespace {

const SDKLevelPair kBrightnessPair{1282,
                                   -3,
                                   &SDKStandardTags::pBrightnessAuto,
                                   &SDKStandardTags::pBrightnessManual,
                                   &SDKCapabilities::m_lBrightnessMax,
                                   &SDKCapabilities::m_lAutoBrightness,
                                   &SDKCapabilities::m_bAutoBrightnessFor};
const SDKLevelPair kContrastPair{1281,
                                 0,
                                 &SDKStandardTags::pContrastAuto,
                                 &SDKStandardTags::pContrastManual,
                                 &SDKCapabilities::m_lContrastMax,
                                 &SDKCapabilities::m_lAutoContrast,
                                 &SDKCapabilities::m_bAutoContrastFor};

SDKChoicePtrC Range(std::int32_t min, std::int32_t max, std::int32_t def) {
    return SDKChoicePtrC(new SDKChoiceRangeC(min, max, 1, def, 1));
}

}  // namespace

std::int32_t LevelImageKind(SDKDriverBaseC& driver) {
    const std::int32_t s =
        driver.m_Std.pSamplesPerPixel ? driver.m_Std.pSamplesPerPixel->GetLong(0) : 1;
    const std::int32_t b =
        driver.m_Std.pBitsPerSample ? driver.m_Std.pBitsPerSample->GetLong(0) : 1;
    const std::int32_t packed = s * 256 + b;
    if (packed == 257) return 0;
    if (packed >= 768) return 2;
    // A palette image is scanned in colour, so it takes colour's switches.
    const SDKFormatCapabilities& f = driver.m_Caps.m_Format;
    SDKTagBaseC* photometric = driver.m_Std.pPhotoMetric;
    if ((f.m_bPalette4 || f.m_bPalette8) && photometric && photometric->HasValues() &&
        photometric->GetLong(0) == 3)
        return 2;
    return 1;
}

SDKTagBaseC& SDKTagLevelC::Auto() const {
    SDKTagBaseC* tag = DriverOf(*this).m_Std.*m_pair.autoTag;
    if (!tag) throw PIX_ERR_NOTAG;
    return *tag;
}

SDKTagBaseC& SDKTagLevelC::Manual() const {
    SDKTagBaseC* tag = DriverOf(*this).m_Std.*m_pair.manualTag;
    if (!tag) throw PIX_ERR_NOTAG;
    return *tag;
}

std::int32_t SDKTagLevelC::GetLong(std::int32_t element) const {
    if (Auto().GetLong(element) == 1) return m_pair.autoValue;
    return Manual().GetLong(element);
}

void SDKTagLevelC::SetLong(std::int32_t element, std::int32_t value) {
    if (value == m_pair.autoValue) {
        Auto().SetLong(element, 1);
        return;
    }
    Auto().SetLong(element, 0);
    Manual().SetLong(element, value);
}

SDKChoicePtrC SDKTagLevelC::GetChoice() const {
    SDKChoicePtrC manual = Manual().GetChoice();
    SDKChoicePtrC automatic = Auto().GetChoice();
    if (automatic->GetLong(kItemFirst) != 0)
        return SDKChoicePtrC(new SDKChoiceOneLongC(m_pair.autoValue));
    const bool offered = automatic->GetLong(kItemLast) == 1;
    const std::int32_t min = m_pair.autoValue < 0 ? (offered ? -3 : -2) : (offered ? 0 : 1);
    const std::int32_t def = automatic->GetLongDefault(0) == 1
                                 ? m_pair.autoValue
                                 : static_cast<std::int32_t>(manual->GetLongDefault(0));
    return Range(min, DriverOf(*this).m_Caps.*m_pair.maximum, def);
}

std::string SDKTagLevelC::GetValueString(std::int32_t element, std::uint32_t) {
    if (GetLong(element) == m_pair.autoValue) return m_pDriver->Localize("Auto");
    return SDKTagLongC::GetValueString(element, 0);  // the whole number, never a bit field of it
}

void SDKTagLevelC::SetValueOrAuto(std::int32_t element, const char* text, std::uint32_t mask) {
    if (text && m_pDriver->Localize("Auto") == text) {
        SetLong(element, m_pair.autoValue);
        return;
    }
    SetValueStringAt(element, text, mask);
}

SDKTagBrightnessC::SDKTagBrightnessC(SDKTagModelC& driver)
    : SDKTagLevelC(driver, kBrightnessPair) {}

std::string SDKTagBrightnessC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    SDKChoicePtrC choice = GetChoice();
    if (choice->GetLong(item) == -3) return m_pDriver->Localize("Auto");
    return SDKTagLevelC::GetChoiceString(item, mask);
}

SDKTagContrastC::SDKTagContrastC(SDKTagModelC& driver) : SDKTagLevelC(driver, kContrastPair) {}

bool SDKTagLevelAutoC::IsEnabled() const {
    SDKDriverBaseC& driver = DriverOf(*this);
    const std::int32_t kind = LevelImageKind(driver);
    return m_bBrightness ? driver.m_Caps.m_bAutoBrightnessFor[kind]
                         : driver.m_Caps.m_bAutoContrastFor[kind];
}

SDKChoicePtrC SDKTagLevelAutoC::GetChoice() const {
    SDKDriverBaseC& driver = DriverOf(*this);
    const std::int32_t value =
        m_bBrightness ? driver.m_Caps.m_lAutoBrightness : driver.m_Caps.m_lAutoContrast;
    return Range(0, value, value);
}

void SDKTagBrightnessManualC::SetLong(std::int32_t element, std::int32_t value) {
    if (value >= -2 && value <= 0) value = DriverOf(*this).m_Caps.m_lBrightnessPresets[value + 2];
    SDKTagLongC::SetLong(element, value);
}

bool SDKTagBrightnessManualC::IsEnabled() const {
    SDKTagBaseC* automatic = DriverOf(*this).m_Std.pBrightnessAuto;
    return !automatic || automatic->GetLong(0) != 1;
}

SDKChoicePtrC SDKTagBrightnessManualC::GetChoice() const {
    const SDKCapabilities& caps = DriverOf(*this).m_Caps;
    return Range(1, caps.m_lBrightnessMax, caps.m_lBrightnessPresets[1]);
}

std::int32_t SDKTagBrightnessManualC::GetDisabledValue() const {
    return DriverOf(*this).m_Caps.m_lBrightnessPresets[1];
}

bool SDKTagContrastManualC::IsEnabled() const {
    SDKTagBaseC* automatic = DriverOf(*this).m_Std.pContrastAuto;
    return !automatic || automatic->GetLong(0) != 1;
}

SDKChoicePtrC SDKTagContrastManualC::GetChoice() const {
    const SDKCapabilities& caps = DriverOf(*this).m_Caps;
    return Range(1, caps.m_lContrastMax, (caps.m_lContrastMax + 1) / 2);
}

std::int32_t SDKTagContrastManualC::GetDisabledValue() const {
    return (DriverOf(*this).m_Caps.m_lContrastMax + 1) / 2;
}

// scan control

SDKChoicePtrC SDKTagScanAheadC::GetChoice() const {
    return SDKChoicePtrC(new SDKChoiceListLongC(kOffOn, 0));
}

void SDKTagScanAheadC::SetLong(std::int32_t element, std::int32_t value) {
    SDKTagLongC::SetLong(element, value);
    SDK_TRACE(kTraceScanApp, "Setting TAG_SCANAHEAD to %d", value);
    if (value == 0) DriverOf(*this).SetScanStop();
}

SDKChoicePtrC SDKTagScanAheadMaxPagesC::GetChoice() const {
    return SDKChoicePtrC(new SDKChoiceRangeC(0, DriverOf(*this).m_Caps.m_lMaxPages, 1, 0));
}

std::int32_t SDKTagScanAheadPagesC::GetLong(std::int32_t) const {
    return DriverOf(*this).m_DriverQueue.GetPagesScannedAhead();
}

void SDKTagYieldProcC::SetLong(std::int32_t element, std::int32_t value) {
    SDKTagLongC::SetLong(element, value);
    DriverOf(*this).m_lpfnYield = reinterpret_cast<SDKYieldFn>(static_cast<std::intptr_t>(value));
}

SDKChoicePtrC SDKTagMaxPagesC::GetChoice() const {
    if (m_lFirst < 0) m_lFirst = DriverOf(*this).m_Caps.m_lMaxPages;
    return SDKChoicePtrC(new SDKChoiceListLongC(std::vector<SDKLongC>{m_lFirst}, m_lFirst));
}

// windows

namespace {

constexpr std::uint32_t kBackSides = 0x380;  // duplex, back then front, back only

std::string Numbered(SDKTagModelC* driver, const char* text, std::int32_t n) {
    const std::string format = driver->Localize(text);
    char out[128];
    std::snprintf(out, sizeof out, format.c_str(), n);
    return out;
}

}  // namespace

std::uint16_t SDKTagWindowC::GetTagID() const {
    return (DriverOf(*this).m_Caps.m_dwFeederCaps & kBackSides) ? kTagWindow : 0;
}

SDKChoicePtrC SDKTagWindowC::GetChoice() const {
    if (DriverOf(*this).m_Caps.m_dwFeederCaps & kBackSides)
        return SDKChoicePtrC(new SDKChoiceRangeC(-1, 1, 1, 0));
    return SDKChoicePtrC(new SDKChoiceOneLongC(0));
}

std::string SDKTagWindowC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return SDKTagLongC::GetChoiceString(item, mask);
    SDKChoicePtrC choice = GetChoice();
    if (choice->GetCount() == 1) return m_pDriver->Localize("Front");
    const std::int32_t n = choice->GetLong(item);
    if (n == -1) return m_pDriver->Localize("Back");
    if (n == 0) return m_pDriver->Localize("Both");
    if (n == 1) return m_pDriver->Localize("Front");
    return n > 1 ? Numbered(m_pDriver, "Front Window %d", n)
                 : Numbered(m_pDriver, "Back Window %d", -n);
}

void SDKTagWindowC::SetLong(std::int32_t element, std::int32_t value) {
    SDKTagLongC::SetLong(element, value);
    if (SDKTagBaseC* sub = DriverOf(*this).m_Std.pSubWindow; sub && sub->HasValues())
        sub->SetLong(0, 0);
}

SDKChoicePtrC SDKTagSubWindowC::GetChoice() const {
    static const SDKLongC kScanArea[] = {0};
    return SDKChoicePtrC(new SDKChoiceListLongC(kScanArea, 0));
}

std::string SDKTagSubWindowC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return SDKTagLongC::GetChoiceString(item, mask);
    const std::int32_t n = GetChoice()->GetLong(item);
    return n == 0 ? m_pDriver->Localize("Scan Area") : Numbered(m_pDriver, "Settings Area %d", n);
}

SDKChoicePtrC SDKTagWindowCountC::GetChoice() const {
    std::int32_t bound = 1;
    if (SDKTagBaseC* window = DriverOf(*this).WindowTag()) {
        SDKChoicePtrC choice = window->GetChoice();
        bound = m_bFront ? static_cast<std::int32_t>(choice->GetLong(kItemLast))
                         : -static_cast<std::int32_t>(choice->GetLong(kItemFirst));
    }
    return SDKChoicePtrC(new SDKChoiceRangeC(1, bound < 1 ? 1 : bound, 1, 1, 1));
}

// feeding

namespace {

constexpr std::uint32_t kManualFeed = 0x1000 | 0x10000;

}  // namespace

bool SDKTagManualTimeoutC::Offered() const {
    return (DriverOf(*this).m_Caps.m_dwFeederCaps & kManualFeed) == kManualFeed;
}

std::uint16_t SDKTagManualTimeoutC::GetTagID() const { return Offered() ? 1702 : 0; }

bool SDKTagManualTimeoutC::IsEnabled() const {
    SDKTagBaseC* manual = DriverOf(*this).FindTagByName("ManualFeed");
    return manual && manual->HasValues() && manual->GetLong(0) != 0;
}

SDKChoicePtrC SDKTagManualTimeoutC::GetChoice() const {
    if (!Offered()) return SDKChoicePtrC(new SDKChoiceOneLongC(0));
    const auto& feed = DriverOf(*this).m_Caps.m_lManualFeed;
    return SDKChoicePtrC(new SDKChoiceRangeC(feed[0], feed[1], 1, feed[2]));
}

std::int32_t SDKTagManualTimeoutC::GetDisabledValue() const {
    return Offered() ? DriverOf(*this).m_Caps.m_lManualFeed[2] : 0;
}

std::string SDKTagDetectJobSepC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return SDKTagLongC::GetChoiceString(item, mask);
    static const char* const kTexts[] = {"Off",
                                         "Scan Separator",
                                         "Eject Separator",
                                         "Scan Separator & Stop Scanning",
                                         "Eject on Scanning & Stop Scanning",
                                         "Eject on Scanning",
                                         "Eject on Scanning & Stop Scanning"};
    // By the value of the item: a model's list need not hold every value (this one offers 0, 2).
    const SDKChoicePtrC choice = GetChoice();
    std::int32_t value = -1;
    if (item >= 0 && item < choice->GetCount()) value = choice->GetLong(item);
    return m_pDriver->Localize(value >= 0 && value <= 6 ? kTexts[value] : "Bad Value");
}

bool SDKTagRescanC::IsEnabled() const {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const bool xp =
        ::GetVersionExA(&version) && version.dwMajorVersion == 5 && version.dwMinorVersion == 1;
#pragma GCC diagnostic pop
    return !(xp && DriverOf(*this).GetAspiVersion() == 0x40007);
}

void SDKTagRescanC::SetLong(std::int32_t, std::int32_t value) {
    if (value != 1) return;
    SDKDriverBaseC& driver = DriverOf(*this);
    driver.RescanBus();
    if (auto* config = dynamic_cast<SDKTagConfig_1C*>(driver.FindTagByID(kTagConfig1)))
        config->ClearList();
}

SDKChoicePtrC SDKTagDisableTimerC::GetChoice() const {
    return SDKChoicePtrC(new SDKChoiceListLongC(kOffOn, 0));
}

}  // namespace sdk
