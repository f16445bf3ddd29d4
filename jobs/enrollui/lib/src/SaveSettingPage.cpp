// The save settings page: whether and where a job saves its images, the file name and the file
// type with its options.

#include <shlobj.h>

#include <cstring>

#include "Controls.h"
#include "FileTypeDialogs.h"
#include "Pages.h"
#include "enrollui/base/Errors.h"
#include "enrollui/base/JobValues.h"
#include "enrollui/base/LibraryHandle.h"
#include "enrollui/base/Localizer.h"
#include "enrollui/base/Services.h"

namespace enrollui {

namespace {
constexpr std::size_t kNameLimit = 32;    // bytes
constexpr std::size_t kPathReserve = 21;  // what the runner appends to a saved file's name
constexpr std::size_t kMaxPath = 260;

struct FileType {
    const char* text;
    long id;
};
constexpr FileType kFileTypes[] = {{"PDF", PDF}, {"BMP", BMP}, {"TIFF", TIFF}, {"JPEG", JPEG}};

constexpr char kInvalidNameCharacters[] = "\\/:*?<>|\"";

/// The shell's folder functions, bound by name at first use; null where the shell lacks one.
struct Shell {
    using SpecialFolderLocationFn = HRESULT(WINAPI*)(HWND, int, PIDLIST_ABSOLUTE*);
    using FileInfoFn = DWORD_PTR(WINAPI*)(const char*, DWORD, SHFILEINFOA*, UINT, UINT);
    using FolderPathFn = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, char*);

    Shell() {
        library.Attach(::LoadLibraryA("SHELL32.DLL"));
        specialFolderLocation = Bind<SpecialFolderLocationFn>("SHGetSpecialFolderLocation");
        fileInfo = Bind<FileInfoFn>("SHGetFileInfoA");
        folderPath = Bind<FolderPathFn>("SHGetFolderPathA");
    }
    template <typename Fn>
    Fn Bind(const char* name) {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(library.Export(name)));
    }

    CLibraryHandle library;
    SpecialFolderLocationFn specialFolderLocation = nullptr;
    FileInfoFn fileInfo = nullptr;
    FolderPathFn folderPath = nullptr;
};

const Shell& TheShell() {
    static const Shell* shell = new Shell;  // kept for the life of the process
    return *shell;
}

/// The display name of the My Pictures folder, as the shell has it.
std::string MyPicturesName(HWND window) {
    constexpr char kFallback[] = "My Pictures";
    const Shell& shell = TheShell();
    PIDLIST_ABSOLUTE item = nullptr;
    if (shell.specialFolderLocation && SUCCEEDED(shell.specialFolderLocation(
                                           window, CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, &item))) {
        SHFILEINFOA info{};
        const bool named =
            shell.fileInfo && shell.fileInfo(reinterpret_cast<const char*>(item), 0, &info,
                                             sizeof(info), SHGFI_PIDL | SHGFI_DISPLAYNAME) != 0;
        ::CoTaskMemFree(item);
        return named ? info.szDisplayName : kFallback;
    }
    char path[MAX_PATH] = {};
    for (int folder : {CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, CSIDL_PERSONAL | CSIDL_FLAG_CREATE}) {
        if (shell.folderPath && SUCCEEDED(shell.folderPath(window, folder, nullptr, 0, path))) {
            const char* slash = std::strrchr(path, '\\');
            return slash ? slash + 1 : path;
        }
    }
    return kFallback;
}

/// True when the name holds a character that no file name may hold. Steps by characters, so a
/// trail byte of a double-byte character is never taken for one of them.
bool HasInvalidNameCharacter(const std::string& name) {
    for (const char* p = name.c_str(); *p; p = ::CharNextA(p)) {
        if (::IsDBCSLeadByte(static_cast<BYTE>(*p))) continue;
        if (std::strchr(kInvalidNameCharacters, *p)) return true;
    }
    return false;
}

class CSaveSettingPage final : public CJobPage {
public:
    using CJobPage::CJobPage;

    void Load() override {
        IJob& job = Editor().Job();
        m_fileName = GetString(job, "filename");
        m_saveLocation = GetString(job, "save_path");
        m_save = GetLong(job, "save") != 0 ? 1 : 0;
        m_myPictures = GetLong(job, "mypicture") != 0 ? 1 : 0;
        m_loaded = true;
    }

    void Store() override {
        UpdateData(true);
        StoreFileType();
        IJob& job = Editor().Job();
        PutString(job, "filename", m_fileName);
        PutString(job, "save_path", m_saveLocation);
        PutLong(job, "save", m_save);
        PutLong(job, "mypicture", m_myPictures);
        if (!::GetParent(Window())) throw TextError{"no memory"};
    }

    bool Validate() override {
        IJob& job = Editor().Job();
        const std::string name = GetString(job, "filename");
        const std::string folder = GetString(job, "save_path");
        const bool save = GetLong(job, "save") != 0;
        const bool myPictures = GetLong(job, "mypicture") != 0;
        const long type = GetLong(job, "filetype");
        if (HasInvalidNameCharacter(name))
            Refuse(IDC_SAVE_NAME, "\\ /  * ? < > : | \"    " +
                                      LookupText("These letters are invalid for file name."));
        if (folder.size() + 1 + name.size() + kPathReserve > kMaxPath)
            Refuse(IDC_SAVE_NAME,
                   LookupText("Total character number of the file name and the saved "
                              "Folder name is over the limitation."));
        if (save && !myPictures && folder.empty())
            Refuse(IDC_SAVE_FOLDER, LookupText("Input Save Location"));
        if (type == JPEG && Editor().IsPageTypeDetection())
            Refuse(IDC_SAVE_TYPE,
                   LookupText("Cannot create a JPEG file for a Detect Color or Binary Image."));
        if (type == JPEG && Editor().IsBinaryDriverSetting())
            Refuse(IDC_SAVE_TYPE, LookupText("Cannot create JPEG file with binary mode."));
        return true;
    }

protected:
    void DoDataExchange(CExchange& dx) override {
        dx.Text(IDC_SAVE_NAME, m_fileName);
        dx.Text(IDC_SAVE_FOLDER, m_saveLocation);
        dx.Check(IDC_SAVE_IMAGE, m_save);
        dx.Check(IDC_SAVE_MY_PICTURES, m_myPictures);
    }

    BOOL OnInit() override {
        try {
            SetTexts();
            FillTypeList();
            UpdateControls();
            ShowItem(IDC_SAVE_ACCESS, IsNtPlatform());
            LimitTextBytes(IDC_SAVE_NAME, kNameLimit);
        } catch (...) {
            ShowCaughtFailure(Window());
        }
        return TRUE;
    }

    bool HandleCommand(int id, int code) override {
        if ((id == IDC_SAVE_IMAGE || id == IDC_SAVE_MY_PICTURES) && code == BN_CLICKED) {
            UpdateData(true);
            UpdateControls();
        } else if (id == IDC_SAVE_TYPE && code == CBN_SELCHANGE) {
            StoreFileType();
            UpdateData(true);
            UpdateControls();
        } else if (id == IDC_SAVE_TYPE_SETTING && code == BN_CLICKED) {
            OpenTypeSetting();
        } else if (id == IDC_SAVE_BROWSE && code == BN_CLICKED) {
            Browse();
        } else if (id == IDC_SAVE_ACCESS && code == BN_CLICKED) {
            EditAccess();
        } else {
            return false;
        }
        return true;
    }

private:
    void SetTexts() {
        SetLookupText(IDC_SAVE_IMAGE, "Save Ima&ge");
        SetItemText(IDC_SAVE_MY_PICTURES,
                    LookupFormat("Save &to %s folder", MyPicturesName(Window()).c_str()));
        SetLookupText(IDC_SAVE_FOLDER_LABEL, "Sa&ve in folder");
        SetLookupText(IDC_SAVE_BROWSE, "&Browse...");
        SetLookupText(IDC_SAVE_NAME_LABEL, "File na&me");
        SetLookupText(IDC_SAVE_TYPE_LABEL, "File t&ype");
        SetLookupText(IDC_SAVE_TYPE_SETTING, "S&etting...");
        SetLookupText(IDC_SAVE_ACCESS, "Access sett&ing...");
        if (TemplateId() == IDD_SAVE_PAGE_PC) EnableItem(IDC_SAVE_IMAGE, false);
    }

    void FillTypeList() {
        HWND list = Item(IDC_SAVE_TYPE);
        for (const FileType& type : kFileTypes) {
            const LRESULT index = ::SendMessageA(
                list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LookupText(type.text).c_str()));
            ::SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(index), type.id);
        }
        long current = PDF;
        if (m_loaded) {
            current = GetLong(Editor().Job(), "filetype");
        }
        SelectType(current);
    }

    void SelectType(long id) {
        HWND list = Item(IDC_SAVE_TYPE);
        ::SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        const LRESULT count = ::SendMessageA(list, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i)
            if (::SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == id)
                ::SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    }

    long SelectedType() {
        HWND list = Item(IDC_SAVE_TYPE);
        const LRESULT selected = list ? ::SendMessageA(list, CB_GETCURSEL, 0, 0) : CB_ERR;
        const LRESULT id = selected == CB_ERR ? CB_ERR
                                              : ::SendMessageA(list, CB_GETITEMDATA,
                                                               static_cast<WPARAM>(selected), 0);
        if (id == CB_ERR) throw TextError{LookupText("Unknown error")};
        return static_cast<long>(id);
    }

    void StoreFileType() { PutLong(Editor().Job(), "filetype", SelectedType()); }

    void UpdateControls() {
        const bool otherFolder = m_save && !m_myPictures;
        EnableItem(IDC_SAVE_MY_PICTURES, m_save != 0);
        for (int id : {IDC_SAVE_FOLDER_LABEL, IDC_SAVE_FOLDER, IDC_SAVE_BROWSE, IDC_SAVE_ACCESS})
            EnableItem(id, otherFolder);
        const long type = SelectedType();
        bool setting = type != BMP;
        if (type == JPEG) {
            IJobs& jobs = Editor().Settings().Jobs();
            Check(jobs.read());
            setting = GetLong(jobs, "jpeg_CmpDlg") == 1;
        }
        EnableItem(IDC_SAVE_TYPE_SETTING, setting);
    }

    void OpenTypeSetting() {
        HWND list = Item(IDC_SAVE_TYPE);
        if (!list || !Editor().EditorWindow()) {
            ShowBox(Window(), "no memory", "", MB_OK);
            return;
        }
        // Without a chosen type there is no type's dialog to open.
        if (::SendMessageA(list, CB_GETCURSEL, 0, 0) == CB_ERR) return;
        RunFileTypeDialog(Editor(), SelectedType());
    }

    void Browse() {
        UpdateData(true);
        CFolderBrowser browser(Window(), nullptr, m_saveLocation);
        if (!browser.Run()) return;
        m_saveLocation = browser.Path();
        UpdateData(false);
    }

    void EditAccess() {
        IJob& job = Editor().Job();
        std::string user = GetString(job, "username");
        std::string password = GetString(job, "password");
        if (!RunAccessSettingDialog(Window(), user, password)) return;
        PutString(job, "username", user);
        PutString(job, "password", password);
    }

    static bool IsNtPlatform() {
        OSVERSIONINFOA version{};
        version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        if (!::GetVersionExA(&version)) return false;
#pragma GCC diagnostic pop
        return version.dwPlatformId == VER_PLATFORM_WIN32_NT;
    }

    std::string m_fileName;
    std::string m_saveLocation;
    int m_save = 1;
    int m_myPictures = 1;
    bool m_loaded = false;
};

}  // namespace

std::unique_ptr<CJobPage> MakeSaveSettingPage(CJobEditorServices& editor, UINT templateId) {
    return std::make_unique<CSaveSettingPage>(editor, templateId);
}

}  // namespace enrollui
