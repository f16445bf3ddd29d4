#pragma once
// The model driver's scan panel object: what the driver does when the panel library asks or
// reports something. The library's notifications arrive on the thread that runs the panel window.

#include <string>

#include "VlmClassLib/VlmPanel.h"

namespace model {

class SDKDriverC;

/// Item identifiers of the panel, through which driver and panel exchange settings.
enum PanelItem : int {
    kItemBrightness = 1004,
    kItemBrightnessShown = 1005,
    kItemPaperSource = 1006,
    kItemPageSize = 1007,
    kItemResolution = 1008,
    kItemBrightnessManual = 1009,
    kItemBrightnessAuto = 1010,
    kItemContrast = 1011,
    kItemContrastShown = 1012,
    kItemContrastManual = 1013,
    kItemContrastAuto = 1014,
    kItemPrescan = 1015,
};

/// A setting coming back from the panel, as the library lays it out.
struct PanelReceivedSetting {
    std::uint32_t size;  // at least 32
    std::int32_t item;
    std::int32_t reserved;
    std::int32_t value;
    const char* text;  // the page size items
};

class ModelPanelC : public vlm::VlmPanelC {
public:
    explicit ModelPanelC(SDKDriverC& driver);

    /// Sends the items of `tagId` (0: all) with the panel flags `flags`: 0, -4519 (driver not
    /// started or no device), -4539 (the panel is delivering settings at this moment).
    int SendPanelItems(std::uint16_t tagId, int flags) override;
    /// Applies one setting changed on the panel; 0 or an error, thrown errors passed on.
    int ReceiveSetting(const PanelReceivedSetting* record);
    /// The caption of an item for the library (code 22): 0, -4433 or -4519.
    int GetPanelCaption(int item, char* buffer, int size);
    int OnPanelReadRequest();
    /// What the panel's Start hands over: the panel's settings reach the next page.
    int ApplyToNextPage() override;
    /// The brightness and contrast pictograms beside the panel's sliders (1016 to 1019), in the
    /// window the library names or else the panel's own.
    int AttachPanelPictograms(HWND window) override;
    int OnDeviceChange();
    /// The panel's help (code 5): type 1 the panel's topic, 2 the prescan's, else the contents.
    int ShowPanelHelp(HWND window, int type) override;

    // The wrapper's other operations.
    int ApplySetting(const PanelSetting& setting) override;
    bool AcceptNotification(int) override { return true; }
    void AfterNotification(int) override {}
    void AfterSaveSettings() override {}
    void AfterRestoreSettings(bool) override {}
    int OnFurtherCode(int code, void* data, int value, const char* text) override;
    bool StopRequested() override;
    void ClearStopRequests() override;
    void UpdateDriverControls() override;
    std::uint32_t FeederWord() override;

private:
    SDKDriverC& m_driver;
};

/// "Scanning Side (Alt+S)" from "&Scanning Side :" and the translated "(Alt+%s)".
std::string ComposePanelCaption(const std::string& caption, const std::string& accelerator);

}  // namespace model
