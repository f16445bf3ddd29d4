// The preset store: one INI file per preset in a per-model folder, its import and the backup kept
// while a dialog edits presets.

#include <shlobj.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sdk/Driver.h"
#include "sdk/Errors.h"
#include "sdk/Trace.h"

namespace sdk {
namespace {

constexpr char kBackupPrefix[] = "ZOZADUZIV";

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return folder;
}

std::string TempFolder() {
    char path[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, path);
    return WithSlash(path);
}

/// The plain files of a folder, without the entries that begin with ".".
std::vector<std::string> FilesOf(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA((WithSlash(folder) + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (found.cFileName[0] == '.' || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        names.emplace_back(found.cFileName);
    } while (::FindNextFileA(find, &found));
    ::FindClose(find);
    return names;
}

/// Copies every file; answers false when one could not be copied.
bool CopyFolderFiles(const std::string& from, const std::string& to) {
    bool all = true;
    for (const std::string& name : FilesOf(from)) {
        if (!::CopyFileA((WithSlash(from) + name).c_str(), (WithSlash(to) + name).c_str(), FALSE))
            all = false;
    }
    return all;
}

bool IsOurBackup(const std::string& path) {
    const std::string prefix = TempFolder() + kBackupPrefix;
    return !path.empty() && path.size() >= prefix.size() &&
           ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, path.c_str(),
                            static_cast<int>(prefix.size()), prefix.c_str(),
                            static_cast<int>(prefix.size())) == CSTR_EQUAL;
}

}  // namespace

void SDKDriverBaseC::DeleteFolderFiles(const std::string& folder) {
    // Only a full folder path is emptied: a short one, or one that begins or ends with a
    // backslash, is left alone.
    if (folder.size() < 11 || folder.front() == '\\' || folder.back() == '\\') return;
    for (const std::string& name : FilesOf(folder))
        ::DeleteFileA((WithSlash(folder) + name).c_str());
}

std::string SDKDriverBaseC::GetPresetFolder() {
    char base[MAX_PATH] = {};
    std::string folder;
    if (SUCCEEDED(
            ::SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, base))) {
        folder = base;
    } else {
        ::GetWindowsDirectoryA(base, MAX_PATH);
        folder = std::string(base) + "\\ridirad";
    }
    std::string model;
    if (SDKTagBaseC* id = FindTagByID(kTagScannerID); id && id->HasValues()) model = id->GetAscii();
    if (model.empty()) {
        char text[32];
        std::snprintf(text, sizeof text, "Model %ld", static_cast<long>(m_iModel));
        model = text;
    }
    folder = WithSlash(folder) + "ISIS Drivers\\Presets\\" + GetModuleBaseName() + "\\" + model;
    ::SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr);
    return folder;
}

std::string SDKDriverBaseC::MakePresetFileName(const std::string& name) {
    static const char kReplaced[] = "~`!@#$%^&*\\|\"':;?/.,<>";
    std::string file = name;
    for (char& c : file) {
        for (const char* r = kReplaced; *r; ++r) {
            if (c == *r) c = '_';
        }
    }
    return file;
}

std::int32_t SDKDriverBaseC::ProfileImportFile(const char* path) {
    const std::string source = path ? path : "";
    if (source.find('\\') == std::string::npos) return PIX_ERR_PRESETIMPORT;
    // The target keeps only the file's own name, so that it stays in the preset folder.
    const std::string name = source.substr(source.find_last_of("\\/") + 1);
    if (name.empty() || name == "." || name == ".." || name.find(':') != std::string::npos)
        return PIX_ERR_PRESETIMPORT;
    const std::string target = WithSlash(GetPresetFolder()) + name;
    if (!::CopyFileA(source.c_str(), target.c_str(), TRUE)) return PIX_ERR_PRESETIMPORT;
    if (SDKTagBaseC* update = FindTagByName("ProfileDialogUpdate"); update && update->HasValues())
        update->SetLong(0, 1);
    return 0;
}

std::int32_t SDKDriverBaseC::ProfileImport(std::int32_t l2) {
    return ProfileImportFile(reinterpret_cast<const char*>(static_cast<std::intptr_t>(l2)));
}

void SDKDriverBaseC::BackupPresets() {
    m_Dialog.m_szPresetBackup.clear();
    const std::string presets = GetPresetFolder();
    for (long n = 0; n < 5000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%04ld", kBackupPrefix, n);
        const std::string folder = TempFolder() + name;
        if (!::CreateDirectoryA(folder.c_str(), nullptr)) continue;
        m_Dialog.m_szPresetBackup = folder;
        break;
    }
    if (m_Dialog.m_szPresetBackup.empty()) return;
    if (!CopyFolderFiles(presets, m_Dialog.m_szPresetBackup)) {
        SDK_TRACE(kTraceIsisMsg, "BackupPresets: a preset could not be copied; no backup is kept");
        RemovePresetBackup();
    }
}

void SDKDriverBaseC::RestorePresets() {
    const std::string backup = m_Dialog.m_szPresetBackup;
    if (!IsOurBackup(backup)) return;
    const std::string presets = GetPresetFolder();
    DeleteFolderFiles(presets);
    CopyFolderFiles(backup, presets);
    RemovePresetBackup();
}

void SDKDriverBaseC::RemovePresetBackup() {
    const std::string backup = m_Dialog.m_szPresetBackup;
    if (!IsOurBackup(backup)) return;
    DeleteFolderFiles(backup);
    ::RemoveDirectoryA(backup.c_str());
    m_Dialog.m_szPresetBackup.clear();
}

}  // namespace sdk
