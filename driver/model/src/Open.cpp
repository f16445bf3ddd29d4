// Opening a driver object: NewDriver, the still-image device checks and the language list.

#include <windows.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "VlmClassLib/Platform.h"
#include "VlmClassLib/VlmPanel.h"
#include "isis/Qd1.h"
#include "model/DriverLog.h"
#include "page/ImageDump.h"
#include "model/PageImageBuffer.h"
#include "model/Profile.h"
#include "model/SDKDriverC.h"
#include "model/Sizes.h"
#include "panel/VlmHelp.h"
#include "scan/ScanSupport.h"
#include "model/SharedFolder.h"
#include "sdk/DataList.h"
#include "sdk/Settings.h"

extern "C" std::int32_t __stdcall SetLocaleEnable();

namespace model {
namespace {

constexpr std::uint16_t kEnglish = 0x409;
constexpr std::int32_t kDefaultBufferMegabytes = 64;
constexpr std::int32_t kVersionString = -128;  // the GetString index of the driver's version

/// A language key name from the list's "Languages" section; a missing key stands for itself.
std::string LanguageKey(const std::string& file, std::uint32_t id) {
    char number[16];
    std::snprintf(number, sizeof number, "%u", id);
    char key[64] = {};
    ::GetPrivateProfileStringA("Languages", number, number, key, sizeof key, file.c_str());
    return key;
}

}  // namespace

std::atomic<std::int32_t> SDKDriverC::s_lOpenDrivers{0};

/// The page buffers' memory limit: megabytes from the setting, saturated at what 32 bits hold.
std::uint32_t BufferLimitBytes(std::int32_t megabytes) {
    if (megabytes < 0) megabytes = kDefaultBufferMegabytes;
    const std::uint64_t bytes = static_cast<std::uint64_t>(megabytes) * 1048576u;
    return bytes > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(bytes);
}

void SDKDriverC::ReadLogSwitches() {
    const std::string section = GetModuleBaseName();
    // The low word of WriteLog switches the message log on.
    const std::int32_t writeLog = PixProfileC::GetPixProfileInt(section.c_str(), "WriteLog", 0);
    const bool messageLog = (writeLog & 0xFFFF) != 0;
    if (messageLog && !pM->m_pMessageLog) pM->m_pMessageLog = std::make_unique<vlm::VlmLogC>();
    if (pM->m_pMessageLog) {
        pM->m_pMessageLog->SetWriting(messageLog);
        if (messageLog) pM->m_pMessageLog->WriteLog("");
    }
    pM->m_bWriteImage = PixProfileC::GetPixProfileInt(section.c_str(), "WriteImage", 0) != 0;
    if (pM->m_bWriteImage) page::ForgetImageDump();
    if (DriverLogOn()) {
        char version[400] = {};
        if (GetString(kVersionString, version)) WriteDriverLog(version);
    }
}

void SDKDriverC::SetStartValues() {
    pM->m_bStartKey = pM->m_bStopKey = false;
    pM->m_lJpegCompression = 75;
    pM->m_BrightnessRange = {true, 1, 255, 128};
    pM->m_hProductMutex = pM->m_hDeviceMutex = nullptr;
    pM->m_lTransferUnit = 1;
    pM->m_uKeepAliveTimer = 0;
    pM->m_szDriverPerms[0] = 0;
    pM->m_bUsedVirtualScanner = false;
    pM->m_bFixedWindowCount = false;
    InitModelFeatureFlags();
    RestoreBufferFromInfo();
    const std::uint32_t bufferLimit = model::BufferLimitBytes(PixProfileC::GetPixProfileInt(
        GetModuleBaseName().c_str(), "BufferSize", kDefaultBufferMegabytes));
    pM->m_pPageFrontImageBuffer->SetMemoryLimit(bufferLimit);
    pM->m_pPageBackImageBuffer->SetMemoryLimit(bufferLimit);
}

void SDKDriverC::ChooseLanguage() {
    // English where the language list does not support the current language.
    pM->m_wSavedLanguage = static_cast<std::uint16_t>(QdGetLanguage());
    if (!IsLanguageSupported(pM->m_wSavedLanguage)) QdSetLanguage(kEnglish);
    VlmHelpC::Instance().SetModuleHandle(sdk::g_hModule);
    VlmHelpC::Instance().SetLanguageID(QdGetLanguage());
}

void SDKDriverC::NewDriver() {
    const std::string section = GetModuleBaseName();
    SetDriverLogMode(PixProfileC::GetPixProfileInt(section.c_str(), "WriteLog", 0),
                     PixProfileC::GetPixProfileInt(section.c_str(), "LogTimeMode", 0));
    WriteDriverLog("NewDriver Start");
    // Data messages that find no memory are tried again as this machine's memory allows.
    int pause = 0;
    const int tries = vlm::GetMemoryRetryCount(&pause);
    sdk::SetMsgDataRetry({tries, [pause] {
                              vlm::RetryPause(static_cast<std::uint32_t>(pause),
                                              "retry CreateSDKMsgDataC\r\n");
                          }});
    ++s_lOpenDrivers;
    sdk::SDKDriverBaseC::NewDriver();
    // The driver localises its own texts, so the host may pick the language in the settings.
    if (SetLocaleEnable() != 0)
        QdSetLanguage(static_cast<std::uint16_t>(
            PixProfileC::GetPixProfileInt(section.c_str(), "iLanguage", QdGetLanguage())));
    ReadLogSwitches();
    ClearPageBuffers(true, true);
    SetStartValues();
    ChooseLanguage();
    AllReset(0, scan::state::kAll);
    pM->m_wBasicResolution = GetBasicResolution();
    CreatePanelObject();  // only when the panel library is there
    if (DriverLogOn() && pM->m_pVlmPanel) {
        WriteDriverLogF("Vlmpanel.dll Version %s", pM->m_pVlmPanel->GetLibraryVersion().c_str());
        WriteDriverLog(vlm::VlmPanelC::GetObjectVersion());
    }
    WriteDriverLog("NewDriver End");
}

bool SDKDriverC::MatchSTI(const char* deviceName) {
    WriteDriverLogF("MatchSTI(\"%s\")", deviceName ? deviceName : "");
    if (!deviceName) {
        WriteDriverLog("MatchSTI return 0 because devicename is NULL");
        return false;
    }
    const DeviceListEntry* list = GetDeviceList();
    if (!list) {
        WriteDriverLog("MatchSTI return 0 because lpDeviceList is NULL");
        return false;
    }
    const std::string section = GetModuleBaseName();
    const std::int32_t sti = PixProfileC::GetPixProfileInt(section.c_str(), "Sti", 1);
    const bool scsi = PixProfileC::GetPixProfileInt(section.c_str(), "StiScsi", sti) != 0;
    const bool usb = PixProfileC::GetPixProfileInt(section.c_str(), "StiUsb", sti) != 0;
    WriteDriverLogF("bStiScsiEnabled=%d, bStiUsbEnabled=%d", scsi ? 1 : 0, usb ? 1 : 0);
    for (const DeviceListEntry* entry = list; entry->name && entry->name[0]; ++entry) {
        if (::lstrcmpiA(entry->name, deviceName) != 0) continue;
        if (entry->connection != 1 && entry->connection != 2) break;
        const bool enabled = entry->connection == 1 ? scsi : usb;
        WriteDriverLogF("MatchSTI return %d", enabled ? 1 : 0);
        if (enabled) m_iModel = entry->modelId;
        return enabled;
    }
    WriteDriverLog("MatchSTI return 0 because not found");
    return false;
}

bool SDKDriverC::Match(const char* connection, const char* name, std::int32_t index) {
    const bool result = transport::SDKSTIPassthroughC::Match(connection, name, index);
    WriteDriverLogF("Match(\"%s\", \"%s\", %d) return %d", connection ? connection : "",
                    name ? name : "", index, result ? 1 : 0);
    WriteDriverLogF("%s ID = %d", connection ? connection : "", GetCardNumber());
    return result;
}

bool SDKDriverC::IsLanguageSupported(std::uint16_t language) {
    std::string folder;
    if (!GetSharedFolder(SharedFolder::SharedFiles, folder)) return true;
    const std::string file = folder + "vlmlang.lst";
    if (::GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    const std::string full = LanguageKey(file, language);
    const std::string primary = LanguageKey(file, language & 0x3FFu);
    const std::string section = GetModuleBaseName();
    const int own[2] = {
        static_cast<int>(::GetPrivateProfileIntA(section.c_str(), full.c_str(), -1, file.c_str())),
        static_cast<int>(
            ::GetPrivateProfileIntA(section.c_str(), primary.c_str(), -1, file.c_str()))};
    if (own[0] == 1 || own[1] == 1) return true;
    if (own[0] == 0 || own[1] == 0) return false;
    return ::GetPrivateProfileIntA("Common", full.c_str(), 0, file.c_str()) == 1 ||
           ::GetPrivateProfileIntA("Common", primary.c_str(), 0, file.c_str()) == 1;
}

void SDKDriverC::Open(const char* connection) {
    transport::SDKSTIPassthroughC::Open(connection);
    constexpr char kStiPrefix[] = "STI - ";  // the connection names of still-image devices
    m_bStiConnection =
        connection && std::strncmp(connection, kStiPrefix, sizeof kStiPrefix - 1) == 0;
}

}  // namespace model
