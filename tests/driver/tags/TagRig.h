#pragma once
// A driver that holds the model's tag members over the framework, driven through VidOdez by the
// host library and configured for the connection "None". It stands where the model driver will.

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Mirva/MirvaDriverC.h"
#include "common/Interaction.h"
#include "host/IsisHost.h"
#include "sdk/Driver.h"
#include "sdk/Entry.h"
#include "tags/ModelTags.h"

namespace tagtest {

using List = std::vector<std::int32_t>;

/// The long items of a tag's choice, in order.
inline List Items(const sdk::SDKTagBaseC& tag) {
    sdk::SDKChoicePtrC choice = tag.GetChoice();
    List items;
    for (std::int32_t i = 0; i < choice->GetCount(); ++i) items.push_back(choice->GetLong(i));
    return items;
}

class TagTestDriverC : public sdk::SDKDriverBaseC, public tags::ModelTagDriverI {
public:
    TagTestDriverC() { mirva::SetModelCapabilities(m_members); }

    sdk::SDKModelEntry* GetModelTable() override;
    void CreateImageProcessing() override {}
    bool Match(const char*, const char*, std::int32_t) override { return true; }

    sdk::SDKDriverBaseC& TagBase() override { return *this; }
    tags::DriverTags& ModelTags() override { return m_tags; }
    model::DriverMembersC& Members() override { return m_members; }
    std::optional<std::uint32_t> PanelState() override { return m_panelState; }
    void SendSettingsToPanel(std::uint16_t id, std::int32_t code) override {
        if (m_lPanelNotify == 0) return;
        m_panelNotices.push_back({id, code});
        if (m_onPanelNotice) m_onPanelNotice();
    }
    std::int32_t GetModelValue(std::int32_t key, std::int32_t def) override {
        if (auto it = m_modelValues.find(key); it != m_modelValues.end()) return it->second;
        return ModelTableOf(m_iModel).GetLong(key, def);
    }
    /// Model table values that a test puts in place of the model's own.
    std::map<std::int32_t, std::int32_t> m_modelValues;
    const char* GetModelText(std::int32_t key) override {
        if (auto it = m_modelTexts.find(key); it != m_modelTexts.end()) return it->second;
        return ModelTagDriverI::GetModelText(key);
    }
    /// Model table texts that a test puts in place of the model's own; null takes one away.
    std::map<std::int32_t, const char*> m_modelTexts;
    std::uint32_t GetSpreadSizeMode(bool& feeder, bool& flatbed, bool checkSpread) override;
    bool WillBeMemoryNotEnough(std::int32_t) override { return m_bMemoryShort; }
    bool IsBlankSkipOn(bool) override { return m_tags.m_TagBlankSkip.GetLong(0) != 0; }
    bool IsDialogKindOpen(std::int32_t kind) override {
        return std::find(m_openDialogKinds.begin(), m_openDialogKinds.end(), kind) !=
               m_openDialogKinds.end();
    }
    std::vector<std::int32_t> m_openDialogKinds;
    bool IsPanelPrescan() override { return m_bPanelPrescan; }
    bool m_bPanelPrescan = false;
    std::vector<HWND> OpenDialogWindows() override { return m_openDialogWindows; }
    std::vector<HWND> m_openDialogWindows;
    void SetNotSeparateFeed(std::int32_t value) override { m_notSeparateSent.push_back(value); }
    std::vector<std::int32_t> m_notSeparateSent;
    void SendManualFeedMode(std::int32_t mode) override { m_feedModesSent.push_back(mode); }
    std::vector<std::int32_t> m_feedModesSent;
    /// Loading a sheet fails with this code, or works while it is 0.
    void ObjectPosition(std::int32_t function) override {
        m_positions.push_back(function);
        if (m_lObjectPositionError != 0) throw m_lObjectPositionError;
    }
    std::vector<std::int32_t> m_positions;
    std::int32_t m_lObjectPositionError = 0;
    /// A scan's frozen copy, as the scan start makes it.
    void SetScanCopyActive(bool on) { m_bScanActive = on; }

    /// The panel hears nothing while the driver has switched its notices off.
    std::int32_t ExchangePanelNotify(std::int32_t on) override {
        return std::exchange(m_lPanelNotify, on);
    }
    std::int32_t m_lPanelNotify = 1;

    // ---- the device and panel as the page-size, panel and counter tags reach them ----
    /// A device operation fails with this code while it is not 0.
    std::int32_t m_lDeviceError = 0;
    void FailIfAsked() const {
        if (m_lDeviceError != 0) throw m_lDeviceError;
    }
    std::int32_t SwapPanelCounter(std::int32_t value) override {
        FailIfAsked();
        m_panelSwaps.push_back(value);
        return 0;
    }
    std::vector<std::int32_t> m_panelSwaps;
    std::uint32_t ReadPanelKeys(std::uint32_t) override {
        FailIfAsked();
        ++m_keyReads;
        return m_dwPanelKeys;
    }
    std::uint32_t m_dwPanelKeys = 0;
    int m_keyReads = 0;
    model::PanelKeyState* GetReadPanel(model::PanelKeyState* out) override {
        FailIfAsked();
        *out = m_panelRecord;
        return out;
    }
    model::PanelKeyState m_panelRecord;
    void SendPanelSettings(std::uint32_t code, std::uint8_t value, std::int32_t counter) override {
        FailIfAsked();
        m_panelSettingsSent.push_back({code, value, counter});
    }
    struct PanelSetting {
        std::uint32_t code;
        std::uint8_t value;
        std::int32_t counter;
        bool operator==(const PanelSetting&) const = default;
    };
    std::vector<PanelSetting> m_panelSettingsSent;
    std::int32_t ReadServiceData(model::ServiceDataValues* record, std::int32_t* error) override {
        if (!m_bServiceReadWorks) {
            if (error && m_lServiceError) *error = m_lServiceError;
            return 0;
        }
        *record = m_serviceData;
        return 1;
    }
    std::int32_t SendServiceData(const model::ServiceDataValues* record,
                                 std::int32_t* error) override {
        ++m_serviceWrites;
        if (!m_bServiceWriteWorks) {
            if (error && m_lServiceError) *error = m_lServiceError;
            return 0;
        }
        m_serviceData = *record;
        return 1;
    }
    model::ServiceDataValues m_serviceData;
    bool m_bServiceReadWorks = true, m_bServiceWriteWorks = true;
    std::int32_t m_lServiceError = 0;  // the device's code of a failure; 0: none given
    int m_serviceWrites = 0;
    std::int32_t ShowScanPanel(std::int32_t mode, std::int32_t) override {
        m_panelShows.push_back(mode);
        return 1;
    }
    std::vector<std::int32_t> m_panelShows;  // the show types asked for

    void NotifyPanel(std::int32_t code, std::int32_t value) override {
        m_panelNotifications.push_back({code, value});
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> m_panelNotifications;
    HWND ScanPanelWindow() override { return m_hPanelWindow; }
    HWND m_hPanelWindow = nullptr;
    std::int32_t GetPanelModeState() override {
        FailIfAsked();
        if (m_tags.m_PanelMode.GetLong(0) == 0 || !m_panelState) return 0;
        return (*m_panelState & 0x4) ? 2 : 1;
    }
    void SetPanelStateForType(std::int32_t type) override {
        FailIfAsked();
        if (m_tags.m_PanelMode.GetLong(0) == 0 || !m_panelState) return;
        if (type == 1) m_panelState = 1;
        if (type == 2) m_panelState = 4;
    }
    void GetInquiryStrings(char* vendor, char* product, char* revision) override {
        std::strcpy(vendor, "VELMO");
        std::strcpy(product, "QX-TEST");
        std::strcpy(revision, "0600");
    }
    /// The scanner's resolutions cannot be read while this is not 0: the list fails with it.
    std::int32_t m_lResolutionError = 0;
    sdk::SDKChoicePtrC GetResolutionChoice() override {
        if (m_lResolutionError != 0) throw m_lResolutionError;
        return ModelTagDriverI::GetResolutionChoice();
    }
    const model::InquiryInfo* Inquiry(model::InquiryInfo*, bool) override {
        FailIfAsked();
        return &m_inquiry;
    }
    model::InquiryInfo m_inquiry;
    void GetPageSizeLimits(tags::PageSizeLimits& width, tags::PageSizeLimits& length) override {
        width = m_pageSizeLimits[0];
        length = m_pageSizeLimits[1];
    }
    tags::PageSizeLimits m_pageSizeLimits[2];
    /// The all-windows set of a rational tag, seen by a test before it runs.
    void SetRationalCheckAllWindows(sdk::SDKTagBaseC& tag, std::int32_t element, sdk::SDKRatC value,
                                    std::int32_t mode) override {
        if (m_onAllWindowsRational) m_onAllWindowsRational();
        ModelTagDriverI::SetRationalCheckAllWindows(tag, element, value, mode);
    }
    std::function<void()> m_onAllWindowsRational;
    /// The measuring scan of a custom size: the settings it ran under, and what it answers.
    std::int32_t MeasureDocumentPixels(std::int32_t& width, std::int32_t& length) override {
        m_measuredUnder.push_back({m_tags.m_TagAutoSize.GetLong(0), m_tags.m_ScanType.GetLong(0),
                                   m_tags.m_ScanAhead.GetLong(0),
                                   m_tags.m_XResolution.GetRational(0).ToLong()});
        width = m_measuredPixels.first;
        length = m_measuredPixels.second;
        if (m_lMeasureError != 0) throw m_lMeasureError;
        return 0;
    }
    struct MeasuringSettings {
        std::int32_t autoSize, scanType, scanAhead, xResolution;
    };
    std::vector<MeasuringSettings> m_measuredUnder;
    std::pair<std::int32_t, std::int32_t> m_measuredPixels{0, 0};
    std::int32_t m_lMeasureError = 0;
    void RecomputeScanLock() override { ++m_scanLockRecomputes; }
    int m_scanLockRecomputes = 0;

    std::vector<std::pair<std::uint16_t, std::int32_t>> m_panelNotices;
    bool m_bMemoryShort = false;
    std::function<void()> m_onPanelNotice;

    model::DriverMembersC m_members;
    std::optional<std::uint32_t> m_panelState;
    tags::DriverTags m_tags{*this};
};

inline std::int32_t __stdcall InProcessVidOdez(void* block, std::uint32_t message, std::int32_t l1,
                                               std::int32_t l2) {
    return sdk::VidOdezEntry(block, message, l1, l2);
}

/// Writes Model and Connection for this program's section of the user's setscan.ini.
inline void Configure() {
    char folder[MAX_PATH] = {};
    ::SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
    const std::string dir = std::string(folder) + "\\ISIS Drivers";
    ::CreateDirectoryA(dir.c_str(), nullptr);
    const std::string file = dir + "\\setscan.ini";
    const std::string section = sdk::SDKDriverBaseC::GetModuleBaseName();
    ::WritePrivateProfileStringA(section.c_str(), "Model", "Velmo QX-TEST", file.c_str());
    ::WritePrivateProfileStringA(section.c_str(), "Connection", "None", file.c_str());
}

/// A started driver.
struct Rig {
    Rig() : host(InProcessVidOdez) {
        Configure();
        opened = host.Open(7);
        started = host.Start();
    }
    TagTestDriverC& Driver() const {
        return *static_cast<TagTestDriverC*>(
            static_cast<sdk::InstanceBlock*>(host.Block())->driver);
    }
    tags::DriverTags& Tags() const { return Driver().m_tags; }
    /// Sets every window to 24-bit colour.
    void ScanInColour() const { Tags().m_Mode.SetLong(0, 776); }
    host::IsisHost host;
    std::int32_t opened;
    std::int32_t started;
};

/// Takes the place of the message box while it lives: every box is kept and answered `answer`.
struct AnsweredBoxes {
    struct Box {
        std::wstring caption;  // empty for the system's own caption
        std::wstring text;
        UINT type;
    };
    explicit AnsweredBoxes(int answer) {
        qx::SetMessageBoxFn(
            [this, answer](HWND, const wchar_t* text, const wchar_t* caption, UINT type) {
                seen.push_back({caption ? caption : L"", text ? text : L"", type});
                return answer;
            });
    }
    ~AnsweredBoxes() { qx::SetMessageBoxFn({}); }
    AnsweredBoxes(const AnsweredBoxes&) = delete;
    AnsweredBoxes& operator=(const AnsweredBoxes&) = delete;
    std::vector<Box> seen;
};

}  // namespace tagtest
