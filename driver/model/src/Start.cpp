// Starting a driver: the framework's start, the scanner claimed for this process, the transfer
// sizes, the virtual scanner, the still-image thread and the scanner's first state.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "VlmClassLib/VlmPanel.h"
#include "common/ScopeGuard.h"
#include "model/DriverLog.h"
#include "model/Profile.h"
#include "model/SDKDriverC.h"
#include "model/Sizes.h"
#include "tags/ModelTags.h"
#include "sdk/Errors.h"

namespace model {
namespace {

constexpr std::int32_t kNoDeviceTransfer = 0x10000;
constexpr std::int32_t kLargestTransfer = 0xFFFFFF;
constexpr std::uint32_t kKeepAliveMs = 300000;
/// The still-image escape that tells the minidriver the device was opened.
constexpr DWORD kOpenEscape = 3;

/// A new mutex of that name, not owned; null (and nothing held) when one exists already or none
/// could be made.
HANDLE CreateOwnMutex(const char* name) {
    HANDLE mutex = ::CreateMutexA(nullptr, FALSE, name);
    if (mutex && ::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return nullptr;
    }
    return mutex;
}

}  // namespace

/// The largest READ: from the device or 64 KiB without one, 32 bytes below it, the setting's value
/// when it is one that a READ can carry, cut to a whole number of transfer units.
std::int32_t ComputeMaxTransfer(std::int32_t device, bool hasSetting, std::int32_t setting,
                                std::int32_t unit) {
    std::int32_t size = device - 32;
    if (hasSetting && setting >= 2 && setting <= kLargestTransfer) size = setting;
    if (unit < 1) unit = 1;
    return size / unit * unit;
}

void SDKDriverC::ClaimScanner() {
    if (pM->m_hProductMutex || pM->m_hDeviceMutex) MODEL_THROW(sdk::PIX_ERR_DRIVERBUSY);
    if (OpenDriverCount() != 1 || !IsMultiStartChecked()) return;
    const std::string section = GetSettingsSection();
    const std::string product = "VLM_MUTEX_" + section;
    char device[300];
    if (IsNoDevice())
        std::snprintf(device, sizeof device, "VLM_MUTEX_%s_None", section.c_str());
    else
        std::snprintf(device, sizeof device, "VLM_MUTEX_%s_%d", section.c_str(), GetCardNumber());
    // Made and tested in one call, so that two processes starting at once cannot both win.
    pM->m_hProductMutex = CreateOwnMutex(product.c_str());
    if (!pM->m_hProductMutex) {
        WriteDriverLogF("PIX_ERR_DRIVERBUSY: mutex %s", product.c_str());
        MODEL_THROW(sdk::PIX_ERR_DRIVERBUSY);
    }
    pM->m_hDeviceMutex = CreateOwnMutex(device);
    if (!pM->m_hDeviceMutex) {
        WriteDriverLogF("PIX_ERR_DRIVERBUSY: mutex %s", device);
        ReleaseScanner();
        MODEL_THROW(sdk::PIX_ERR_DRIVERBUSY);
    }
}

void SDKDriverC::ReleaseScanner() {
    for (HANDLE* mutex : {&pM->m_hProductMutex, &pM->m_hDeviceMutex}) {
        if (!*mutex) continue;
        ::ReleaseMutex(*mutex);
        ::CloseHandle(*mutex);
        *mutex = nullptr;
    }
}

void SDKDriverC::SetTransferSizes() {
    const std::string section = GetModuleBaseName();
    const std::int32_t device = IsNoDevice()
                                    ? kNoDeviceTransfer
                                    : static_cast<std::int32_t>(GetMaxTransferBytes(GetAdapter()));
    const bool hasSetting = PixProfileC::HasKey(section.c_str(), "MaxTransferBytes");
    const std::int32_t setting =
        PixProfileC::GetPixProfileInt(section.c_str(), "MaxTransferBytes", device - 32);
    pM->m_MaxTransferBytes = ComputeMaxTransfer(device, hasSetting, setting, pM->m_lTransferUnit);
    pM->m_lNoDefinitionTransferBytes =
        PixProfileC::GetPixProfileInt(section.c_str(), "NoDefinitionTransferBytes", 1048576);
    WriteDriverLogF("m_MaxTransferBytes = %d", pM->m_MaxTransferBytes);
}

void SDKDriverC::ResetStartState() {
    pM->m_ScannerState.Clear();
    pM->m_ScannerSeparation = kSeparationNone;
    const std::string section = GetModuleBaseName();
    const std::int32_t noPage = PixProfileC::GetPixProfileInt(section.c_str(), "NoPageTimer", 2000);
    pM->m_NoPageTimer.TimerSet(static_cast<std::uint32_t>(noPage));
    WriteDriverLogF("m_NoPageTimer.TimerSet(%d)", noPage);
    const std::int32_t panelWait =
        PixProfileC::GetPixProfileInt(section.c_str(), "ManualFeedPaneWaitTimer", 10000);
    pM->m_ManualFeedPanelWait.TimerSet(static_cast<std::uint32_t>(panelWait));
    WriteDriverLogF("m_ManualFeedPanelWait.TimerSet(%d)", panelWait);
    for (int i = 0; i < 12; ++i) pM->m_DoubleFeedValues[i] = i < 9 ? 0 : 1;
}

void SDKDriverC::StartFramework() {
    const std::string section = GetModuleBaseName();
    {
        // No panel notices while the framework starts; they are put back as they were after,
        // also when the start fails, so that a later start of this driver has them.
        const std::int32_t panelNotify = m_lPanelNotify.exchange(0);
        auto notifyBack = qx::ScopeExit([&] { m_lPanelNotify.store(panelNotify); });
        SetLockTimeout(static_cast<DWORD>(
            PixProfileC::GetPixProfileInt(section.c_str(), "LockTimeout", 10000)));
        sdk::SDKDriverBaseC::StartDriver();
        ApplyHostOverrideFile();
        ModelTags().m_UserPreference.InitKey();
        ModelTags().m_WindowIndexedTags.CollectWindowIndexedTags();
    }
    if (pM->m_pVlmPanel) pM->m_pVlmPanel->UnlockNotifications();
    SendSettingsToPanel(0, 7);
}

void SDKDriverC::SetJpegQualityDefault() {
    pM->m_lJpegCompression =
        PixProfileC::GetPixProfileInt(GetModuleBaseName().c_str(), "JPEG_CompressionArgument", 75);
    pM->m_lJpegQualityDefault = pM->m_lJpegCompression;
    if (sdk::SDKTagBaseC* jpeg = FindTagByName("JpegCompressionFactor"))
        jpeg->SetLong(0, pM->m_lJpegCompression);
}

void SDKDriverC::SetResolutionLimits() {
    StoreResolutionLimits();
    // The page-size limits follow the largest resolutions, taken as whole dots per inch.
    pM->m_MaxXResolution = sdk::SDKRatC(pM->m_MaxXResolution.ToLong());
    pM->m_MaxYResolution = sdk::SDKRatC(pM->m_MaxYResolution.ToLong());
    ModelTags().m_XResolution.UpdateSizeLimits();
    ModelTags().m_YResolution.UpdateSizeLimits();
}

void SDKDriverC::PrepareFirstBatch() {
    InitializeVariable();
    pM->m_bEndingDriver = false;
    if (vlm::VlmPanelC* panel = pM->m_pVlmPanel) {
        if (IsNoDevice())
            panel->SetConnection(0, 0, 0, false);
        else
            panel->SetConnection(GetAdapter(), GetTarget(), GetLun(), IsStiConnection());
        CreateScanPanel(0);
        // Also when the window stood already (or is not made now): the panel learns the start.
        NotifyPanelReady(0);
    }
    WriteDriverLog("StartDriver m_bUseAdditionalFilterThread = true");
    m_bCustomFilter = true;
    OpenGeneralKey();
    ClearFilterThreadId();
    ReadServiceData(&pM->m_ServiceData);
    BuildPrescanFileName();
    // The first batch starts with no key of the panel pending.
    pM->m_bStartKey = pM->m_bStopRequest = false;
    pM->m_bStopKey = pM->m_bStopKeyPending = false;
    StartKeepAliveTimer(kKeepAliveMs, 0);
    for (const char* counter : {"TagScannedPageCount", "TagFeedCount"}) {
        if (sdk::SDKTagBaseC* tag = FindTagByName(counter)) tag->SetLong(0, 0);
    }
    ReadServiceData(&pM->m_ServiceData);
    pM->m_lServiceDataFirst = pM->m_ServiceData.frontBackOffset;
    pM->m_pcAutoColor = nullptr;
    RestoreSettingsFile();
    pM->m_FlagPair[0] = pM->m_FlagPair[1] = false;
}

void SDKDriverC::StartDriver() {
    WriteDriverLog("StartDriver Start");
    StartFramework();
    ClaimScanner();
    auto abandon = qx::ScopeExit([this] { AbandonStart(); });
    StiOpenDevice();
    SetTransferSizes();
    LoadVirtualScanner();
    CheckPageSizeLimits();
    SetBrightnessRange();
    ResetStartState();
    SetReSamplingArea(nullptr, 1, 0);
    SetReSamplingArea(nullptr, 0, 0);
    SetJpegQualityDefault();
    StartStiThread();
    // An earlier batch of this driver object may have left its recognition and size results.
    pM->m_TextDirection.Clear();
    ResetReSamplingState();
    SetResolutionLimits();
    try {
        InitializeScanner();
    } catch (int code) {
        WriteDriverLogF("InitializeScanner throw %d at StartDriver", code);
    }
    PrepareFirstBatch();
    abandon.Dismiss();
    WriteDriverLog("StartDriver End");
}

void SDKDriverC::AbandonStart() noexcept {
    // Each step runs whatever the one before it did.
    const auto quietly = [](auto step) {
        try {
            step();
        } catch (...) {
        }
    };
    quietly([] { WriteDriverLog("StartDriver failed: the scanner is given back"); });
    quietly([this] { StopKeepAliveTimer(); });
    quietly([this] { StopStiThread(); });
    quietly([this] { UnloadVirtualScanner(); });
    quietly([this] { ReleaseScanner(); });
}

void SDKDriverC::SetBrightnessRange() {
    const std::unique_ptr<sdk::SDKModelTableC> table = CreateModelTable();
    const bool any = table->GetLong(1001, 0) != 0 || table->GetLong(1101, 0) != 0 ||
                     table->GetLong(1201, 0) != 0;
    if (any)
        pM->m_BrightnessRange = {true, 1, table->GetLong(4000, 255), table->GetLong(4002, 128)};
    else
        pM->m_BrightnessRange = {false, 0, 0, 0};
}

void SDKDriverC::RestoreSettingsFile() {
    const std::string section = GetModuleBaseName();
    if (PixProfileC::GetPixProfileInt(section.c_str(), "RestoreSettings", 0) == 0) return;
    const std::string file =
        PixProfileC::GetPixProfileString(section.c_str(), "SettingFileName", "", 260);
    if (file.empty()) return;
    // A restored preference name is only stored, not loaded.
    tags::UserPreferenceC& preference = ModelTags().m_UserPreference;
    preference.EnableLoad(false);
    auto back = qx::ScopeExit([&preference] { preference.EnableLoad(true); });
    TagRestoreFile(section.c_str(), file.c_str());
}

void SDKDriverC::OpenGeneralKey() {
    m_lpregGeneral = std::make_unique<vlm::CRegistryKey>();
    const std::string key =
        "Software\\Velmo Electronics Inc.\\" + GetSettingsSection() + "\\General";
    if (m_lpregGeneral->CreateCurrentUser(key.c_str()) != ERROR_SUCCESS) return;
    const DWORD timeout = m_lpregGeneral->GetDWORD("SCSI Timeout", 0);
    if (timeout != 0) SetScsiTimeout(static_cast<std::int32_t>(timeout));
}

void SDKDriverC::BuildPrescanFileName() {
    char folder[MAX_PATH] = {};
    const DWORD length = ::GetTempPathA(MAX_PATH, folder);
    pM->m_szPrescanFile[0] = 0;
    if (length == 0 || length >= MAX_PATH) return;
    std::snprintf(pM->m_szPrescanFile, sizeof pM->m_szPrescanFile, "%s~%s_prescan.ini", folder,
                  GetModuleBaseName().c_str());
}

bool SDKDriverC::IsMultiStartChecked() {
    HMODULE koinfo = ::GetModuleHandleA("koinfo.dll");
    if (!koinfo) return true;
    using CheckFn = int(__stdcall*)();
    auto check = reinterpret_cast<CheckFn>(
        reinterpret_cast<void*>(::GetProcAddress(koinfo, "KoIsMultiStartChecked")));
    return !check || check() != 0;
}

void SDKDriverC::StiOpenDevice() {
    transport::ScsiIoTypeSTI* io = GetIoType();
    if (io && !transport::IsWow64()) {
        // The minidriver takes the value 1 in place of the in buffer's address; it reads nothing.
        io->CustomEscape(kOpenEscape, reinterpret_cast<void*>(std::uintptr_t{1}), 0, nullptr, 0);
    }
    SetSenseLength(14);
}

void SDKDriverC::StiCloseDevice() {
    if (transport::ScsiIoTypeSTI* io = GetIoType()) io->CloseDevice();
}

void SDKDriverC::StiReopenDevice() {
    if (transport::ScsiIoTypeSTI* io = GetIoType()) io->OpenDevice();
    StiOpenDevice();
}

std::int32_t SDKDriverC::GetCardNumber() { return GetTarget(); }

bool SDKDriverC::IsStiConnection() { return m_bStiConnection; }

}  // namespace model

namespace model {

void SDKDriverC::StoreResolutionLimits() {
    const auto maximum = [this](const char* name, sdk::SDKRatC& out) {
        sdk::SDKTagBaseC* tag = FindTagByName(name);
        if (!tag) return;
        if (sdk::SDKChoicePtrC choice = tag->GetChoice()) out = choice->GetRational(0xFFFE);
    };
    maximum("XResolution", pM->m_MaxXResolution);
    maximum("YResolution", pM->m_MaxYResolution);
}

}  // namespace model
