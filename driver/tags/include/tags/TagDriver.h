#pragma once
// What the model's tags need of the driver that holds them. The model driver implements this
// interface; the tags call it and never name the driver's class.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "sdk/Driver.h"
#include "model/DriverMembers.h"

namespace tags {

struct DriverTags;

/// The smallest and largest page side that the page-size dialog accepts, in inches.
struct PageSizeLimits {
    sdk::SDKRatC minimum;
    sdk::SDKRatC maximum;
};

class ModelTagDriverI {
public:
    virtual ~ModelTagDriverI() = default;

    /// The driver object whose tag table the tags join.
    virtual sdk::SDKDriverBaseC& TagBase() = 0;
    /// The members themselves, for tags that read or set one another.
    virtual DriverTags& ModelTags() = 0;
    /// The model data block: the capability values, fixed when the driver is made, and the
    /// run-time fields that the tags read.
    virtual model::DriverMembersC& Members() = 0;
    const model::ModelCapabilities& Caps() { return Members(); }

    /// Several scan windows on one side.
    virtual bool HasMultipleWindows();
    /// The operation panel's state word, or none while the driver has no panel object.
    virtual std::optional<std::uint32_t> PanelState();

    /// Tells the scan panel that the setting shown for tag `id` changed.
    virtual void SendSettingsToPanel(std::uint16_t id, std::int32_t code) = 0;
    /// The model's scan capability bits; `feeder` and `flatbed` say which document places exist.
    /// With `checkSpread` the flatbed is not offered while spread-size scanning is on.
    virtual std::uint32_t GetSpreadSizeMode(bool& feeder, bool& flatbed, bool checkSpread) = 0;
    /// A value of the model definition table.
    virtual std::int32_t GetModelValue(std::int32_t key, std::int32_t def) = 0;
    /// Whether blank pages are skipped (on either side with `either`).
    virtual bool IsBlankSkipOn(bool either) = 0;
    /// Whether scanning ahead would run out of memory.
    virtual bool WillBeMemoryNotEnough(std::int32_t mode) = 0;

    /// A set of a window-indexed tag at Window 0 reaches a group of windows. `mode` 0: once at 0
    /// (which writes windows 1 and -1), then at each window from the last back window to the last
    /// front one; 1: each front window; 2: each back window. Elsewhere, and for a tag without
    /// windows, the one set. Window is back at 0 on every way out, errors included.
    virtual void SetLongCheckAllWindows(sdk::SDKTagBaseC& tag, std::int32_t element,
                                        std::int32_t value, std::int32_t mode);
    virtual void SetAsciiCheckAllWindows(sdk::SDKTagBaseC& tag, const char* text,
                                         std::int32_t mode);
    virtual void SetRationalCheckAllWindows(sdk::SDKTagBaseC& tag, std::int32_t element,
                                            sdk::SDKRatC value, std::int32_t mode);
    /// The same over the tag's user setters, which store without validating.
    void UserSetLongAllWindows(sdk::SDKTagBaseC& tag, std::int32_t element, std::int32_t value,
                               std::int32_t mode);
    void UserSetAsciiAllWindows(sdk::SDKTagBaseC& tag, const char* text, std::int32_t mode);
    void UserSetRationalAllWindows(sdk::SDKTagBaseC& tag, std::int32_t element, sdk::SDKRatC value,
                                   std::int32_t mode);
    /// The window-indexed tags of the driver's table in its order, with `onlyWithId` only those
    /// registered under an identifier; added to `out` when given. Answers their number.
    std::int32_t GetWindowIndexedTagList(std::vector<sdk::SDKTagBaseC*>* out, bool onlyWithId);

    // ---- what the format, geometry and feeding tags ask of the driver ----
    /// Whether a dialog of the given kind is open.
    virtual bool IsDialogKindOpen(std::int32_t kind);
    /// True for the model driver itself, as against a driver built on it for another product.
    virtual bool IsModelDriver();
    /// Feeding without separation: the panel record's field and the manual-feed bit of the
    /// scanner follow `value`.
    virtual void SetNotSeparateFeed(std::int32_t value);
    /// Sends the manual-feed mode of `mode` (a ManualFeedEx value) to the scanner again.
    virtual void SendManualFeedMode(std::int32_t mode);
    /// Moves paper: 1 loads a sheet. Throws the device's error.
    virtual void ObjectPosition(std::int32_t function);
    /// The resolutions that XResolution offers: the standard tag's choice.
    virtual sdk::SDKChoicePtrC GetResolutionChoice();
    /// The largest page that the model's feeder takes, in inches: the model driver answers from
    /// the scanner's inquiry once it is started (with the model's over-scan), else its stored
    /// values. A driver without a scanner of its own answers the framework's page limits.
    virtual void GetMaxPageWidth(sdk::SDKRatC* width);
    virtual void GetMaxPageLength(sdk::SDKRatC* length);
    /// The operation panel's prescan runs.
    virtual bool IsPanelPrescan();
    /// The dialog of more settings, or the second basic settings page, is open.
    bool IsMoreDialogOpen();
    /// DataOrientation and VlmScanOrientation count quarter turns in opposite directions (2 and 4
    /// change places, 1 and 3 stay, anything else is 1). Sets every window's DataOrientation
    /// from a VlmScanOrientation code and answers the value set.
    virtual std::int32_t SetDataOrientationCode(std::int32_t code);
    /// DataOrientation's value as a VlmScanOrientation code.
    virtual std::int32_t GetDataOrientationCode();
    /// An orientation code as the side now read takes it: on the back of a sheet whose back is
    /// turned against its front (DuplexOrientation 1) the quarter turns 2 and 4 change places.
    virtual std::int32_t GetDuplexOrientation(std::int32_t code);

    // ---- what the image-processing tags ask of the driver ----
    /// A main settings dialog is open: the settings mode of the dialog state, or a settings,
    /// extended or basic settings page.
    bool IsMainDialogOpen();
    /// The host is the scanner's TWAIN source.
    bool IsTwainHost();
    /// The settings value "TextEnhancedMode" of the product section (1 by default).
    std::int32_t GetTextEnhancedMode();
    /// Both sides of a duplex scan use one setting; the answer is kept for the scan flow.
    virtual bool CheckDuplexSameSetting();
    /// The settings cannot be scanned as they stand.
    virtual bool IsScanLocked(std::int32_t flag);
    /// Switches the scan panel's notices on (1) or off (0) and answers the switch as it was.
    virtual std::int32_t ExchangePanelNotify(std::int32_t on);
    /// The scan mode changed: the driver works out again whether it can scan.
    virtual void RecomputeScanLock();
    /// The largest XResolution and YResolution over every window, Window left as it was.
    std::pair<std::int32_t, std::int32_t> GetMaxWindowResolution();
    /// A text of the model definition table, or null without the key.
    virtual const char* GetModelText(std::int32_t key);
    /// The windows of the driver's open dialogs, and the kind under which one is registered (0
    /// when it is not).
    virtual std::vector<HWND> OpenDialogWindows();
    virtual std::int32_t GetOpenDialogKind(HWND dialog);
    /// The open dialog has no Close: the Close box does nothing.
    virtual bool IsDialogCloseBlocked();
    /// The maintenance program started from a dialog still runs.
    virtual bool IsMaintenanceRunning();
    /// The extended dialog's brightness settings agree with the plain ones before it closes:
    /// the front and back brightness and contrast tags go into every window's levels, and Window
    /// is back where it was on every way out.
    virtual void SyncBrightnessSettings();
    /// The help of a dialog kind over `owner`; 0 also when there is no help file.
    virtual std::int32_t ShowHelpForKind(HWND owner, std::int32_t kind);
    /// The model's option bits; bit 0 asks the gamma dialog for its document setting.
    virtual std::uint32_t GetModelOptions();
    /// The user text of `code` in a box over `parent`; a null caption is the product's.
    virtual std::int32_t ShowErrorBox(HWND parent, std::int32_t code, const char* caption,
                                      UINT type);
    /// Text enhancement's hi-speed mode is on in some window of the scan.
    bool IsHiSpeedInAnyWindow();

    // ---- what the page-size, panel, counter and internal tags ask of the driver ----
    // The device operations are the model driver's own; every driver that holds the tags gives
    // them.
    /// Exchanges the panel record's second field and answers the old one; reading the panel
    /// latches its keys. Throws the device's error.
    virtual std::int32_t SwapPanelCounter(std::int32_t value) = 0;
    /// The operation panel's keys: 0x10000 start, 0x20000 stop. Throws the device's error.
    virtual std::uint32_t ReadPanelKeys(std::uint32_t qualifier) = 0;
    /// The operation panel's record. Throws the device's error.
    virtual model::PanelKeyState* GetReadPanel(model::PanelKeyState* out) = 0;
    /// Changes one panel setting. Throws the device's error.
    virtual void SendPanelSettings(std::uint32_t code, std::uint8_t value,
                                   std::int32_t counter) = 0;
    /// The device's service values: 1 read or written, 0 failed.
    /// 1 on success; 0 on failure, with the device's code in `error` when one is given.
    virtual std::int32_t ReadServiceData(model::ServiceDataValues* record,
                                         std::int32_t* error = nullptr) = 0;
    virtual std::int32_t SendServiceData(const model::ServiceDataValues* record,
                                         std::int32_t* error = nullptr) = 0;
    /// 0 without a shown panel mode or panel, 2 while the panel waits for its start key, else 1.
    virtual std::int32_t GetPanelModeState();
    /// 1 puts the scan panel into its waiting state, 2 into waiting for the start key.
    virtual void SetPanelStateForType(std::int32_t type);
    /// Shows the scan panel with show type `mode` (0 hides it), where there is one; with `move`,
    /// away from the cursor. The panel library's answer, 0 without a panel.
    virtual std::int32_t ShowScanPanel(std::int32_t mode, std::int32_t move);
    /// Tells the scan panel, where there is one, of a setting: the notice code and its value.
    virtual void NotifyPanel(std::int32_t code, std::int32_t value);
    /// The scan panel's window, or null without a panel.
    virtual HWND ScanPanelWindow();
    /// Vendor, product and revision of the standard inquiry; each buffer holds 32 characters.
    virtual void GetInquiryStrings(char* vendor, char* product, char* revision);
    /// The capability record of the vendor inquiry. Throws the device's error.
    virtual const model::InquiryInfo* Inquiry(model::InquiryInfo* out, bool refresh) = 0;
    /// The number of the attached device, 0 when none is.
    virtual std::int32_t GetCardNumber();
    /// The manual levels of the first front window back into the front tags.
    void PullFrontBrightnessContrast();
    /// The limits of a custom page size: the driver's smallest and largest page.
    virtual void GetPageSizeLimits(PageSizeLimits& width, PageSizeLimits& length);
    /// Reads one page as the scan panel's prescan reads it and lets the filter processing find
    /// its size: 0 with the detected width and length in pixels at the present resolutions, or
    /// the error. The page buffers are empty afterwards.
    virtual std::int32_t MeasureDocumentPixels(std::int32_t& width, std::int32_t& length) = 0;
    /// The model's last word on a custom size before it is saved; the common driver keeps it.
    virtual void AdjustCustomPageSize(sdk::SDKRatC&, sdk::SDKRatC&) {}
    /// A driver dialog starts or ends; the model driver keeps its table of open dialogs.
    virtual void OnDialogStart(HWND, std::int32_t) {}
    virtual void OnDialogExit(HWND) {}

protected:
    /// Runs `set` over the windows of `mode`, as above.
    template <typename F>
    void ForAllWindows(sdk::SDKTagBaseC& tag, std::int32_t mode, F set);
};

/// The model driver behind the framework's driver, as the dialog exports receive it.
ModelTagDriverI& ModelOf(sdk::SDKDriverBaseC* driver);

}  // namespace tags
