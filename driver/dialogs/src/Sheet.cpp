// Building and running a property sheet.

#include "dialogs/Sheet.h"

#include <commctrl.h>
#include <prsht.h>

#include <memory>
#include <vector>

#include "common/Interaction.h"
#include "dialogs/CustCtrl.h"
#include "dialogs/SheetState.h"
#include "dialogs/Template.h"
#include "dialogs/Text.h"
#include "sdk/Errors.h"

namespace sdk {
namespace {

constexpr std::uint32_t kFlagCancelIsError = 0x4;
constexpr std::uint32_t kFlagKeepValues = 0x20;
constexpr std::uint32_t kFlagSecondPage = 0x400;
constexpr std::uint32_t kFlagHelp = 0x2000;
constexpr std::uint32_t kFlagApply = 0x4000;
constexpr std::size_t kScannerIdText = 128;
constexpr std::size_t kScannerIdCaption = 64;

using PropertySheetFn = INT_PTR(WINAPI*)(const PROPSHEETHEADERA*);

/// comctl32.dll, held while a sheet is built and, for a modal sheet, while it runs. A modeless
/// sheet outlives the holder; the shell library that the driver imports keeps comctl32.dll loaded.
class CommonControls {
public:
    CommonControls() : m_library(::LoadLibraryA("comctl32.dll")) {}
    ~CommonControls() {
        if (m_library) ::FreeLibrary(m_library);
    }
    CommonControls(const CommonControls&) = delete;
    CommonControls& operator=(const CommonControls&) = delete;
    PropertySheetFn PropertySheet() const {
        return m_library ? reinterpret_cast<PropertySheetFn>(reinterpret_cast<void*>(
                               ::GetProcAddress(m_library, "PropertySheetA")))
                         : nullptr;
    }

private:
    HMODULE m_library;
};

std::string TagText(SDKDriverBaseC& driver, std::uint16_t id, std::size_t limit) {
    SDKTagBaseC* tag = driver.FindTagByID(id);
    if (!tag || !tag->HasValues()) return {};
    std::string text = tag->GetAscii();
    if (text.size() >= limit) text.resize(limit - 1);
    return text;
}

std::string BuildCaption(SDKDriverBaseC& driver, const std::string& format) {
    if (format.find('%') == std::string::npos) return format;
    std::string config;
    if (SDKTagBaseC* tag = driver.FindTagByName("Config_1")) {
        config = tag->GetValueString(0, 0);
        if (::lstrcmpiA(config.c_str(), "no devices found") == 0)
            config = TagText(driver, 1290, kScannerIdText) + " <Simulated>";
    }
    return SDKFormatSheetCaption(format, config, TagText(driver, 1290, kScannerIdCaption));
}

/// Tab title and help topic from the template's caption "Title,topic".
void SDKReadPageTitle(SheetPage& page) {
    page.topic = page.name;
    HINSTANCE module = SDKDialogModule();
    HRSRC resource = ::FindResourceA(module, page.name.c_str(), MAKEINTRESOURCEA(kDialogResource));
    HGLOBAL loaded = resource ? ::LoadResource(module, resource) : nullptr;
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (!bytes) return;
    const auto header = ReadTemplateHeader(
        {static_cast<const std::uint8_t*>(bytes), ::SizeofResource(module, resource)});
    if (!header || header->hasMenu || header->hasClass || header->caption.empty()) return;
    const std::wstring wide(header->caption.begin(), header->caption.end());
    const int size =
        ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string caption(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, caption.data(), size, nullptr, nullptr);
    caption.resize(std::strlen(caption.c_str()));
    const std::size_t comma = caption.find(',');
    if (comma == std::string::npos) return;
    page.title = caption.substr(0, comma);
    page.topic = caption.substr(comma + 1);
    page.hasTitle = true;
}

/// The pages of the list "A|B|C"; a name without a template is told in a box and left out.
std::vector<SheetPage> BuildPages(SDKDriverBaseC& driver, const std::string& list) {
    std::vector<SheetPage> pages;
    std::size_t from = 0;
    while (from < list.size()) {
        std::size_t bar = list.find('|', from);
        if (bar == std::string::npos) bar = list.size();
        const std::string name = list.substr(from, bar - from);
        if (name.empty()) break;
        from = bar + 1;
        SheetPage page;
        page.name = SDKFindTemplate(name, driver.m_iModel);
        if (page.name.empty()) {
            qx::ShowMessageBox(nullptr, L"Dialog resource not found, crash likely to follow.",
                               L"RIRAZ Error", MB_OK);
            continue;
        }
        SDKReadPageTitle(page);
        pages.push_back(std::move(page));
    }
    return pages;
}

void FillPageTable(SheetSession& session) {
    session.table.clear();
    // Pages with help have the sheet's Help button working on them.
    const bool help = session.driver->IsHelpAvailable() && (session.flags & kFlagHelp);
    for (const SheetPage& page : session.pages) {
        PROPSHEETPAGEA_V2 entry = {};
        entry.dwSize = sizeof entry;
        entry.dwFlags = (page.hasTitle ? PSP_USETITLE : 0) | (help ? PSP_HASHELP : 0);
        entry.hInstance = SDKDialogModule();
        entry.pszTemplate = page.name.c_str();
        entry.pszTitle = page.hasTitle ? page.title.c_str() : nullptr;
        entry.pfnDlgProc = SDKPageDlgProc;
        entry.lParam = reinterpret_cast<LPARAM>(session.params.get());
        entry.pszHeaderTitle = page.topic.c_str();
        session.table.push_back(entry);
    }
    session.params->m_nLastPage = static_cast<std::int32_t>(session.table.size()) - 1;
}

void FillHeader(SheetSession& session, HWND owner, std::uint32_t flags) {
    PROPSHEETHEADERA& header = session.header;
    header = {};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK;
    if (!(flags & kFlagApply)) header.dwFlags |= PSH_NOAPPLYNOW;
    header.hwndParent = owner;
    header.hInstance = SDKDialogModule();
    header.pszCaption = session.caption.c_str();
    header.nPages = static_cast<UINT>(session.table.size());
    std::int32_t start = (flags & kFlagSecondPage) ? 1 : SheetEngine().startPage;
    if (start < 0 || start >= static_cast<std::int32_t>(session.table.size())) start = 0;
    header.nStartPage = static_cast<UINT>(start);
    header.ppsp = reinterpret_cast<LPCPROPSHEETPAGEA>(session.table.data());
    header.pfnCallback = SDKSheetCallback;
    if (session.driver->IsHelpAvailable() && (flags & kFlagHelp)) header.dwFlags |= PSH_HASHELP;
}

/// Puts the tag values back after a cancelled sheet.
void RestoreAfterCancel(SDKDriverBaseC& driver, std::uint32_t flags) {
    if (flags & kFlagKeepValues) return;
    driver.TagRestoreValue(0);
    // A "ProfileNameSelect" tag is not told: the model driver has none, and the test driver's is a
    // plain text with nothing to refresh.
}

}  // namespace

std::string SDKFormatSheetCaption(const std::string& format, const std::string& configText,
                                  const std::string& scannerId) {
    for (std::size_t at = format.find('%'); at != std::string::npos;
         at = format.find('%', at + 1)) {
        if (at + 1 >= format.size()) break;
        const char kind = format[at + 1];
        if (kind == '1') return format.substr(0, at) + configText + format.substr(at + 2);
        if (kind == 's' || kind == 'S')
            return format.substr(0, at) + scannerId + format.substr(at + 2);
    }
    return format;
}

std::string SDKFindTemplate(const std::string& name, std::int32_t model) {
    HINSTANCE module = SDKDialogModule();
    const std::string numbered = name + "_" + std::to_string(model);
    if (::FindResourceA(module, numbered.c_str(), MAKEINTRESOURCEA(kDialogResource)))
        return numbered;
    if (::FindResourceA(module, name.c_str(), MAKEINTRESOURCEA(kDialogResource))) return name;
    return {};
}

namespace {

std::unique_ptr<SheetSession> NewSession(SDKDriverBaseC& driver, std::uint32_t flags, bool modeless,
                                         std::int32_t* record) {
    auto session = std::make_unique<SheetSession>();
    session->driver = &driver;
    session->flags = flags;
    session->modeless = modeless;
    if (modeless) {
        auto params = std::make_unique<SDKModelessDlgParamsC>();
        params->m_pRecord = record;
        session->params = std::move(params);
    } else {
        session->params = std::make_unique<SDKDlgParamsC>();
    }
    session->params->m_pDriver = &driver;
    return session;
}

/// Makes the sheet the driver's running dialog and saves the tag values that a cancel puts back;
/// the session's destructor undoes what it records here.
void EnterSheet(SheetSession& session) {
    SDKDriverBaseC& driver = *session.driver;
    if (qx::KeyState(VK_SHIFT) < 0 && qx::KeyState(VK_CONTROL) < 0)
        driver.m_Dialog.m_bShowTagInfo = true;
    session.savedDialog = driver.m_Dialog.m_hDialogWnd;
    session.savedFlags = driver.m_Dialog.m_dwDialogFlags;
    session.savedDriver = SDKCurrentDialogDriver();
    SDKSetCurrentDialogDriver(&driver);
    driver.m_Dialog.m_dwDialogFlags = session.flags;
    driver.AcquireDialogClasses();
    session.holdsClasses = true;
    if (!(session.flags & kFlagKeepValues)) {
        driver.TagSaveValue(0);
        session.valuesSaved = true;
        if (session.modeless)
            static_cast<SDKModelessDlgParamsC&>(*session.params).m_nValueSaves = 1;
    }
}

std::int32_t OpenModeless(std::unique_ptr<SheetSession> session, PropertySheetFn propertySheet,
                          std::int32_t* record) {
    SheetEngineState& engine = SheetEngine();
    SDKDriverBaseC& driver = *session->driver;
    session->header.dwFlags |= PSH_MODELESS;
    engine.session = session.get();
    const INT_PTR window = propertySheet(&session->header);
    if (window <= 0) {
        driver.m_Dialog.m_hDialogWnd = session->savedDialog;
        engine.session = nullptr;
        return session->Fail();
    }
    session->sheet = reinterpret_cast<HWND>(window);
    if (record) record[0] = static_cast<std::int32_t>(window);
    // The driver's current settings window is left as the pages made it (the model's page callbacks
    // name the sheet's tab control), so that the driver's end finds and closes the sheet; the
    // sheet's end gives the previous one back (EndModelessSession).
    // The sheet owns the session now; its frame gives it back when the window is gone, and until
    // then the sheet's procedures find it as the modeless one.
    engine.modeless = session.release();
    engine.session = nullptr;
    return 0;
}

/// Runs the sheet to its end: OK keeps the values, anything else puts them back.
std::int32_t RunModal(SheetSession& session, PropertySheetFn propertySheet) {
    SheetEngineState& engine = SheetEngine();
    SDKDriverBaseC& driver = *session.driver;
    engine.session = &session;
    const INT_PTR result = propertySheet(&session.header);
    engine.session = nullptr;
    driver.m_Dialog.m_hDialogWnd = session.savedDialog;
    std::int32_t answer = 0;
    if (result > 0) {
        if (!(session.flags & kFlagKeepValues)) driver.TagFlushValue(0);
        session.valuesSaved = false;
    } else {
        RestoreAfterCancel(driver, session.flags);
        session.valuesSaved = false;
        answer = (session.flags & kFlagCancelIsError) ? PIX_ERR_CANCEL : 0;
        driver.UpdateControls(1);
    }
    EndOpenNotification(driver, session.sheet);
    return answer;
}

}  // namespace

std::int32_t SDKRunPropertySheet(SDKDriverBaseC& driver, HWND owner, const char* caption,
                                 const char* pages, std::uint32_t flags, bool modeless,
                                 std::int32_t* record) {
    std::unique_ptr<SheetSession> session = NewSession(driver, flags, modeless, record);
    SheetEngineState& engine = SheetEngine();
    engine.record = session->params.get();
    engine.metricsTaken = false;
    engine.layout.StartLog(driver);
    EnterSheet(*session);

    session->pages = BuildPages(driver, pages ? pages : "");
    session->caption = BuildCaption(driver, caption ? caption : "");
    FillPageTable(*session);
    if (session->table.empty()) return session->Fail();
    FillHeader(*session, owner, flags);

    CommonControls library;
    PropertySheetFn propertySheet = library.PropertySheet();
    if (!propertySheet) return session->Fail();
    engine.helpAvailable = driver.IsHelpAvailable();
    engine.helpFlags = driver.m_Help.m_lFlags;
    if (modeless) return OpenModeless(std::move(session), propertySheet, record);
    return RunModal(*session, propertySheet);
}

// ---- the session ----

std::int32_t SheetSession::Fail() {
    if (valuesSaved) {
        driver->TagRestoreValue(0);
        valuesSaved = false;
    }
    return PIX_ERR_CANCEL;
}

SheetSession::~SheetSession() {
    if (valuesSaved) driver->TagRestoreValue(0);
    if (holdsClasses) driver->ReleaseDialogClasses();
    driver->m_Dialog.m_dwDialogFlags = savedFlags;
    SDKSetCurrentDialogDriver(savedDriver);
    SheetEngineState& engine = SheetEngine();
    if (engine.record == params.get()) engine.record = nullptr;
    engine.defaultButton = engine.copyButton = nullptr;
}

SheetEngineState& SheetEngine() {
    static SheetEngineState state;
    return state;
}

void EndOpenNotification(SDKDriverBaseC& driver, HWND sheet) {
    // A sheet that the system ended without a Cancel command still owes its close.
    SheetEngineState& engine = SheetEngine();
    if (!engine.openNotified) return;
    SDKCallDialogHandler("OnSDKDialog", "Cancel", &driver, sheet, false);
    engine.openNotified = false;
}

}  // namespace sdk
