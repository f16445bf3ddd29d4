// What the driver does when the scan panel asks or reports something: the items it sends, the
// settings it takes back, the captions, and a panel change reaching the next page.

#include "ModelPanel.h"

#include <cctype>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "common/ScopeGuard.h"
#include "model/DriverLog.h"
#include "model/PageTags.h"
#include "model/SDKDriverC.h"
#include "model/WindowSelector.h"
#include "../dialogs/DialogFinish.h"
#include "VlmHelp.h"
#include "sdk/Errors.h"
#include "sdk/TagRef.h"
#include "tags/ModelTags.h"

namespace model {
using page::LongOf;
namespace {

// Settings travel both ways between the driver's tags and the panel's numbered items.
// SendSettingsToPanel filters on the driver's state and hands over to SendPanelItems, which pairs
// tags with items; ReceiveSetting checks what comes back and writes it to the tags through
// ApplyPanelItem. m_bSendingToPanel keeps the panel's answers to a sending out of the tags, and
// PrescanLock, taken before ScanConditionLock, keeps both directions apart from the prescan's
// phases. A received setting is applied with window 0 selected, or window 1 during a prescan, and
// PutSettingToNextPage then carries window 1 over to window 0 and brings the current and the
// scan-time values together.
constexpr int kPanelWindow = 1;
constexpr int kErrNotReady = -4519;
// Bits of m_dwPanelFlags that count only outside a prescan. 0x8 stands in both masks and so
// silences both directions, while 0x2 stops only what the panel reports and 0x4 only what the
// driver sends.
constexpr std::uint32_t kIgnoreFromPanel = 0x2 | 0x8;
constexpr std::uint32_t kSuspendSending = 0x4 | 0x8;
constexpr std::uint32_t kReceivedSettingSize = 32;  // the size field's least value
constexpr std::uint16_t kPanelResolution = 282;  // a resolution change comes under XResolution's id

/// The label that goes with an item: one per setting, the two radio buttons shared by both
/// levels.
enum ItemLabel : int {
    kLabelBrightness,
    kLabelContrast,
    kLabelManual,
    kLabelAutomatic,
    kLabelPaperSource,
    kLabelPageSize,
    kLabelResolution,
    kLabelPrescan,
};

/// Labels of the items, translated once at the first sending.
const std::string& ItemName(SDKDriverC& driver, ItemLabel label) {
    // The order must follow ItemLabel, because the label is the index into the translated names.
    static const char* const kKeys[] = {"Brightness",   "Contrast",  "Manual",        "Automatic",
                                        "Paper source", "Page Size", "Dots per inch", "Prescan"};
    static std::string names[std::size(kKeys)];
    static std::once_flag built;
    // The names are shared by the whole process: the first driver to get here fixes the language
    // for later ones. If Localize throws, the flag stays unset and the next call tries again.
    std::call_once(built, [&] {
        sdk::SDKDriverBaseC::SDKLocaleScopeC scope(driver);
        for (std::size_t i = 0; i < std::size(kKeys); ++i) names[i] = driver.Localize(kKeys[i]);
    });
    return names[label];
}

// Several items share a label, as 1004 and 1005 both give "Brightness". The default serves
// kItemPrescan, so a new item without a case of its own would be labelled as the prescan.
ItemLabel LabelOf(int item) {
    switch (item) {
    case kItemBrightness:
    case kItemBrightnessShown:
        return kLabelBrightness;
    case kItemContrast:
    case kItemContrastShown:
        return kLabelContrast;
    case kItemBrightnessManual:
    case kItemContrastManual:
        return kLabelManual;
    case kItemBrightnessAuto:
    case kItemContrastAuto:
        return kLabelAutomatic;
    case kItemPaperSource:
        return kLabelPaperSource;
    case kItemPageSize:
        return kLabelPageSize;
    case kItemResolution:
        return kLabelResolution;
    default:
        return kLabelPrescan;
    }
}

/// A tag as the panel offers it: the tag, and whether its control is available.
struct Offer {
    sdk::SDKTagBaseC* tag;
    bool available;
};

template <class Tag>
Offer OfferOf(Tag& tag) {
    return {&tag, tag.IsAvailableOnPanel()};
}

/// The panel's items of one level (brightness or contrast): the manual level, the level as shown,
/// and the radio buttons manual (0) and automatic (1) over the automatic switch.
struct LevelItemIds {
    int level, shown, manual, automatic;
};
constexpr LevelItemIds kBrightnessItems{kItemBrightness, kItemBrightnessShown,
                                        kItemBrightnessManual, kItemBrightnessAuto};
constexpr LevelItemIds kContrastItems{kItemContrast, kItemContrastShown, kItemContrastManual,
                                      kItemContrastAuto};

struct LevelOffers {
    Offer level, shown, automatic;
};

/// The brightness tags behind the panel: the extended level, else the front side's where the
/// model sets each side, else the common one. The level as shown is offered only while the manual
/// level is enabled.
LevelOffers BrightnessOffers(SDKDriverC& d) {
    tags::DriverTags& t = d.ModelTags();
    const bool extended = d.pM->m_bExtendedBrightness;
    const bool perSide = d.pM->m_bBrightnessPerSide;
    const Offer level = extended  ? OfferOf(t.m_BrightnessEx)
                        : perSide ? OfferOf(t.m_BrightnessManualFront)
                                  : OfferOf(t.m_BrightnessManual);
    // The extended level wins over the per-side one. The casts give the branches a common type,
    // which the conditional operator needs for pointers to different tag classes.
    sdk::SDKTagBaseC* shown = extended  ? static_cast<sdk::SDKTagBaseC*>(&t.m_BrightnessEx)
                              : perSide ? static_cast<sdk::SDKTagBaseC*>(&t.m_BrightnessFront)
                                        : &t.m_Brightness;
    const bool shownAvailable =
        level.tag->IsEnabled() && (extended && !perSide ? t.m_BrightnessEx.IsAvailableOnPanel()
                                                        : t.m_Brightness.IsAvailableOnPanel());
    // The automatic switch depends on the per-side flag alone; an extended level does not change
    // which switch is offered.
    const Offer automatic =
        perSide ? OfferOf(t.m_BrightnessAutoFront) : OfferOf(t.m_BrightnessAuto);
    return {level, {shown, shownAvailable}, automatic};
}

// Contrast is offered without a front-side variant. On an extended model the level and the level
// as shown are the same tag, so both items carry m_ContrastEx.
LevelOffers ContrastOffers(SDKDriverC& d) {
    tags::DriverTags& t = d.ModelTags();
    const bool extended = d.pM->m_bExtendedContrast;
    const Offer level = extended ? OfferOf(t.m_ContrastEx) : OfferOf(t.m_ContrastManual);
    Offer shown = extended ? OfferOf(t.m_ContrastEx) : OfferOf(t.m_Contrast);
    shown.available = shown.available && level.tag->IsEnabled();
    return {level, shown, OfferOf(t.m_ContrastAuto)};
}

/// Captions of the panel's buttons by item identifier minus 1000.
const char* CaptionKey(int offset) {
    // The '&' marks the accelerator letter that ComposePanelCaption lifts out; a key without one
    // keeps its translation unchanged. Null makes GetPanelCaption refuse the item.
    switch (offset) {
    case 0:
        return "Start~button";
    case 1:
        return "Stop~button";
    case 2:
        return "Ba&tch Separation";
    case 4:
        return "&Brightness :";
    case 5:
        return "Brightness";
    case 6:
        return "&Scanning Side :";
    case 11:
        return "&Contrast :";
    case 12:
        return "Contrast";
    case 15:
        return "Presca&n";
    default:
        return nullptr;
    }
}

bool Ready(SDKDriverC& driver) { return driver.m_bStarted && driver.m_bDeviceInit; }

/// A second receive while one runs is ignored, whichever driver it is for.
std::atomic<bool> g_receiving{false};

}  // namespace

// The panel keeps a reference, so the driver must outlive it.
ModelPanelC::ModelPanelC(SDKDriverC& driver) : VlmPanelC(&driver), m_driver(driver) {}

namespace {

// `stands` is the tag value that a radio button represents: 0 for manual and 1 for automatic.
// Items that are not radio buttons leave it at 0, except the prescan, which sends 1.
void SendItem(ModelPanelC& panel, SDKDriverC& d, const Offer& offer, int item, std::uint32_t flags,
              int stands = 0) {
    panel.SendSetting(*offer.tag, item, flags, stands, offer.available,
                      ItemName(d, LabelOf(item)).c_str());
}

/// An item whose control offers the tag's items: with flag 0x10 their texts and values go along.
void SendListOffer(ModelPanelC& panel, SDKDriverC& d, const Offer& offer, int item,
                   std::uint32_t flags) {
    panel.SendListItem(*offer.tag, item, flags, 0, offer.available,
                       ItemName(d, LabelOf(item)).c_str());
}

void SendLevelItems(ModelPanelC& panel, SDKDriverC& d, const LevelOffers& offers,
                    const LevelItemIds& items, std::uint32_t flags) {
    SendItem(panel, d, offers.level, items.level, flags);
    SendItem(panel, d, offers.shown, items.shown, flags);
    // Both buttons offer the same automatic tag and differ only in the value they stand for, so
    // one tag decides which of them is chosen.
    SendItem(panel, d, offers.automatic, items.manual, flags, 0);
    SendItem(panel, d, offers.automatic, items.automatic, flags, 1);
}

}  // namespace

int ModelPanelC::SendPanelItems(std::uint16_t tagId, int flags) {
    SDKDriverC& d = m_driver;
    // Held until the last item is sent, so that no prescan phase and no received setting changes
    // the tags between two items.
    const auto lock = d.pM->PrescanLock.Lock();
    if (IsReceiving()) return sdk::PIX_ERR_DRIVERBUSY;
    if (!Ready(d)) return kErrNotReady;
    tags::DriverTags& t = d.ModelTags();
    // Id 0 matches each test below and sends 12 items: four for brightness, four for contrast and
    // one each for paper source, page size, resolution and prescan. An id that no test knows sends
    // nothing and still returns 0.
    const auto asked = [tagId](std::uint16_t id) { return tagId == 0 || tagId == id; };
    const auto plain = static_cast<std::uint32_t>(flags);
    if (asked(tags::kPanelBrightness))
        SendLevelItems(*this, d, BrightnessOffers(d), kBrightnessItems, plain);
    if (asked(tags::kPanelContrast))
        SendLevelItems(*this, d, ContrastOffers(d), kContrastItems, plain);
    if (asked(tags::ScanTypeC::kPanelReadPage))
        SendListOffer(*this, d, OfferOf(t.m_ScanSide), kItemPaperSource, plain);
    if (asked(tags::kPanelPageSize))
        SendListOffer(*this, d, OfferOf(t.m_PageSizeEx), kItemPageSize, plain);
    if (asked(kPanelResolution))
        SendListOffer(*this, d, OfferOf(t.m_XResolution), kItemResolution, plain);
    if (asked(tags::kPanelPreScan))
        SendItem(*this, d, OfferOf(t.m_TagPreScan), kItemPrescan, plain, 1);
    return 0;
}

int ModelPanelC::ApplySetting(const PanelSetting& setting) {
    // The fields are copied one by one into the driver's own record. The size is the one the panel
    // gave, so ReceiveSetting's check judges the panel's record and not this local one. The text
    // is passed on as a pointer and must stay valid until the call returns.
    static_assert(sizeof(PanelReceivedSetting) <= sizeof(PanelSetting));
    PanelReceivedSetting record{};
    record.size = setting.size;
    record.item = setting.controlId;
    record.value = setting.value;
    record.text = setting.text;
    return ReceiveSetting(&record);
}

namespace {

/// A level from the panel at the selected window: the extended tag where the model has one, else
/// the manual level, the common one and each side's.
void SetLevel(SDKDriverC& d, bool contrast, std::int32_t value) {
    tags::DriverTags& t = d.ModelTags();
    const bool extended = contrast ? d.pM->m_bExtendedContrast : d.pM->m_bExtendedBrightness;
    if (extended) {
        d.SetLongCheckAllWindows(
            contrast ? static_cast<sdk::SDKTagBaseC&>(t.m_ContrastEx) : t.m_BrightnessEx, 0, value,
            0);
    } else if (contrast) {
        d.UserSetLongAllWindows(t.m_ContrastManual, 0, value, 0);
        d.UserSetLongAllWindows(t.m_ContrastManualFront, 0, value, 0);
        d.UserSetLongAllWindows(t.m_ContrastManualBack, 0, value, 0);
    } else {
        // All three are written, so that the tag BrightnessOffers picks, common or front, carries
        // the new level whatever m_bBrightnessPerSide says.
        d.UserSetLongAllWindows(t.m_BrightnessManual, 0, value, 0);
        d.UserSetLongAllWindows(t.m_BrightnessManualFront, 0, value, 0);
        d.UserSetLongAllWindows(t.m_BrightnessManualBack, 0, value, 0);
    }
}

/// The level at the selected window, then at every window of both sides; the selection is put
/// back after.
void SetLevelEverywhere(SDKDriverC& d, WindowSelector& selector, bool contrast,
                        std::int32_t value) {
    SetLevel(d, contrast, value);
    // Read before the loop, which moves the selection.
    const std::int32_t before = LongOf(d, "Window");
    const std::int32_t back = LongOf(d, "WindowCountBack");
    const std::int32_t front = LongOf(d, "WindowCountFront");
    // Back windows have negative numbers and front windows positive ones, with 0 between them.
    // With two back and three front windows, w runs from -2 to 3, six windows in all; with none on
    // either side it still runs once, for window 0.
    for (std::int32_t w = -back; w <= front; ++w) {
        selector.Select(w);
        SetLevel(d, contrast, value);
    }
    // Without this the last front window would stay selected for whatever the caller does next.
    selector.Select(before);
}

/// One item's value into its tags; PIX_ERR_PARAM for an unknown item or a page size without a
/// text. A radio button sets the automatic switch that it stands for when it is the one chosen.
int ApplyPanelItem(SDKDriverC& d, WindowSelector& selector, const PanelReceivedSetting& record) {
    tags::DriverTags& t = d.ModelTags();
    const auto setAll = [&](sdk::SDKTagBaseC& tag, bool on) {
        d.SetLongCheckAllWindows(tag, 0, on ? 1 : 0, 0);
    };
    const bool chosen = record.value != 0;
    switch (record.item) {
    case kItemBrightness:
    case kItemBrightnessShown:
        SetLevelEverywhere(d, selector, false, record.value);
        return 0;
    case kItemContrast:
    case kItemContrastShown:
        SetLevelEverywhere(d, selector, true, record.value);
        return 0;
    case kItemPaperSource:
        d.SetLongCheckAllWindows(t.m_ScanSide, 0, record.value, 0);
        return 0;
    case kItemPageSize:
        // The page size is the one item that comes as text; for it the numeric value is not looked
        // at.
        if (!record.text) return sdk::PIX_ERR_PARAM;
        d.SetAsciiCheckAllWindows(t.m_PageSizeEx, record.text, 0);
        return 0;
    case kItemResolution:
        d.SetRationalCheckAllWindows(t.m_XResolution, 0, sdk::SDKRatC(record.value), 0);
        return 0;
    case kItemBrightnessManual:
        // The manual button is the inverse of the switch: value 1 (chosen) writes 0 to the
        // automatic tag, and value 0 writes 1. The contrast buttons work the same way.
        setAll(t.m_BrightnessAuto, !chosen);
        return 0;
    case kItemBrightnessAuto:
        setAll(t.m_BrightnessAuto, chosen);
        return 0;
    case kItemContrastManual:
        setAll(t.m_ContrastAuto, !chosen);
        return 0;
    case kItemContrastAuto:
        setAll(t.m_ContrastAuto, chosen);
        return 0;
    case kItemPrescan:
        setAll(t.m_TagPreScan, chosen);
        return 0;
    default:
        return sdk::PIX_ERR_PARAM;
    }
}

}  // namespace

int ModelPanelC::ReceiveSetting(const PanelReceivedSetting* record) {
    SDKDriverC& d = m_driver;
    const auto prescan = d.pM->PrescanLock.Lock();
    // The pointer is tested first, and the size before any other field, since a shorter record may
    // not hold them.
    if (!record || record->size < kReceivedSettingSize) return sdk::PIX_ERR_PARAM;
    // With no panel window there is nothing to take a setting from, which counts as success and
    // not as an error.
    if (!GetWindowHandle(kPanelWindow)) return 0;
    if (!Ready(d)) return kErrNotReady;
    if (!d.pM->m_bPanelPrescan && (d.pM->m_dwPanelFlags & kIgnoreFromPanel)) return 0;
    if (d.pM->m_bSendingToPanel) return 0;  // the panel answers our own sending
    // Taken after PrescanLock, the same order as in a prescan phase, which holds PrescanLock when
    // KeepSettingsForRestore asks for this one. Turning the order round here could make the two
    // threads wait for each other for good.
    const auto conditions = d.pM->ScanConditionLock.Lock();
    // The exchange tests and sets in one step. A call that finds the flag set drops its setting
    // with 0 and leaves before the scope guard below exists, so it cannot clear the flag of the
    // receive that is still running.
    if (g_receiving.exchange(true)) return 0;
    // Runs on every way out from here, also on an error code or an exception, so the change mark
    // is set even when the item was refused. It is declared after the locks and therefore runs
    // while both are still held.
    const auto done = qx::ScopeExit([&] {
        g_receiving = false;
        d.pM->m_bSettingsChangedByPanel = true;
        WriteDriverLog("_ReceiveSettings end");
    });
    WriteDriverLog("_ReceiveSettings start");
    // During a prescan the panel's changes go in at window 1, from where PutSettingToNextPage
    // takes them over to window 0.
    WindowSelector selector(d, d.pM->m_bPanelPrescan ? 1 : 0);
    return ApplyPanelItem(d, selector, *record);
}

int ModelPanelC::ApplyToNextPage() {
    m_driver.PutSettingToNextPage();
    return 0;
}

int ModelPanelC::AttachPanelPictograms(HWND window) {
    static const struct {
        int control, kind;
    } kPictograms[] = {{1017, 0}, {1016, 1}, {1019, 2}, {1018, 3}};
    // A window that is null or no longer exists falls back to the panel's own. If that is missing
    // too, or lacks a control, the pictogram is left out and the result is still 0.
    HWND panel = window && ::IsWindow(window) ? window : GetWindowHandle(kPanelWindow);
    for (const auto& p : kPictograms) {
        if (panel && ::GetDlgItem(panel, p.control))
            AttachPictogram(m_driver, panel, p.control, p.kind);
    }
    return 0;
}

int ModelPanelC::OnFurtherCode(int code, void* data, int value, const char* text) {
    (void)text;
    // A code without a case is answered with 0, the same as success, so the library carries on.
    switch (code) {
    case 21:
        return OnPanelReadRequest();
    case 22:
        // The library's `data` is taken as a text buffer with room for 260 characters, the
        // terminating zero included.
        return GetPanelCaption(value, static_cast<char*>(data), 260);
    case 33:
        return OnDeviceChange();
    default:
        return 0;
    }
}

int ModelPanelC::OnPanelReadRequest() {
    SDKDriverC& d = m_driver;
    if (!Ready(d)) return kErrNotReady;
    // Once the driver is ending, the request is answered with 0 and no further read step starts.
    if (d.pM->m_bEndingDriver) return 0;
    // Under a TWAIN host the read requests stop for good once the host has saved every tag.
    if (d.IsTwainHost() && d.pM->m_bAllTagsSaved) return 0;
    return d.ScanReadPanelStep();
}

// The library gets 1 here and not the usual 0 when the driver is ready.
int ModelPanelC::OnDeviceChange() { return Ready(m_driver) ? 1 : kErrNotReady; }

int ModelPanelC::ShowPanelHelp(HWND window, int type) {
    constexpr std::int32_t kPanelHelpKind = 12;
    constexpr std::int32_t kPrescanHelpKind = 13;
    // Any other type gives 0, and so may a topic without a context id; both open the help's
    // contents below instead of a topic.
    const std::int32_t id = type == 1   ? m_driver.GetHelpContextId(kPanelHelpKind)
                            : type == 2 ? m_driver.GetHelpContextId(kPrescanHelpKind)
                                        : 0;
    const char* file = GetHelpPath();
    if (!file || !file[0]) return 0;  // the panel names no help file
    if (id != 0)
        VlmHelpC::Instance().Help(window, file, HELP_CONTEXT, static_cast<ULONG_PTR>(id));
    else
        VlmHelpC::Instance().Help(window, file, HELP_FINDER, 0);
    return 0;
}

std::string ComposePanelCaption(const std::string& caption, const std::string& accelerator) {
    std::size_t amp = std::string::npos;
    // A doubled "&&" is a literal ampersand and is skipped as a pair. The search goes on after a
    // hit, so the last single '&' wins, and one at the very end is ignored because no letter
    // follows it.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        amp = i;
    }
    // Without an accelerator the caption is returned whole, with any colon it has.
    if (amp == std::string::npos) return caption;
    std::string text;
    // Some translations put the letter in brackets of its own. "Side(&S):" has the mark at 5 with
    // brackets at 4 and 7, so the whole "(&S)" goes and "Side:" is left; otherwise only the '&' is
    // removed.
    if (amp > 0 && caption[amp - 1] == '(' && amp + 2 < caption.size() && caption[amp + 2] == ')')
        text = caption.substr(0, amp - 1) + caption.substr(amp + 3);
    else
        text = caption.substr(0, amp) + caption.substr(amp + 1);
    // The colon goes before the spaces, because the space in "Side :" is at the end only once the
    // colon is gone.
    if (!text.empty() && text.back() == ':') text.pop_back();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::string key = caption.substr(amp + 1, 1);
    // In a double-byte code page the accelerator may take two bytes, and one alone would be half a
    // character. A single byte is made upper case, so "Presca&n" ends as "Prescan (Alt+N)"; the
    // cast to unsigned char is needed because toupper is undefined for negative values.
    if (::IsDBCSLeadByte(static_cast<BYTE>(key[0])) && amp + 2 < caption.size())
        key = caption.substr(amp + 1, 2);
    else
        key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
    // The mark is replaced by hand and the translation is not used as a printf format, so other
    // percent signs in it are copied as they stand. A translation without "%s" is appended as it
    // is, without the letter.
    const std::size_t mark = accelerator.find("%s");
    const std::string form = mark == std::string::npos
                                 ? accelerator
                                 : accelerator.substr(0, mark) + key + accelerator.substr(mark + 2);
    return text + " " + form;
}

int ModelPanelC::GetPanelCaption(int item, char* buffer, int size) {
    // Item 1006 gives offset 6 and so "&Scanning Side :". An item without a caption is refused
    // before the driver's state is looked at.
    const char* key = CaptionKey(item - 1000);
    if (!key) return sdk::PIX_ERR_SOFTWARE;
    if (!Ready(m_driver)) return kErrNotReady;
    // Must live across both Localize calls below, so that caption and accelerator come in the same
    // language.
    sdk::SDKDriverBaseC::SDKLocaleScopeC scope(m_driver);
    const std::string text =
        ComposePanelCaption(m_driver.Localize(key), m_driver.Localize("(Alt+%s)"));
    // Cuts the text to size - 1 characters and ends it with a zero. Without a buffer nothing is
    // copied and the result is still 0.
    if (buffer && size > 0) lstrcpynA(buffer, text.c_str(), size);
    return 0;
}

bool ModelPanelC::StopRequested() { return m_driver.pM->m_bStopKey || m_driver.m_bStop; }

// Both flags go together, since StopRequested reports a stop as long as either is set.
void ModelPanelC::ClearStopRequests() { m_driver.pM->m_bStopKey = m_driver.m_bStop = false; }

void ModelPanelC::UpdateDriverControls() { m_driver.UpdateControls(1); }

std::uint32_t ModelPanelC::FeederWord() {
    return static_cast<std::uint32_t>(LongOf(m_driver, "Feeder"));
}

// ---- the driver's operations behind the panel ----

void SDKDriverC::SendSettingsToPanel(std::uint16_t id, std::int32_t code) {
    // The cast is not checked at run time, so whatever is stored in m_pVlmPanel has to be a
    // ModelPanelC.
    auto* panel = static_cast<ModelPanelC*>(pM->m_pVlmPanel);
    if (!panel || !m_bStarted || !m_bDeviceInit) return;
    // Held back while the driver starts, or while one setting sets several others and tells the
    // panel itself once it is done.
    if (m_lPanelNotify.load() == 0) return;
    // During a prescan the panel is kept up to date even while these flags suspend sending.
    if ((pM->m_dwPanelFlags & kSuspendSending) && !pM->m_bPanelPrescan) return;
    const std::int32_t window = LongOf(*this, "Window");
    // The panel shows the settings of window 0 or 1. A change made while another window is
    // selected, as in the loop of SetLevelEverywhere, is not sent.
    if (window != 0 && window != 1) return;
    // Set before the first item goes out, because the panel may report a control that the driver
    // has just changed; ReceiveSetting drops such reports while this is set. The guard clears it
    // also when the sending throws.
    pM->m_bSendingToPanel = true;
    const auto sent = qx::ScopeExit([&] { pM->m_bSendingToPanel = false; });
    if (DriverLogOn()) {
        sdk::SDKTagBaseC* tag = id ? FindTagByID(id) : nullptr;
        char name[101] = {};
        if (id == 0)
            std::snprintf(name, sizeof name, "All Tags");
        else if (tag)
            std::snprintf(name, sizeof name, "%s", tag->GetName());
        else
            std::snprintf(name, sizeof name, "%08x", static_cast<unsigned>(id));
        WriteDriverLogF("SendSettingsToPanel %s", name);
    }
    const int result = panel->SendPanelItems(id, code);
    // The result goes only to the log; a caller does not learn that the panel was busy or the
    // driver not ready.
    WriteDriverLogF("SendSettingsToPanel return %d", result);
}

namespace {

/// One index version of a tag's values, as the calling thread sees them.
struct VersionValues {
    std::vector<std::int32_t> index;  // the values of the tag's index tags
    std::int32_t length = 0;
    std::vector<std::int32_t> longs;
    std::vector<sdk::SDKRatC> rationals;
    std::string text;
};

// Copies everything out of the tag, since the tag shows other values as soon as the thread stops
// counting as the scan thread. Types other than text, long and rational give only the index.
VersionValues ReadVersion(sdk::SDKTagBaseC& tag) {
    VersionValues v;
    for (const auto& entry : tag.IndexList()) v.index.push_back(entry.tag->GetLong(0));
    switch (tag.GetType()) {
    case sdk::kTypeAscii:
        v.text = tag.GetAscii();
        break;
    case sdk::kTypeRational:
        v.length = tag.GetLength();
        for (std::int32_t e = 0; e < v.length; ++e) v.rationals.push_back(tag.GetRational(e));
        break;
    case sdk::kTypeLong:
        v.length = tag.GetLength();
        for (std::int32_t e = 0; e < v.length; ++e) v.longs.push_back(tag.GetLong(e));
        break;
    default:
        break;
    }
    return v;
}

void WriteVersion(sdk::SDKTagBaseC& tag, const VersionValues& v) {
    if (tag.GetType() == sdk::kTypeAscii) {
        tag.SetAscii(v.text.c_str());
        return;
    }
    // The length comes first, so that each element exists before it is set. The tag must still
    // have the type it was read with, because only that type's vector was filled.
    if (tag.GetLength() != v.length) tag.SetLength(v.length);
    for (std::int32_t e = 0; e < v.length; ++e) {
        if (tag.GetType() == sdk::kTypeRational)
            tag.SetRational(e, v.rationals[static_cast<std::size_t>(e)]);
        else
            tag.SetLong(e, v.longs[static_cast<std::size_t>(e)]);
    }
}

/// Runs `work` with the tag's index tags at `index` (at most three), put back after.
void AtIndex(sdk::SDKTagBaseC& tag, const std::vector<std::int32_t>& index,
             const std::function<void()>& work) {
    const auto at = [&](std::size_t k) { return index[k]; };
    // Each braced index list has its length fixed in the source, hence one case per count.
    switch (index.size()) {
    case 0:
        sdk::SDKTagRefC(tag, 0, {}).ForEachCombination(work);
        break;
    case 1:
        sdk::SDKTagRefC(tag, 0, {at(0)}).ForEachCombination(work);
        break;
    case 2:
        sdk::SDKTagRefC(tag, 0, {at(0), at(1)}).ForEachCombination(work);
        break;
    default:
        sdk::SDKTagRefC(tag, 0, {at(0), at(1), at(2)}).ForEachCombination(work);
        break;
    }
}

}  // namespace

void SDKDriverC::SyncTagVersions(sdk::SDKTagBaseC& tag) {
    if (!tag.HasValues()) return;
    const std::int32_t type = tag.GetType();
    if (type != sdk::kTypeAscii && type != sdk::kTypeLong && type != sdk::kTypeRational) return;
    if (UseScanCopy()) {
        // On the scan thread the scan-time values hold what the panel changed: every index
        // version of them goes to the current values, which this thread reaches while it does not
        // count as the scan thread.
        std::vector<VersionValues> versions;
        // All versions are collected before the thread id changes; after that the scan-time values
        // can no longer be read from here.
        sdk::SDKTagRefC(tag, -1).ForEachCombination([&] { versions.push_back(ReadVersion(tag)); });
        const std::uint32_t id = ExchangeScanThreadId(0);
        // Puts the id back at the end of this branch, also after an exception, so the setter calls
        // further down run as the scan thread again.
        const auto back = qx::ScopeExit([&] { ExchangeScanThreadId(id); });
        for (const VersionValues& v : versions)
            AtIndex(tag, v.index, [&] { WriteVersion(tag, v); });
    } else if (ScanCopyActive()) {
        tag.CopyValues();
    }
    // The first value through the tag's own setter, so that what it changes besides changes too.
    switch (type) {
    case sdk::kTypeAscii: {
        const std::string text = tag.GetAscii();
        tag.SetAscii(text.c_str());
        break;
    }
    case sdk::kTypeRational:
        tag.SetRational(0, tag.GetRational(0));
        break;
    default:
        tag.SetLong(0, tag.GetLong(0));
        break;
    }
}

void SDKDriverC::PutSettingToNextPage() {
    // With neither a scan nor a prescan running there is no next page to reach.
    if (!m_bScanActive && !pM->m_bPanelPrescan) return;
    WriteDriverLog("PutSettingToNextPage");
    tags::DriverTags& t = ModelTags();
    if (pM->m_bPanelPrescan) {
        {
            // The panel has one level for both sides, so the common manual level of window 1 goes
            // to front and back first. With 140 in m_BrightnessManual, all three brightness levels
            // are 140 when the table below is read.
            WindowSelector at1(*this, 1);
            const std::int32_t brightness = t.m_BrightnessManual.GetLong(0);
            const std::int32_t contrast = t.m_ContrastManual.GetLong(0);
            t.m_BrightnessManualFront.SetLong(0, brightness);
            t.m_BrightnessManualBack.SetLong(0, brightness);
            t.m_ContrastManualFront.SetLong(0, contrast);
            t.m_ContrastManualBack.SetLong(0, contrast);
        }
        struct Value {
            sdk::SDKTagBaseC* tag;
            // Chooses the setter: true goes through UserSetLongAllWindows, false through
            // SetLongCheckAllWindows.
            bool user;
            std::int32_t value;
        } values[] = {{&t.m_BrightnessManual, true, 0},     {&t.m_BrightnessManualFront, true, 0},
                      {&t.m_BrightnessManualBack, true, 0}, {&t.m_BrightnessAuto, false, 0},
                      {&t.m_ContrastManual, true, 0},       {&t.m_ContrastAuto, false, 0},
                      {&t.m_ContrastManualFront, false, 0}, {&t.m_ContrastManualBack, false, 0}};
        {
            WindowSelector at1(*this, 1);
            // All eight values are read at window 1 before the first is written at window 0, so
            // that no write can alter a value still to be read.
            for (Value& v : values) v.value = v.tag->GetLong(0);
        }
        WindowSelector at0(*this, 0);
        for (const Value& v : values) {
            if (v.user)
                UserSetLongAllWindows(*v.tag, 0, v.value, 0);
            else
                SetLongCheckAllWindows(*v.tag, 0, v.value, 0);
        }
    }
    // Runs in a scan as well as in a prescan, and after the writes above, so that what they set is
    // synchronised too.
    for (sdk::SDKTagBaseC* tag : {static_cast<sdk::SDKTagBaseC*>(&t.m_AEAdjustment),
                                  static_cast<sdk::SDKTagBaseC*>(&t.m_TextEnhanceBrightness),
                                  static_cast<sdk::SDKTagBaseC*>(&t.m_TextEnhanceContrast),
                                  static_cast<sdk::SDKTagBaseC*>(&t.m_FilterAscBrightness),
                                  static_cast<sdk::SDKTagBaseC*>(&t.m_BrightnessManual),
                                  static_cast<sdk::SDKTagBaseC*>(&t.m_BrightnessManualFront),
                                  static_cast<sdk::SDKTagBaseC*>(&t.m_BrightnessManualBack),
                                  static_cast<sdk::SDKTagBaseC*>(&t.m_ContrastManual),
                                  static_cast<sdk::SDKTagBaseC*>(&t.m_ContrastManualFront),
                                  static_cast<sdk::SDKTagBaseC*>(&t.m_ContrastManualBack)})
        SyncTagVersions(*tag);
    // The document place and the scanning side are synchronised only in a running scan; a prescan
    // leaves them as they are.
    if (!pM->m_bPanelPrescan) {
        SyncTagVersions(t.m_DocumentPlace);
        SyncTagVersions(t.m_ScanningSide);
    }
}

}  // namespace model
