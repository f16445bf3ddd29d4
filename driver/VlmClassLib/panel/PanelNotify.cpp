// The panel library's calls into the driver, and the settings that the driver sends to the panel.

#include "VlmClassLib/VlmPanel.h"
#include "common/Boundary.h"
#include "sdk/Driver.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vlm {
namespace {

constexpr int kTypeAscii = 2;
constexpr int kTypeLong = 4;
constexpr int kTypeRational = 5;
// Without this bit the setting goes out with a null extension, so neither a range nor a list block
// is built.
constexpr std::uint32_t kWithRange = 0x10;
constexpr std::int32_t kAutomatic = -3;
constexpr int kModelNumber = 150;

bool NameIs(const char* name, std::initializer_list<const char*> names) {
    // The comparison ignores case, and a null name matches nothing.
    for (const char* candidate : names) {
        if (name && ::lstrcmpiA(name, candidate) == 0) return true;
    }
    return false;
}

void CopyWide(const std::string& text, wchar_t* out, std::int32_t length) {
    if (!out || length <= 0) return;
    // The length -1 makes the system count the terminator, so "Auto" gives 5 and the terminator is
    // put at index 4. A buffer too short for the whole text gives 0, which leaves an empty text,
    // not a cut one.
    const int written = ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, out, length);
    out[written > 0 ? written - 1 : 0] = L'\0';
    out[length - 1] = L'\0';
}

// One notification in progress: the panel's idle event is reset while any is.
class Busy {
public:
    Busy(std::atomic<LONG>& count, HANDLE idle) : m_count(count), m_idle(idle) {
        // fetch_add answers the count before the step, so only the change from 0 to 1 resets the
        // event. With two notifications in progress, the first to end sees 2 and leaves the event
        // alone; the second sees 1 and sets it.
        if (m_count.fetch_add(1) == 0 && m_idle) ::ResetEvent(m_idle);
    }
    ~Busy() {
        if (m_count.fetch_sub(1) == 1 && m_idle) ::SetEvent(m_idle);
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    std::atomic<LONG>& m_count;
    HANDLE m_idle;
};

}  // namespace

int WINAPI VlmPanelC::NotifyCallback(void* driver, void* data, int code, int value,
                                     const char* text) {
    return qx::AtBoundary(kErrCancel, [&] {
        VlmPanelC* panel = FindByDriver(driver);
        // A setting for a driver without a panel is answered as success; other codes get -4519.
        if (!panel) return code == vlmpanel::kSendSetting ? 0 : kErrNoPanel;
        if (panel->IsLocked()) return kErrPanelLocked;
        // Lives until the lambda returns, so the AfterNotification hook still counts as part of
        // the notification.
        Busy busy(panel->m_busy, panel->m_hIdle);
        // A refused code leaves here, so AfterNotification runs only for codes that were accepted
        // and handled.
        if (!panel->AcceptNotification(code)) return kErrCancel;
        const int result = panel->Notified(data, code, value, text);
        panel->AfterNotification(code);
        return result;
    });
}

int VlmPanelC::Notified(void* data, int code, int value, const char* text) {
    switch (code) {
    case 1:
        if (text) QdTranslateWindow(static_cast<HWND>(data));
        return 0;
    case 5:
        return ShowPanelHelp(static_cast<HWND>(data), value);
    case vlmpanel::kSendSetting: {
        // While m_bCreating is set, settings are dropped and answered with 0, so they do not reach
        // ApplySetting.
        if (m_bCreating || !data) return 0;
        const int result = ApplySetting(*static_cast<const PanelSetting*>(data));
        // The driver's controls follow only when the setting was applied with result 0 and bit 0x1
        // of the panel state is set.
        if (result == 0 && (GetPanelState(0) & 0x1)) UpdateDriverControls();
        return result;
    }
    case 7:
        // The items are sent before the tags are written to the temporary file, and the hook comes
        // last, once the file step is over. Without a driver the file step is left out, but the
        // hook still runs.
        SendPanelItems(0, 23);
        if (m_pDriver)
            m_pDriver->TagSaveFile(m_pDriver->GetSettingsSection().c_str(),
                                   TemporarySettingsFile().c_str());
        AfterSaveSettings();
        return 0;
    case 8:
        // A nonzero value reads the file back first, so the items sent below carry the restored
        // settings. Zero skips the file, tells the hook that nothing was restored and ends with
        // ApplyToNextPage.
        if (value && m_pDriver) {
            m_pDriver->TagRestoreFile(m_pDriver->GetSettingsSection().c_str(),
                                      TemporarySettingsFile().c_str());
        }
        AfterRestoreSettings(value != 0);
        SendPanelItems(0, 23);
        if (!value) ApplyToNextPage();
        return 0;
    case 9:
        if (m_pDriver) m_pDriver->AboutDialog(0);
        return 0;
    case 17:
        // The two marks exclude each other: 1 sets the first, 2 the second, and another value
        // clears both, which GetMode answers as 0.
        m_bMode1 = value == 1;
        m_bMode2 = value == 2;
        return 0;
    case 19:
        return m_lpfnStartQuery ? m_lpfnStartQuery(m_pDriver) : 0;
    case 20:
        return AttachPanelPictograms(static_cast<HWND>(data));
    case 21:
    case 22:
    case 33:
        return OnFurtherCode(code, data, value, text);
    default:
        return 0;
    }
}

int WINAPI VlmPanelC::TextCallback(PanelTextRequest* request) {
    return qx::AtBoundary(0, [&] {
        if (!request) return 0;
        auto* driver = static_cast<sdk::SDKDriverBaseC*>(request->driver);
        // This bit is tested first, so a request with both bits set is answered by key and its id
        // is ignored. Without a driver the key itself is the text.
        if (request->flags & 0x1) {
            const std::string key = request->key ? request->key : "";
            CopyWide(driver ? driver->Localize(key) : key, request->output, request->length);
            return 1;
        }
        if (request->flags & 0x2) {
            // Zero-filled, so that a request without a driver yields an empty text; the answer is
            // 1 all the same.
            char text[1024] = {};
            if (driver) driver->GetString(request->id, text);
            CopyWide(text, request->output, request->length);
            return 1;
        }
        return 0;
    });
}

int VlmPanelC::SendSetting(sdk::SDKTagBaseC& tag, int controlId, std::uint32_t flags, int position,
                           bool enabled, const char* label) {
    return SendOne(tag, controlId, flags, position, enabled, label, false);
}

int VlmPanelC::SendListItem(sdk::SDKTagBaseC& tag, int controlId, std::uint32_t flags, int position,
                            bool enabled, const char* label) {
    return SendOne(tag, controlId, flags, position, enabled, label, true);
}

int VlmPanelC::SendOne(sdk::SDKTagBaseC& tag, int controlId, std::uint32_t flags, int position,
                       bool enabled, const char* label, bool list) {
    const int type = tag.GetType();
    if (type != kTypeAscii && type != kTypeLong && type != kTypeRational) return type;
    // Zero-initialised, so text, value and extension stay empty unless SendValue fills them. The
    // label is kept as a pointer and must stay valid until the call returns.
    PanelSetting setting{};
    setting.size = sizeof setting;
    setting.controlId = controlId;
    setting.flags = flags;
    setting.enabled = enabled ? 1 : 0;
    setting.position = position;
    setting.label = label;
    return SendValue(tag, setting, flags, list);
}

namespace {

/// The most items a list block takes: a range without a step has this many.
constexpr std::int32_t kMaxListItems = 1201;

/// The list block of a choice: the item count, the flag, then each item's text (cut to what its
/// field holds) and value. The flag is 1 when the panel is to select by text (a text tag).
std::vector<std::uint8_t> ListBlock(sdk::SDKTagBaseC& tag, const sdk::SDKChoiceBaseC& choice) {
    const int type = tag.GetType();
    // Bounds the block: 1500 items are cut to 1201, and a negative count becomes 0, which leaves a
    // block of the head alone.
    const std::int32_t count = std::clamp<std::int32_t>(choice.GetCount(), 0, kMaxListItems);
    const std::size_t head = offsetof(PanelList, items);
    std::vector<std::uint8_t> block(head + static_cast<std::size_t>(count) * sizeof(PanelListItem));
    const std::int32_t byText = type == kTypeAscii ? 1 : 0;
    std::memcpy(block.data() + offsetof(PanelList, count), &count, sizeof count);
    std::memcpy(block.data() + offsetof(PanelList, flag), &byText, sizeof byText);
    for (std::int32_t i = 0; i < count; ++i) {
        PanelListItem item{};
        const std::string text = tag.GetChoiceString(i, 0);
        // Copies at most one byte less than the field holds; the item starts zeroed, so the text
        // stays terminated even when cut.
        std::memcpy(item.text, text.data(), std::min(text.size(), sizeof item.text - 1));
        if (type == kTypeLong) {
            item.value = static_cast<std::int32_t>(choice.GetLong(i));
        } else if (type == kTypeRational) {
            item.value = choice.GetRational(i).ToLong();
        } else {
            std::int32_t extra = 0;
            // A text item has no number of its own, so its value is what FindAscii answers for the
            // item's text.
            item.value = choice.FindAscii(choice.GetAscii(i).c_str(), &extra);
        }
        // Copied as bytes because the vector is plain byte storage, with item i starting at head +
        // i * sizeof item.
        std::memcpy(block.data() + head + static_cast<std::size_t>(i) * sizeof item, &item,
                    sizeof item);
    }
    return block;
}

}  // namespace

int VlmPanelC::SendValue(sdk::SDKTagBaseC& tag, PanelSetting& setting, std::uint32_t flags,
                         bool list) {
    const char* name = tag.GetName();
    const int type = tag.GetType();
    std::string text;
    PanelRange range{};
    if (type == kTypeAscii) {
        text = m_pDriver ? m_pDriver->Localize(tag.GetAscii()) : tag.GetAscii();
        // Points into the local string, which lives until NotifyPanel returns at the end. Whoever
        // assigns the string again must set this pointer again too, as the automatic case below
        // does.
        setting.text = text.c_str();
    } else if (type == kTypeLong) {
        setting.value = tag.GetLong(0);
    } else {
        setting.value = tag.GetRational(0).ToLong();
    }

    // Brightness and contrast: -3 is automatic, and a manual value that the model has not for the
    // current kind of image is 0.
    if (NameIs(name, {"Brightness", "BrightnessEx", "BrightnessFront", "BrightnessBack", "Contrast",
                      "ContrastEx", "ContrastFront", "ContrastBack"}) &&
        setting.value == kAutomatic) {
        // The value -3 still goes out beside this text; only the enabled mark is cleared, whatever
        // the caller asked for. A text tag never gets here, since its value stays 0.
        text = m_pDriver ? m_pDriver->Localize("Auto") : "Auto";
        setting.text = text.c_str();
        setting.enabled = 0;
    }
    if (m_pDriver &&
        NameIs(name, {"BrightnessManual", "BrightnessManualFront", "BrightnessManualBack"})) {
        const sdk::SDKModelTableC table(m_pDriver->GetModelTable(), kModelNumber);
        const int kind = m_pDriver->GetImageType();
        // For image type 2 the number looked up is 1202. An answer of 0 sends the value as 0; the
        // tag itself keeps its own.
        if (table.GetLong(1002 + 100 * kind, 1) == 0) setting.value = 0;
    }

    // Declared outside the block below because setting.extension may point into it until
    // NotifyPanel has returned.
    std::vector<std::uint8_t> items;
    if (flags & kWithRange) {
        const sdk::SDKChoicePtrC choice = tag.GetChoice();
        if (list && choice) {
            // Even an empty choice gives a block that is not empty, as the head is part of it, so
            // the list is sent and not the range.
            items = ListBlock(tag, *choice);
        } else if (choice) {
            // For a text tag only the count is filled in; first and last stay 0.
            range.count = choice->GetCount();
            if (type == kTypeLong) {
                range.first = static_cast<std::int32_t>(choice->GetLong(0xFFFF));
                range.last = static_cast<std::int32_t>(choice->GetLong(0xFFFE));
            } else if (type == kTypeRational) {
                range.first = choice->GetRational(0xFFFF).ToLong();
                range.last = choice->GetRational(0xFFFE).ToLong();
            }
        }
        if (m_pDriver &&
            NameIs(name, {"ContrastManual", "ContrastManualFront", "ContrastManualBack"}) &&
            range.count == 0) {
            const sdk::SDKModelTableC table(m_pDriver->GetModelTable(), kModelNumber);
            // The count is also 0 when a list block was built, but then this range goes unused, as
            // the block takes precedence below.
            range = PanelRange{2, 1, table.GetLong(4100, 255)};
        }
        setting.extension = items.empty() ? static_cast<void*>(&range) : items.data();
    }
    return NotifyPanel(&setting, vlmpanel::kSendSetting, setting.value, nullptr);
}

}  // namespace vlm
