// Saving, loading, comparing and deleting presets, and the confirmations around them. A preset is
// an INI file of the preset folder with one section "Preset": the settings pairs, then its
// description and the driver that wrote it.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/CodePage.h"
#include "common/Interaction.h"
#include "common/ScopeGuard.h"
#include "sdk/Driver.h"
#include "sdk/Errors.h"
#include "sdk/Trace.h"

namespace sdk {
namespace {

constexpr char kSection[] = "Preset";
constexpr char kDefaultPreset[] = "[Default]";
constexpr char kCaption[] = "ISIS Driver Presets";
constexpr char kDescriptionKey[] = "Preset Description";
constexpr char kDriverKey[] = "Preset Driver";
constexpr std::size_t kMaxDescription = 1023;
constexpr std::size_t kMaxPath = 255;

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return folder;
}

bool SameNoCase(const std::string& a, const std::string& b) {
    return EqualNoCase(a.c_str(), b.c_str());
}

/// Line breaks cannot stand in an INI value: carriage return and line feed travel as 1 and 2.
std::string EncodeBreaks(std::string text) {
    for (char& c : text) {
        if (c == '\r') c = '\x01';
        if (c == '\n') c = '\x02';
    }
    return text;
}

std::string DecodeBreaks(std::string text) {
    for (char& c : text) {
        if (c == '\x01') c = '\r';
        if (c == '\x02') c = '\n';
    }
    return text;
}

std::string ReadKey(const char* file, const char* key, std::size_t most) {
    std::vector<char> buffer(most + 1, '\0');
    ::GetPrivateProfileStringA(kSection, key, "", buffer.data(), static_cast<DWORD>(most + 1),
                               file);
    return buffer.data();
}

/// Every folder of the path after its drive, one level at a time.
void CreateFoldersOf(const std::string& file) {
    for (std::size_t slash = file.find('\\', 3); slash != std::string::npos;
         slash = file.find('\\', slash + 1)) {
        ::CreateDirectoryA(file.substr(0, slash).c_str(), nullptr);
    }
}

/// The name without a trailing "[digits]".
std::string WithoutNumber(const std::string& name) {
    if (name.empty() || name.back() != ']') return name;
    const std::size_t open = name.rfind('[');
    if (open == std::string::npos) return name;
    for (std::size_t i = open + 1; i + 1 < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return name;
    }
    return name.substr(0, open);
}

}  // namespace

/// The profile tags a preset operation works on, looked up by name; none when missing.
struct SDKProfileTags {
    explicit SDKProfileTags(SDKDriverBaseC& driver)
        : select(driver.FindTagByName("ProfileNameSelect")),
          name(driver.FindTagByName("ProfileNewName")),
          description(driver.FindTagByName("ProfileNewDescription")),
          update(driver.FindTagByName("ProfileDialogUpdate")) {}
    static std::string Text(SDKTagBaseC* tag) {
        return tag && tag->HasValues() ? tag->GetAscii() : std::string();
    }
    void Select(const std::string& preset) const {
        if (select) select->SetAscii(preset.c_str());
    }
    void MarkForUpdate() const {
        if (update && update->HasValues()) update->SetLong(0, 1);
    }
    SDKTagBaseC* select;
    SDKTagBaseC* name;
    SDKTagBaseC* description;
    SDKTagBaseC* update;
};

std::string SDKDriverBaseC::GetPresetFile(const std::string& name) {
    const std::string folder = WithSlash(GetPresetFolder());
    if (folder.size() >= kMaxPath) return {};  // no room left for a name
    std::string path = folder + MakePresetFileName(name);
    if (path.size() > kMaxPath) path.resize(kMaxPath);
    return path + ".IDP";
}

bool SDKDriverBaseC::ProfileExists(const std::string& name) {
    const std::string file = GetPresetFile(name);
    return !file.empty() && ::GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string SDKDriverBaseC::MakeUniqueProfileName(const std::string& name) {
    if (!ProfileExists(name)) return name;
    const std::string stem = WithoutNumber(name);
    for (long n = 2;; ++n) {
        char number[24];
        std::snprintf(number, sizeof number, "[%ld]", n);
        const std::string candidate = stem + number;
        if (!ProfileExists(candidate)) return candidate;
    }
}

std::int32_t SDKDriverBaseC::WriteProfileDescription(const char* text, const char* file) {
    std::string description = text ? text : "";
    if (description.size() > kMaxDescription) description.resize(kMaxDescription);
    description = EncodeBreaks(description);
    if (!::WritePrivateProfileStringA(kSection, kDescriptionKey, description.c_str(), file))
        return PIX_ERR_WRITE;
    return 0;
}

std::int32_t SDKDriverBaseC::ProfileSave(std::int32_t parts) {
    AllTagsScope bulk(*this);
    const SDKProfileTags tags(*this);
    if (!tags.name || !tags.description) return PIX_ERR_NOTAG;
    const std::string name = SDKProfileTags::Text(tags.name);
    if (name.empty()) return PIX_ERR_NOPRESET;
    const std::string file = GetPresetFile(name);
    if (file.empty()) return PIX_ERR_NOPRESETPATH;
    if (parts == 0) parts = 0x7;
    CreateFoldersOf(file);
    HANDLE created = ::CreateFileA(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                   OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE) return PIX_ERR_WRITE;
    ::CloseHandle(created);
    if (parts & 0x1) {
        try {
            TagSaveFile(kSection, file.c_str());
        } catch (int code) {
            return code;
        }
    }
    if (parts & 0x4) {
        const std::string description = SDKProfileTags::Text(tags.description);
        if (const std::int32_t error = WriteProfileDescription(description.c_str(), file.c_str()))
            return error;
    }
    if (parts & 0x2) {
        if (!::WritePrivateProfileStringA(kSection, kDriverKey, GetModuleBaseName().c_str(),
                                          file.c_str()))
            return PIX_ERR_WRITE;
    }
    tags.MarkForUpdate();
    return 0;
}

std::int32_t SDKDriverBaseC::ProfileSaveSelected(std::int32_t parts) {
    const SDKProfileTags tags(*this);
    if (!tags.name || !tags.select) return 0;
    const std::string selected = SDKProfileTags::Text(tags.select);
    tags.name->SetAscii(selected.c_str());
    const std::int32_t result = ProfileSave(parts);
    // The selection tag of a model may refresh its list here; the framework's tags have nothing
    // to do.
    tags.Select(selected);
    return result;
}

std::int32_t SDKDriverBaseC::ProfileLoadSelected() {
    const SDKProfileTags tags(*this);
    if (!tags.select || !tags.description) return PIX_ERR_NOTAG;
    const std::string selected = SDKProfileTags::Text(tags.select);
    if (selected.empty()) return PIX_ERR_NOPRESET;
    const std::string file = GetPresetFile(selected);
    if (file.empty()) return PIX_ERR_NOPRESETPATH;
    // A damaged preset changes nothing: the values before it come back.
    TagSaveValue(0);
    try {
        TagRestoreFile(kSection, file.c_str());
    } catch (int code) {
        TagRestoreValue(0);
        return code;
    }
    TagFlushValue(0);
    const std::string description =
        DecodeBreaks(ReadKey(file.c_str(), kDescriptionKey, kMaxDescription));
    tags.description->SetAscii(description.c_str());
    return 0;
}

std::int32_t SDKDriverBaseC::SetDefaultProfileFields(bool keepCurrent) {
    if (keepCurrent) {
        for (TagEntry& entry : m_Tags) {
            if (entry.tag->HasValues()) entry.tag->SaveValue();
        }
    }
    {
        AllTagsScope bulk(*this);
        for (TagEntry& entry : m_Tags) {
            if (entry.tag->HasValues()) entry.tag->SetDefault();
        }
    }
    const SDKProfileTags tags(*this);
    if (tags.name) tags.name->SetAscii(kDefaultPreset);
    if (tags.description) tags.description->SetAscii("Default settings.");
    const std::int32_t result = ProfileSave(0);
    if (keepCurrent) {
        for (TagEntry& entry : m_Tags) {
            if (entry.tag->HasValues()) entry.tag->RestoreValue();
        }
    }
    return result;
}

std::int32_t SDKDriverBaseC::CompareProfileINIFiles(const char* current, const char* preset) {
    SDK_TRACE(kTraceIsisMsg, "CompareProfileINIFiles Enter");
    HANDLE file = ::CreateFileA(current ? current : "", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    const DWORD size = ::GetFileSize(file, nullptr);
    ::CloseHandle(file);
    if (size == 0 || size == INVALID_FILE_SIZE) return 0;
    std::vector<char> keys(static_cast<std::size_t>(size) * 2 + 2, '\0');
    ::GetPrivateProfileStringA(kSection, nullptr, "", keys.data(), static_cast<DWORD>(keys.size()),
                               current);
    static const char* const kSkipped[] = {"ProfileNameSelect", "ProfileUseAdvancedConfig",
                                           "ProfileNewDescription", "ProfileSetupDescription"};
    constexpr std::size_t kMaxValue = 8191;
    for (const char* key = keys.data(); *key; key += std::strlen(key) + 1) {
        std::string name(key);
        if (name.size() > kMaxDescription) name.resize(kMaxDescription);
        if (std::any_of(std::begin(kSkipped), std::end(kSkipped),
                        [&](const char* skipped) { return SameNoCase(name, skipped); }))
            continue;
        const std::string a = ReadKey(current, name.c_str(), kMaxValue);
        const std::string b = ReadKey(preset, name.c_str(), kMaxValue);
        if (!SameNoCase(a, b)) {
            SDK_TRACE(kTraceIsisMsg, "CompareProfileINIFiles Profiles Different");
            return 1;
        }
    }
    SDK_TRACE(kTraceIsisMsg, "CompareProfileINIFiles Profiles Same or No Check");
    return 0;
}

std::vector<std::string> SDKDriverBaseC::BuildProfileList(std::int32_t maximum) {
    SDK_TRACE(kTraceIsisMsg, "Building Profile List");
    std::vector<std::string> names{kDefaultPreset};
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA((WithSlash(GetPresetFolder()) + "*.IDP").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (static_cast<std::int32_t>(names.size()) >= maximum) break;
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
        if (SameNoCase(name, kDefaultPreset)) continue;
        names.push_back(name);
    } while (::FindNextFileA(find, &found));
    ::FindClose(find);
    return names;
}

std::int32_t SDKDriverBaseC::DeleteSelectedProfile() {
    const SDKProfileTags tags(*this);
    if (!tags.select) return PIX_ERR_NOTAG;
    const std::string selected = SDKProfileTags::Text(tags.select);
    if (selected.empty()) return PIX_ERR_NOPRESET;
    const std::string file = GetPresetFile(selected);
    if (file.empty()) return 0;
    // A preset that is not there is deleted already; one that stays is an error.
    if (!::DeleteFileA(file.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND)
        return PIX_ERR_WRITE;
    tags.Select(kDefaultPreset);
    tags.MarkForUpdate();
    return 0;
}

std::int32_t SDKDriverBaseC::ProfileDelete(std::int32_t l2) {
    const SDKProfileTags tags(*this);
    if (!tags.select) return PIX_ERR_NOTAG;
    const char* name = reinterpret_cast<const char*>(static_cast<std::intptr_t>(l2));
    if (!name) return PIX_ERR_PARAM;
    const std::string kept = SDKProfileTags::Text(tags.select);
    tags.Select(name);
    const std::int32_t result = DeleteSelectedProfile();
    tags.Select(kept);
    return result;
}

std::int32_t SDKDriverBaseC::ProfileNewDialog(HWND owner) {
    const SDKProfileTags tags(*this);
    if (!tags.name || !tags.description || !tags.select) throw PIX_ERR_NOTAG;
    const std::string selected = SDKProfileTags::Text(tags.select);
    tags.name->SetAscii(SameNoCase(selected, kDefaultPreset) ? "" : selected.c_str());
    const std::uint32_t kept = m_Dialog.m_dwDialogFlags;
    const auto back = qx::ScopeExit([&] { m_Dialog.m_dwDialogFlags = kept; });
    if (ShowDialog(owner, "PROFILE_NEW", 0x4) == 0) tags.Select(SDKProfileTags::Text(tags.name));
    return 0;
}

std::int32_t SDKDriverBaseC::ProfileNewExit(HWND owner) {
    const SDKProfileTags tags(*this);
    if (!tags.name) throw PIX_ERR_NOTAG;
    const std::string name = SDKProfileTags::Text(tags.name);
    SDKLocaleScopeC scope(*this);
    const std::wstring caption = qx::Widen(Localize(kCaption));
    if (SameNoCase(name, kDefaultPreset)) {
        qx::ShowMessageBox(
            owner, qx::Widen(Localize("The [Default] preset cannot be overwritten.")).c_str(),
            caption.c_str(), MB_ICONINFORMATION);
        return PIX_ERR_CANCEL;
    }
    if (ProfileExists(name)) {
        const std::wstring ask =
            qx::Widen(Localize("Do you want to overwrite this preset with the current settings?"));
        if (qx::ShowMessageBox(owner, ask.c_str(), caption.c_str(), MB_ICONQUESTION | MB_YESNO) !=
            IDYES)
            return PIX_ERR_CANCEL;
    }
    const std::int32_t result = ProfileSave(0);
    if (result == 0) return 0;
    SDKShowError(this, result);
    return PIX_ERR_CANCEL;
}

std::int32_t SDKDriverBaseC::ProfileDeleteAsk(HWND owner) {
    std::wstring ask, caption;
    {
        SDKLocaleScopeC scope(*this);
        ask = qx::Widen(Localize("Do you want to delete this preset?"));
        caption = qx::Widen(Localize(kCaption));
    }
    if (qx::ShowMessageBox(owner, ask.c_str(), caption.c_str(), MB_ICONQUESTION | MB_YESNO) !=
        IDYES)
        return 0;
    if (const std::int32_t result = DeleteSelectedProfile()) throw static_cast<int>(result);
    return 0;
}

std::int32_t SDKDriverBaseC::ProfileImportFiles(HWND owner) {
    std::wstring filter;
    {
        SDKLocaleScopeC scope(*this);
        filter = qx::Widen(Localize("ISIS Driver Presets (*.IDP)"));
    }
    filter.append(1, L'\0').append(L"*.IDP").append(2, L'\0');
    std::vector<std::wstring> paths;
    if (!qx::ChooseFilesToOpen(owner, filter.c_str(), paths)) return 0;
    bool failed = false;
    for (const std::wstring& path : paths)
        failed |= ProfileImportFile(qx::Narrow(path).c_str()) != 0;
    if (failed) throw PIX_ERR_PRESETIMPORT;
    return 0;
}

}  // namespace sdk
