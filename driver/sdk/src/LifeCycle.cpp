// The three framework steps of a driver instance: new, start and end.

#include <algorithm>
#include <cstring>

#include "sdk/Driver.h"
#include "sdk/Errors.h"
#include "sdk/Settings.h"
#include "sdk/StandardTags.h"
#include "sdk/Trace.h"
#include "sdk/engine/IPManager.h"

// The linker places this symbol at the load address of the module that contains it, so its address
// serves as the module's own handle in TranslationFile.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace sdk {
namespace {

constexpr std::int32_t kFirstModelName = 150;
// The table to read while no model is known yet: NewDriver takes the first help settings from it,
// and both timeouts come from it too.
constexpr std::int32_t kHelpModel = 150;
constexpr std::size_t kModelLength = 128;        // characters of a configured model name
constexpr std::size_t kConnectionLength = 64;    // characters of a configured connection
constexpr std::int32_t kIdentifyTimeout = 1000;  // ms, when the model table names none
constexpr std::int32_t kCommandTimeout = 25000;  // ms, when the model table names none
constexpr std::int32_t kInquiryLength = 36;
constexpr const char* kConfigSeparator = " on ";  // a configuration reads "MODEL on CONNECTION"

// Tags that NewDriver sets up, because FindDevice and its dialog run before the model's data is
// read. The others wait for StartDriver, so adding a name here moves that tag's setup to the
// earlier step.
const char* const kConfigurationTags[] = {"ScannerID",
                                          "Configurations",
                                          "Rescan",
                                          "Config_1",
                                          "Config_2",
                                          "Config_3",
                                          "Config_4",
                                          "DefaultPageSize",
                                          "CopyrightInfo",
                                          "NetworkConnectionInfo",
                                          "NetworkYieldProc",
                                          "NetworkYieldProcParam",
                                          "NetworkSocketHandle",
                                          "NetworkSocketTimeout",
                                          "NetworkNetworkConfig",
                                          "NetworkLocalConfig",
                                          "NetworkSharedConfig",
                                          "NetworkLocalSelected",
                                          "NetworkSharedSelected",
                                          "NetworkNetworkSelected",
                                          "NetworkAddServerType",
                                          "NetworkAddServerName",
                                          "NetworkAddServerIP",
                                          "NetworkAddServerPort",
                                          "NetworkAddShareName",
                                          "NetworkAddUserName",
                                          "NetworkAddTimeout",
                                          "NetworkPortNumberText",
                                          "NetworkIPText",
                                          "NetworkDisableNetworking",
                                          "NetworkDisableNetworkingDialog",
                                          "ProfileUseAdvancedConfig",
                                          "WiaHandle"};

/// The string resource `id`, or empty.
std::string LoadText(std::int32_t id) {
    char text[256] = {};
    // LoadStringA cuts a longer text to 255 characters and returns 0 for an absent one, so callers
    // can't tell an absent string from an empty one.
    return ::LoadStringA(g_hModule, static_cast<UINT>(id), text, sizeof text) > 0 ? text : "";
}

/// The id of the model name that equals `model` without regard to case, or -1.
std::int32_t FindModelName(const std::string& model) {
    for (std::int32_t id = kFirstModelName;; ++id) {
        const std::string name = SDKDriverBaseC::ModelName(id);
        // The first empty name ends the search, so the ids have to be consecutive. With names at
        // 150 to 152, an unknown model gives -1 at 153, and a gap at 151 would hide 152.
        if (name.empty()) return -1;
        if (EqualNoCase(name.c_str(), model.c_str())) return id;
    }
}

/// The model and the connection to try.
struct Configuration {
    std::string model;
    std::string connection;
};

/// A configuration that the Config_1 tag holds, else the ScannerID tag's model (or the configured
/// one when the tag has none or the dialog was shown) on the configured connection.
Configuration ReadConfiguration(SDKTagBaseC* scannerId, SDKTagBaseC* config, bool retried) {
    Configuration configured;
    configured.model = scannerId && scannerId->HasValues() ? scannerId->GetAscii() : "";
    const std::string configText = config && config->HasValues() ? config->GetAscii() : "";
    const std::size_t on = configText.find(kConfigSeparator);
    // "M1 on USB" has the separator at 2, so the model is "M1" and the connection starts at 6,
    // "USB". The first separator counts. Text that begins with it names no model and falls through
    // to the settings.
    if (on != std::string::npos && on > 0) {
        configured.model = configText.substr(0, std::min(on, kModelLength - 1));
        configured.connection =
            configText.substr(on + std::strlen(kConfigSeparator), kConnectionLength - 1);
        return configured;
    }
    const std::string section = SDKDriverBaseC::GetModuleBaseName();
    // On the second attempt the stored model wins over the tag's; otherwise the tag's old model
    // would be tried again whatever is stored by then.
    if (configured.model.empty() || retried)
        configured.model = GetSetscanText(section.c_str(), "Model", "", kModelLength);
    configured.connection = GetSetscanText(section.c_str(), "Connection", "", kConnectionLength);
    return configured;
}

/// Opens the configured device and keeps it open when it answers as its model does; false
/// otherwise, with the device closed and an error of the open kept in `openError`. The network's
/// own errors are thrown.
bool OpenConfigured(SDKDriverBaseC& driver, const Configuration& configured, int& openError) {
    if (configured.model.empty() || configured.connection.empty()) return false;
    const std::int32_t id = FindModelName(configured.model);
    if (id < 0) return false;
    // Set before the open and left set on failure. The attempt that succeeds is the last one, so
    // StartDriver reads the tables of the model that answered.
    driver.m_iModel = id;
    driver.InitDeviceOnce();
    try {
        driver.Open(configured.connection.c_str());
    } catch (int code) {
        // These two leave FindDevice at once, without the dialog. Any other code only marks this
        // configuration as failed, and FindDevice throws it if the second attempt fails too.
        if (code == PIX_ERR_NETQUIET || code == PIX_ERR_NETCONNECT) throw;
        openError = code;
        return false;
    }
    const char* expected = driver.ModelTableOf(id).GetString(kKeyInquiryExpected, "");
    // The table comparison comes first; AcceptDevice is asked only after a match, and not at all
    // when IsNoDevice holds.
    if (driver.MatchesModel(id) && (driver.IsNoDevice() || driver.AcceptDevice(expected)))
        return true;
    driver.Close();
    return false;
}

/// The window to own the configuration dialog: the active one, else the main window of a host
/// that opens the driver without one.
HWND ConfigurationOwner() {
    // GetActiveWindow knows only the windows of the calling thread, so it gives null when the
    // host's window belongs to another thread. The searches by class name and then by title
    // follow, and the result can still be null.
    HWND parent = ::GetActiveWindow();
    if (!parent) {
        SDK_TRACE(kTraceDefault,
                  "No parent window found, probably capture, trying to locate Capture dialog");
        parent = ::FindWindowA("CaptureMain", nullptr);
        SDK_TRACE(kTraceDefault, "FindWindow returned %04x",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(parent)));
    }
    if (!parent) {
        SDK_TRACE(kTraceDefault,
                  "No parent window found, probably exchange, trying to locate Exchange dialog");
        parent = ::FindWindowA(nullptr, "Acrobat Exchange");
        SDK_TRACE(kTraceDefault, "FindWindow returned %04x",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(parent)));
    }
    return parent;
}

/// The configuration dialog, its model list unfiltered while it is open.
void AskForConfiguration(SDKDriverBaseC& driver, SDKTagConfig_1C* configuration) {
    SDK_TRACE(kTraceDefault,
              "Driver needs to be configured - preparing to display configure dialog.");
    const HWND owner = ConfigurationOwner();
    if (configuration) configuration->m_bNoFilter = true;
    struct Filtered {
        SDKTagConfig_1C* tag;
        // The destructor also runs when ConfigureDialog throws, so the list can't stay unfiltered
        // once the dialog is gone.
        ~Filtered() {
            if (tag) tag->m_bNoFilter = false;
        }
    } filtered{configuration};
    driver.ConfigureDialog(owner);
}

/// Hands the model's image-processing settings to the manager: it is switched on only for the
/// first engine and when the model has any processing bits; the mode counts only with bits B.
void ConfigureImageProcessing(CIPManager& manager, const SDKCapabilities& caps) {
    // With A = 0, B = 2 and engine 1 the manager is switched on and gets the mode; with engine 2
    // it gets the mode but the switch isn't touched. The flag below is passed on in every case.
    if ((caps.m_dwIPBitsA != 0 || caps.m_dwIPBitsB != 0) && caps.m_lIPEngine == 1)
        manager.SetSwitch(true);
    if (caps.m_dwIPBitsB != 0) manager.SetMode(caps.m_lIPMode);
    manager.SetFlag(caps.m_bIPBitsB2);
}

/// The module's translations: the file beside the module when there is one, else the bare name
/// that the run time looks for in its own places.
std::string TranslationFile() {
    const std::string name = SDKDriverBaseC::GetModuleBaseName() + ".loc";
    char path[MAX_PATH + 1] = {};
    const DWORD length =
        ::GetModuleFileNameA(reinterpret_cast<HMODULE>(&__ImageBase), path, MAX_PATH);
    // GetModuleFileNameA returns the buffer size when it cuts the path and 0 when it fails. Both
    // leave `beside` empty, so no slash is found and the bare name is returned.
    std::string beside(path, length < MAX_PATH ? length : 0);
    const std::size_t slash = beside.find_last_of("\\/");
    if (slash == std::string::npos) return name;
    beside.replace(slash + 1, std::string::npos, name);
    const DWORD attributes = ::GetFileAttributesA(beside.c_str());
    // A directory that happens to have this name doesn't count as the file.
    const bool found =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    return found ? beside : name;
}

}  // namespace

std::string SDKDriverBaseC::ModelName(std::int32_t id) {
    std::string name = LoadText(id);
    // Only the first id has a substitute, string 131. Without it, a module that lacks string 150
    // would end FindModelName's search on the first pass.
    if (name.empty() && id == kFirstModelName) name = LoadText(131);
    return name;
}

bool SDKDriverBaseC::IsConfigurationTag(const char* name) {
    for (const char* config : kConfigurationTags) {
        if (std::strcmp(config, name) == 0) return true;
    }
    return false;
}

// Runs twice in a driver's life: NewDriver fills the help data from the general table, and
// StartDriver overwrites it from the table of the model that was found. AfterHelpSetup therefore
// has to cope with a second call.
void SDKDriverBaseC::ConfigureHelp(std::int32_t model) {
    const SDKModelTableC table = ModelTable(model);
    m_Help.m_lFlags = table.GetLong(kKeyHelpFlags, 0);
    m_Help.m_bSecondSwitch = (m_Help.m_lFlags & 1) != 0;
    m_Help.m_szFile = table.GetString(kKeyHelpFile, "");
    m_Help.m_szModule = m_szModule;
    AfterHelpSetup();
}

// Prepares just enough for a device to be chosen: the tag index, help, translations and the
// configuration tags. It opens no device and reads no capabilities, since the model is settled
// only in FindDevice.
void SDKDriverBaseC::NewDriver() {
    SDKLocaleScopeC scope(*this);
    SDK_TRACE(kTraceIsisMsg, "NewDriver\n");
    IndexTagNames();  // every tag of the driver object is built by now
    ConfigureHelp(kHelpModel);
    QdLoadTranslations(TranslationFile().c_str());
    for (TagEntry& entry : m_Tags) {
        if (!IsConfigurationTag(entry.tag->GetName())) continue;
        entry.tag->Initialize();
        entry.id = entry.tag->GetTagID();
        entry.tag->SetDefault();
    }
    SDK_TRACE(kTraceIsisMsg, "Done w/NewDriver\n");
    m_bStarted = false;
    m_pIPManager = nullptr;
}

// The flag goes up last, so if Init or SetTimeout throws, the next attempt starts over. It also
// tells EndDriver whether Term is due. The timeout set here is the one for identifying a device;
// StartDriver replaces it once a device is found.
void SDKDriverBaseC::InitDeviceOnce() {
    if (m_bDeviceInit) return;
    Init(0);
    SetTimeout(ModelTable(kHelpModel).GetLong(kKeyIdentifyTimeout, kIdentifyTimeout));
    m_bDeviceInit = true;
}

bool SDKDriverBaseC::MatchesModel(std::int32_t model) {
    const SDKModelTableC table = ModelTable(model);
    return Match(table.GetString(kKeyInquiryExpected, ""), table.GetString(kKeyInquiryMask, ""),
                 table.GetLong(kKeyInquiryLength, kInquiryLength));
}

// Makes at most two attempts: one with the configuration at hand and, if that fails, one after the
// dialog. It either returns with the device open and m_iModel set, or throws an int error code.
void SDKDriverBaseC::FindDevice() {
    int openError = 0;
    for (bool retried = false;; retried = true) {
        SDKTagBaseC* scannerId = FindTagByID(kTagScannerID);
        // Looked up anew in each round, as are the values read from them, so the second attempt
        // sees what the dialog has changed.
        SDKTagBaseC* config = FindTagByID(kTagConfig1);
        const Configuration configured = ReadConfiguration(scannerId, config, retried);
        if (OpenConfigured(*this, configured, openError)) {
            // The tag is brought into line with the model that answered, which may have come from
            // Config_1 or the settings. A tag without values is left alone.
            if (scannerId && scannerId->HasValues())
                TagSetAscii(kTagScannerID, configured.model.c_str());
            return;
        }
        // Not configured yet: the configuration dialog, at most once, offering every model.
        auto* configuration = dynamic_cast<SDKTagConfig_1C*>(config);
        // The list that has just failed is cleared before the dialog opens, so that it doesn't
        // decide the second attempt again.
        if (configuration && configuration->HasValues()) configuration->ClearList();
        // openError lasts across both rounds: if only the first open failed with a code and the
        // second attempt found no match, the first code is still the one thrown.
        if (retried) throw openError != 0 ? openError : PIX_ERR_NODEVICE;
        AskForConfiguration(*this, configuration);
    }
}

// Keeps pointers to the tags used often, so that later code needs no search. The Get calls yield
// references, for tags the driver must have; the Find calls may leave a null pointer, which users
// have to check. It runs once all ids are recorded and before the bulk Initialize, which can thus
// rely on m_Std. Ids such as 256, 257 and 282 are the TIFF field numbers for the same names.
void SDKDriverBaseC::CacheStandardTags() {
    const auto byId = [this](std::uint16_t id) { return &GetTagByID(id); };
    const auto byName = [this](const char* name) { return &GetTagByName(name); };
    const auto findName = [this](const char* name) { return FindTagByName(name); };
    SetWindowTag(byName("Window"));
    m_Std.pSubWindow = byName("SubWindow");
    m_Std.pWindowCountFront = findName("WindowCountFront");
    m_Std.pWindowCountBack = findName("WindowCountBack");
    m_Std.pScanType = FindTagByID(1300);
    m_Std.pScanOrientation = FindTagByID(275);
    m_Std.pDataOrientation = FindTagByID(276);
    m_Std.pSamplesPerPixel = byId(277);
    m_Std.pBitsPerSample = byId(258);
    m_Std.pMode = byName("Mode");
    m_Std.pCompression = byId(259);
    m_Std.pGroup3Options = FindTagByID(292);
    m_Std.pPhotoMetric = byId(262);
    m_Std.pColorReductMethod = FindTagByID(4159);
    m_Std.pScanBitsPerPixel = FindTagByID(5412);
    m_Std.pXResolution = byId(282);
    m_Std.pYResolution = byId(283);
    m_Std.pUseOldAffects = FindTagByID(5374);
    m_Std.pNopageTimeout = FindTagByID(5361);
    m_Std.pJobSepDetected = FindTagByID(1448);
    m_Std.pDetectJobSep = FindTagByID(1447);
    m_Std.pUnits = byName("Units");
    m_Std.pPageSize = byId(1294);
    m_Std.pXPosition = byId(286);
    m_Std.pYPosition = byId(287);
    m_Std.pImageWidth = byId(256);
    m_Std.pImageLength = byId(257);
    m_Std.pXPositionInch = byName("XPositionInch");
    m_Std.pYPositionInch = byName("YPositionInch");
    m_Std.pImageWidthInch = byName("ImageWidthInch");
    m_Std.pImageLengthInch = byName("ImageLengthInch");
    m_Std.pBrightness = byId(1282);
    m_Std.pBrightnessAuto = byName("BrightnessAuto");
    m_Std.pBrightnessManual = byName("BrightnessManual");
    m_Std.pContrast = byId(1281);
    m_Std.pContrastAuto = byName("ContrastAuto");
    m_Std.pContrastManual = byName("ContrastManual");
    m_Std.pModeLimit = FindTagByID(5371);
    m_Std.pDither = FindTagByID(1280);
    m_Std.pPreviewSpeed = findName("PreviewSpeed");
}

// The order matters: FindDevice settles m_iModel, SetupFromModelTable turns that model's table
// into m_Caps, and only then can image processing and the remaining tags be set up from it.
void SDKDriverBaseC::StartDriver() {
    SDK_TRACE(kTraceIsisMsg, "StartDriver\n");
    // One hour back, so that any wait measured from this tick counts as long past. Soon after a
    // system start the subtraction wraps, but an unsigned difference taken later still comes out
    // right.
    m_Scan.m_dwNoPageTick = ::GetTickCount() - 3600000;
    FindDevice();
    CreateImageProcessing();
    // Replaces the short identification timeout, 1000 ms unless the table says otherwise, now that
    // the device is known.
    SetTimeout(ModelTable(kHelpModel).GetLong(kKeyCommandTimeout, kCommandTimeout));
    SetupFromModelTable();
    // Has to follow SetupFromModelTable, which fills in the processing bits, the mode and the
    // engine number.
    if (m_pIPManager) ConfigureImageProcessing(*m_pIPManager, m_Caps);
    for (TagEntry& entry : m_Tags) {
        SDK_TRACE(kTraceDefault, "tagid = 0x%x, name = \"%s\"\n", entry.tag->GetTagID(),
                  entry.tag->GetName());
        if (!IsConfigurationTag(entry.tag->GetName())) entry.id = entry.tag->GetTagID();
    }
    CacheStandardTags();
    {
        // The scope covers the Initialize calls only and ends before the defaults are set.
        // Configuration tags are passed over, as NewDriver has already initialized them.
        AllTagsScope bulk(*this);
        for (TagEntry& entry : m_Tags) {
            if (!IsConfigurationTag(entry.tag->GetName())) entry.tag->Initialize();
        }
    }
    const bool noDevice = IsNoDevice();
    for (TagEntry& entry : m_Tags) {
        const std::uint16_t id = entry.tag->GetTagID();
        // These tags keep the values that led to the device; for instance, ScannerID may just have
        // been written by FindDevice. Every other tag that has values goes to its default,
        // including configuration tags not named here.
        const bool kept = id == kTagScannerID || (id >= 1536 && id <= 1540) || id == 32767 ||
                          std::strcmp(entry.tag->GetName(), "Rescan") == 0;
        if (!kept && entry.tag->HasValues()) entry.tag->SetDefault();
    }
    SetConnectionKind(noDevice);
    if (m_pWindow) {
        SDKChoicePtrC choice = m_pWindow->GetChoice();
        // True from two windows up; a missing choice counts as a single window.
        m_bMultiWindow = choice && choice->GetCount() > 1;
    }
    ConfigureHelp(m_iModel);
    m_bStarted = true;
    try {
        LockDeviceThrow();
    } catch (int) {
        UnlockDeviceThrow();  // a failed lock leaves its count raised
        throw;
    }
    m_bUnlockAfterMsg = true;  // only once the lock is held, so that nothing is released twice
}

// Undoes the start in order: the paint callback gets its last call, read-ahead pages are dropped
// before Term, then the image manager goes and the device is closed. Close is reached even when no
// device was ever opened.
void SDKDriverBaseC::EndDriver() {
    SDK_TRACE(kTraceIsisMsg, "EndDriver\n");
    if (m_lpfnPaint) {
        m_lpfnPaint(2, 0, m_lPaintData);
        // Cleared after the call, so a second EndDriver doesn't call it again.
        m_lpfnPaint = nullptr;
    }
    if (m_bDeviceInit) {
        ScanAheadClearInternal();
        Term();
    }
    DeleteImageProcessing();
    m_pIPManager = nullptr;
    Close();
}

}  // namespace sdk
