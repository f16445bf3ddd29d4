// Saving and restoring the settings text through a caller's callback. The driver wraps the
// caller's callback with its own: every key is traced, a restore leaves out the keys that the host
// program must not get back, and a few values are applied at once through their user-level
// setters. After a restore the settings whose side effects hang on other tags are applied again.

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/ScopeGuard.h"
#include "model/DriverLog.h"
#include "model/DriverServices.h"
#include "model/PageTags.h"
#include "model/Profile.h"
#include "model/SDKDriverC.h"
#include "model/WindowSelector.h"
#include "sdk/Settings.h"
#include "tags/ModelTags.h"

namespace model {
namespace {

using page::LongOf;
using page::SetEvery;

constexpr std::size_t kPathSize = 260;

/// The save or restore in progress; one at a time in the process.
struct SettingsFileRun {
    sdk::SettingsWriteFn write = nullptr;
    sdk::SettingsReadFn read = nullptr;
    SDKDriverC* saving = nullptr;
    SDKDriverC* restoring = nullptr;
    char perHostPath[kPathSize] = {};
};

SettingsFileRun& Run() {
    static SettingsFileRun run;
    return run;
}

/// Keys that a restore leaves alone, by the bit of the host record's skip mask that names them.
struct SkipRule {
    std::int32_t bit;
    const char* key;
};
constexpr SkipRule kSkipRules[] = {
    {0x1, "ManualFeed"},   {0x1, "FeedOption"}, {0x1, "NotSeparateButton"},
    {0x2, "TagBlankSkip"}, {0x4, "TagPreScan"}, {0x8, "FeederJamless"},
};

bool IsSkipped(std::int32_t flags, const char* key) {
    for (const SkipRule& rule : kSkipRules)
        if ((flags & rule.bit) && ::lstrcmpiA(key, rule.key) == 0) return true;
    return false;
}

/// Sets the tag, found by name, at element 0 from the text's number; nothing without the tag.
void SetNumber(SDKDriverC& driver, const char* name, const char* text) {
    if (sdk::SDKTagBaseC* tag = driver.FindTagByName(name))
        tag->SetLong(0, static_cast<std::int32_t>(std::strtol(text, nullptr, 10)));
}

/// The four level keys go through their user-level setters in the key's window.
void SetLevelInWindow(SDKDriverC& driver, const char* name, std::int32_t window, const char* text) {
    sdk::SDKTagBaseC* tag = driver.FindTagByName(name);
    if (!tag) return;
    WindowSelector selector(driver, window);
    tag->UserSetLong(0, static_cast<std::int32_t>(std::strtol(text, nullptr, 10)));
}

/// What a restored key sets at once, before the framework applies the value itself.
void ApplyRestoredKey(SDKDriverC& driver, const char* key, const char* value) {
    std::int32_t index = 0;
    bool isLength = false;
    const std::string base = SplitSettingsKey(key, &index, &isLength);
    if (isLength) return;
    if (base == "TagPreScan") {
        if (std::isdigit(static_cast<unsigned char>(value[0])))
            SetNumber(driver, "TagPreScan", value);
    } else if (base == "BrightnessAuto" || base == "BrightnessManual" || base == "ContrastAuto" ||
               base == "ContrastManual") {
        if (value[0]) SetLevelInWindow(driver, base.c_str(), index, value);
    } else if (std::strcmp(key, "XPositionInch(0)(0)") == 0) {
        // The page size puts its dimensions onto the scan area again.
        if (sdk::SDKTagBaseC* size = driver.FindTagByName("PageSize"))
            size->SetAscii(size->GetAscii().c_str());
    } else if (base == "PageSize" || base == "UserPreference") {
        // A key that the file lacks leaves the size and the preference as they are.
        if (!value[0]) return;
        if (sdk::SDKTagBaseC* tag = driver.FindTagByName(base.c_str())) tag->SetAscii(value);
    } else if (base == "ScanType" || base == "TagBlankSkip" || base == "ManualFeedEx" ||
               base == "NotSeparateButton") {
        SetNumber(driver, base.c_str(), value);  // an empty value sets 0
    }
}

std::int32_t __stdcall RestoreFileExCallback(const char* section, const char* key, const char* def,
                                             char* out, std::int32_t size, void* file) {
    SettingsFileRun& run = Run();
    SDKDriverC& driver = *run.restoring;
    const auto guard = driver.pM->m_SettingsFileLock.Lock();
    if (key && IsSkipped(driver.pM->m_AppInfo.record.RestoreSkipFlags, key)) return 0;
    if (out && size > 0) out[0] = 0;
    const std::int32_t result = run.read(section, key, def, out, size, file);
    if (!key || !out) return result;
    if (size > 0) out[size - 1] = 0;
    if (DriverLogOn() && def) WriteDriverLogF("  %s=%.255s (default=%s)", key, out, def);
    ApplyRestoredKey(driver, key, out);
    return result;
}

std::int32_t __stdcall SaveFileExCallback(const char* section, const char* key, const char* value,
                                          void* file) {
    if (DriverLogOn() && key && value) WriteDriverLogF("  %s=%.255s", key, value);
    return Run().write(section, key, value, file);
}

/// The callback's file argument: the caller's, or for the TWAIN host without one the host
/// program's own settings file.
std::int32_t ChooseFile(SDKDriverC& driver, std::int32_t file) {
    if (file != 0 || !driver.IsTwainHost()) return file;
    const char* path = GetPerHostSettingsPath(driver);
    return path ? static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(path)) : 0;
}

template <typename Fn>
std::int32_t AsWord(Fn fn) {
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(fn));
}

}  // namespace

std::string SplitSettingsKey(const char* key, std::int32_t* index, bool* isLength) {
    const std::string text = key ? key : "";
    const std::size_t open = text.find('(');
    const std::size_t dot = text.find('.');
    const std::size_t end = open != std::string::npos ? open : dot;
    if (index) *index = open == std::string::npos ? 0 : std::atoi(text.c_str() + open + 1);
    if (isLength)
        *isLength = dot != std::string::npos && ::lstrcmpiA(text.c_str() + dot, ".Length") == 0;
    return text.substr(0, end);
}

const char* GetPerHostSettingsPath(SDKDriverC& driver) {
    char* out = Run().perHostPath;
    out[0] = 0;
    if (PixProfileC::GetPixProfileInt(driver.GetModuleBaseName().c_str(), "TwainSettingFile", 0) ==
        0)
        return nullptr;
    char host[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, host, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    const char* slash = std::strrchr(host, '\\');
    if (!slash) return nullptr;
    std::string name = slash + 1;
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    name += ".ini";
    std::string folder;
    if (!GetLocalAppDataFolder(folder)) return nullptr;
    ::CreateDirectoryA(folder.c_str(), nullptr);
    folder += "\\Velmo Electronics";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    folder += "\\Twain";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    const std::string path = folder + "\\" + name;
    if (path.size() >= kPathSize) return nullptr;  // a path that does not fit names no file
    std::memcpy(out, path.c_str(), path.size() + 1);
    return out;
}

void SDKDriverC::TagSaveFileEx(std::int32_t callback, std::int32_t file) {
    if (!m_bStarted) {
        WriteDriverLogF("%s(%d) : Skip TagSaveFileEx because of not DriverStarted", __FILE_NAME__,
                        __LINE__);
        return;
    }
    WriteDriverLogF("TagSaveFileEx: lpfnCallback=0x%08x", static_cast<unsigned>(callback));
    if (!IsPanelPrescan()) ScanReadPanel();
    file = ChooseFile(*this, file);
    SettingsFileRun& run = Run();
    run.write = reinterpret_cast<sdk::SettingsWriteFn>(static_cast<std::intptr_t>(callback));
    run.saving = this;
    if (!run.write) throw -4501;
    sdk::SDKDriverBaseC::TagSaveFileEx(AsWord(&SaveFileExCallback), file);
}

void SDKDriverC::TagRestoreFileEx(std::int32_t callback, std::int32_t file) {
    if (!m_bStarted) {
        WriteDriverLogF("%s(%d) : Skip TagRestoreFileEx because of not DriverStarted",
                        __FILE_NAME__, __LINE__);
        return;
    }
    WriteDriverLogF("TagRestoreFileEx: lpfnCallback=0x%08x", static_cast<unsigned>(callback));
    SettingsFileRun& run = Run();
    run.read = reinterpret_cast<sdk::SettingsReadFn>(static_cast<std::intptr_t>(callback));
    run.restoring = this;
    if (!run.read) throw -4501;
    file = ChooseFile(*this, file);
    {
        // The preference's name comes back without loading its stored set; the switch is put back
        // also when the restore throws.
        tags::UserPreferenceC& preference = m_pTags->m_UserPreference;
        preference.EnableLoad(false);
        auto loadOn = qx::ScopeExit([&preference] { preference.EnableLoad(true); });
        tags::UserPreferenceC::LoadScope selectionKept(preference);
        sdk::SDKDriverBaseC::TagRestoreFileEx(AsWord(&RestoreFileExCallback), file);
    }
    SendSettingsToPanel(0, 23);
    try {
        OnSettingsRestored();
    } catch (int) {
    }
    ReapplyRestoredSettings();
}

void SDKDriverC::ReapplyRestoredSettings() {
    const std::int32_t rotation = LongOf(*this, "TagRotationPage");
    const auto setOwnValue = [this](const char* name) {
        if (sdk::SDKTagBaseC* tag = FindTagByName(name)) tag->SetLong(0, tag->GetLong(0));
    };
    // The scan panel shows or hides itself for the restored mode, also when it did not change.
    m_pTags->m_PanelMode.ApplyPanelMode();
    m_pTags->m_XResolution.UpdateSizeLimits();
    m_pTags->m_YResolution.UpdateSizeLimits();
    setOwnValue("TwainScanModeEx");
    setOwnValue("TagSpreadSize");
    setOwnValue("DocumentPlace");
    pM->m_bPageSizeRotatable = true;
    if (sdk::SDKTagBaseC* tag = FindTagByName("TagRotationPage")) tag->SetLong(0, rotation);
    if (pM->m_AppInfo.record.MultiStreamApp == 0 && LongOf(*this, "DetectPageType") == 0) {
        SetEvery(*this, "WindowCountFront", 1);
        SetEvery(*this, "WindowCountBack", 1);
    }
    if (IsTwainHost() && pM->m_AppInfo.record.BatchSepApp == 0) SetEvery(*this, "DetectJobSep", 0);
}

void SDKDriverC::OnSettingsRestored() {}

}  // namespace model
