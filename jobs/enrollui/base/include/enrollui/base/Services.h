#pragma once
// The shared services of the GUI library: the job-running guard, system texts, checks of files and
// backups, the conversion call into an old model's plug-in, the folder box and file helpers.

#include <windows.h>
#include <oaidl.h>
#include <shtypes.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace enrollui {

/// The folder of the process's executable, without a final backslash; empty when unknown.
std::string HostFolder();

/// Raises LookupText("Job is running.") when a mutex of that name exists; never holds it.
void CheckJobNotRunning(const std::string& mutexName);
/// The system's message for a Win32 code, line break kept; else LookupText("Unknown error").
std::string GetSystemMessageText(DWORD code);
/// Raises the system text of error 2 when `path` does not exist.
void CheckFileExists(const std::string& path);
/// Raises the system text of error 13 unless the `.reg` file names the scanner's key below the
/// current user. Never reads past the end of the file.
void CheckBackupFileScanner(const std::string& path, const std::string& scannerName);
/// Searches `bytes` for `needle`; true when found. The portable core of the backup check.
bool ContainsBytes(const std::uint8_t* bytes, std::size_t size, const std::string& needle);
/// Calls "Convert" of an old model's plug-in beside the host program; nothing for other names.
void RunModelConversion(const std::string& scannerName);

/// The user's temporary folder followed by `name`; empty when the folder is unknown.
std::string TempFolderPath(const std::string& name);
/// Writes the bytes of a byte-array VARIANT; raises a TextError when the file cannot be created.
HRESULT SaveVariantToFile(const VARIANT& value, const std::string& path);
/// Reads a file into a new VT_ARRAY|VT_I1 VARIANT; raises a TextError when it cannot be opened.
HRESULT LoadFileToVariant(const std::string& path, VARIANT& value);
/// A new VT_ARRAY|VT_I1 VARIANT holding `bytes` (possibly none).
HRESULT BytesToVariant(const std::vector<std::uint8_t>& bytes, VARIANT& value);
/// The bytes of a byte-array VARIANT; empty for any other VARIANT.
std::vector<std::uint8_t> VariantBytes(const VARIANT& value);
/// The rectangle moved so that its top-left corner is (x, y).
RECT MoveRectTo(RECT rect, int x, int y);

/// The system's folder-selection box, titled LookupText("Please select save location.").
class CFolderBrowser {
public:
    CFolderBrowser(HWND owner, PCIDLIST_ABSOLUTE root, std::string initialFolder);
    /// True with Path() set when the user chose a folder; false leaves Path() as it was.
    bool Run();
    const std::string& Path() const { return m_path; }

    /// What a test puts in place of the system's box: answers true with the chosen path.
    using BrowseFn = std::function<bool(HWND owner, const std::string& initial, std::string& path)>;
    static void SetBrowseFn(BrowseFn fn);

private:
    HWND m_owner;
    PCIDLIST_ABSOLUTE m_root;
    std::string m_initial;
    std::string m_path;
};

}  // namespace enrollui

namespace enrollui {

/// The library's profile: values below HKEY_CURRENT_USER
/// "Software\Velmo Electronics Inc.\JobEnrollUI\<section>".
int ProfileInt(const char* section, const char* name, int fallback);
std::string ProfileString(const char* section, const char* name, const std::string& fallback);

/// The application name that captions the data-exchange prompts ("Job Kit" at first).
const std::string& ApplicationName();
void SetApplicationName(std::string name);

}  // namespace enrollui
