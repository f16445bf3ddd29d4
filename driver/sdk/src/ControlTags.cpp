// Built-in tags of device selection, feeding and the driver's extra dialogs.

#include "isis/Qd1.h"
#include "sdk/Errors.h"
#include "sdk/StandardTags.h"
#include "sdk/ToolkitVersion.h"

namespace sdk {
namespace {

// These are the values that SDKTagTwainScanModeC offers when the feeder allows both modes; its
// GetChoiceString shows 0 as "Batch" and 1 as "Page".
const SDKLongC kBatchOrPage[] = {0, 1};

/// The legal notice, with its copyright and registered signs in code page 1252, and the same in
/// plain ASCII letters for the languages whose code pages have no such signs: Chinese
/// (traditional 1028, simplified 2052), Japanese (1041) and Korean (1042).
constexpr char kNotice[] =
    "Driver toolkit copyright \xA9 ZuvudUzidir. ISIS\xAE and ZuvudUzidir are marks of their "
    "owner; all rights reserved.";
constexpr char kNoticePlain[] =
    "Driver toolkit copyright ZuvudUzidir. ISIS and ZuvudUzidir are marks of their owner; all "
    "rights reserved.";
constexpr std::int32_t kPlainNoticeLanguages[] = {1028, 1041, 1042, 2052};

bool UsesPlainNotice(std::int32_t language) {
    for (std::int32_t id : kPlainNoticeLanguages)
        if (id == language) return true;
    return false;
}

}  // namespace

SDKChoicePtrC SDKTagConfigurationsC::GetChoice() const {
    // Looked up once, by the first driver that asks, and kept for the module's life.
    static const std::string text = m_pDriver->Localize("Select Device");
    // The list holds one item, which is also the default. Both pointers lead into the static
    // string, so the characters outlive the list.
    return SDKChoicePtrC(
        new SDKChoiceListAsciiC(std::vector<SDKAsciiChoiceItemC>{text.c_str()}, text.c_str()));
}

SDKChoicePtrC SDKTagFeederC::GetChoice() const {
    // The feeder value is read from the driver's caps on the first call only. Later changes to
    // m_dwDerivedFeeder do not reach this tag, so the caps must be filled in before anything asks
    // for its choices.
    if (!m_bTaken) {
        m_lFirst = static_cast<std::int32_t>(DriverOf(*this).m_Caps.m_dwDerivedFeeder);
        m_bTaken = true;
    }
    return SDKChoicePtrC(new SDKChoiceListLongC(std::vector<SDKLongC>{m_lFirst}, m_lFirst));
}

SDKChoicePtrC SDKTagScanTypeC::GetChoice() const {
    const std::vector<std::int32_t>& types = DriverOf(*this).m_Caps.m_ScanTypes;
    std::vector<SDKLongC> items(types.begin(), types.end());
    // A driver that lists no scan types still gets one choice, 0 ("Automatic"), so the list is
    // never empty.
    if (items.empty()) items.push_back(0);
    return SDKChoicePtrC(new SDKChoiceListLongC(std::move(items), 0));
}

std::string SDKTagScanTypeC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return SDKTagLongC::GetChoiceString(item, mask);
    static const char* const kTexts[] = {"Automatic", "Transparency",    "Flatbed",  "Feeder",
                                         "Duplex",    "Back then Front", "Back Only"};
    // The item is a position in the choice list, while kTexts is indexed by the value found there,
    // so its order must follow the scan type values. With m_ScanTypes {0, 3}, item 1 gives value 3
    // and the text "Feeder"; a value of 7 gives "Bad ScanType Choice".
    const std::int32_t value = GetChoice()->GetLong(item);
    return m_pDriver->Localize(value >= 0 && value <= 6 ? kTexts[value] : "Bad ScanType Choice");
}

SDKChoicePtrC SDKTagTwainScanModeC::GetChoice() const {
    // Without bit 0x4 in the feeder caps the only choice is 1, "Page".
    if (DriverOf(*this).m_Caps.m_dwFeederCaps & 0x4)
        return SDKChoicePtrC(new SDKChoiceListLongC(kBatchOrPage, 0));
    return SDKChoicePtrC(new SDKChoiceOneLongC(1));
}

std::string SDKTagTwainScanModeC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return SDKTagLongC::GetChoiceString(item, mask);
    const std::int32_t value = GetChoice()->GetLong(item);
    return m_pDriver->Localize(value == 0 ? "Batch" : value == 1 ? "Page" : "Bad Value");
}

void SDKTagExtendedDialogC::Initialize() {
    SDKTagLongC::Initialize();
    // Resource type 5 is a dialog template. The tag is offered only if the module carries this
    // template in US English.
    m_bOffered = ::FindResourceExA(g_hModule, MAKEINTRESOURCEA(5), "EXTENDEDDIALOG",
                                   MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)) != nullptr;
}

void SDKTagWiaDialogC::Initialize() {
    SDKTagLongC::Initialize();
    m_bOffered = ::FindResourceExA(g_hModule, MAKEINTRESOURCEA(5), "WIADIALOG",
                                   MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)) != nullptr;
}

SDKChoicePtrC SDKTagToolkitVersionC::GetChoice() const {
    return SDKChoicePtrC(new SDKChoiceOneAsciiC(GetToolkitVersion()));
}

SDKChoicePtrC SDKTagLegalNoticeC::GetChoice() const {
    // The language is asked for on each call, so the notice follows a change of language.
    return SDKChoicePtrC(
        new SDKChoiceOneAsciiC(UsesPlainNotice(QdGetLanguage()) ? kNoticePlain : kNotice));
}

void SDKTagMoreSettingsC::Initialize() {
    SDKTagLongC::Initialize();
    std::string name;
    bool sheet = false;
    std::uint32_t flags = 0;
    // Request 1 is the one MoreDialog makes too. A driver that leaves the name empty has no such
    // dialog, and the tag is not offered.
    DriverOf(*this).GetDialogName(1, name, sheet, flags);
    m_bOffered = !name.empty();
}

}  // namespace sdk
