// The callbacks that the dialog engine finds by name among the module's exports: for each
// template its start, exit and exitcancel, and the sheet-wide open, close and cancel. They keep the
// open-dialog table, finish the look of the dialog and tie it to the scan panel and the
// settings-conflict check. Each is exported only in its decorated form "_NAME_event@8".

#include <cstring>
#include <string>

#include "DialogFinish.h"
#include "model/DriverLog.h"
#include "model/SDKDriverC.h"
#include "sdk/Errors.h"

namespace model {
namespace {

using sdk::SDKDriverBaseC;

constexpr int kDefaultButtonId = 6;
constexpr int kHiddenControl = 1070;

/// Runs a callback's body for a model driver; an integer error becomes its answer, shown.
template <typename Body>
std::int32_t Shell(SDKDriverBaseC* base, Body body) {
    SDKDriverC* driver = ModelOf(base);
    if (!driver) return 0;
    try {
        return body(*driver);
    } catch (int code) {
        sdk::SDKShowError(driver, code);
        return code;
    } catch (const std::bad_alloc&) {
        sdk::SDKShowError(driver, sdk::PIX_ERR_NOMEM);
        return sdk::PIX_ERR_NOMEM;
    }
}

void StandardStart(SDKDriverC& driver, const char* name, HWND window, std::int32_t kind) {
    WriteDriverLog(name);
    driver.OnDialogStart(window, kind);
    FixSliderTicks(driver, window);
}

void StandardExit(SDKDriverC& driver, const char* name, HWND window, std::int32_t kind) {
    WriteDriverLog(name);
    driver.OnDialogExit(window, kind);
}

/// What the first steps of every sheet page's start do to the sheet.
void FinishSheet(SDKDriverC& driver, HWND page) {
    HWND sheet = ::GetParent(page);
    SizeSheetToPage(page);
    SetupSheetButtons(driver, sheet);
    PlaceDefaultButton(sheet);
}

void PageStart(SDKDriverC& driver, const char* name, HWND page, std::int32_t kind) {
    StandardStart(driver, name, page, kind);
    HWND sheet = ::GetParent(page);
    FinishSheet(driver, page);
    SubclassDefaultButton(::GetDlgItem(sheet, kDefaultButtonId));
    SubclassSheetTabs(sheet, driver);
    HideAreaButton(driver, page);
    FixSliderTicks(driver, page);
}

/// The OK button of a sheet under the TWAIN data source says what it will do.
void OkCaptionRule(SDKDriverC& driver, HWND page) {
    if (driver.IsTwainHost()) SetScanOrOkCaption(driver, ::GetParent(page));
}

void BasicPageStart(SDKDriverC& driver, const char* name, HWND page, std::int32_t kind) {
    WriteDriverLog(name);
    PageStart(driver, name, page, kind);
}

void TwainPageStart(SDKDriverC& driver, const char* name, HWND page, std::int32_t kind) {
    BasicPageStart(driver, name, page, kind);
    driver.CreateScanPanel(0);
    OkCaptionRule(driver, page);
}

std::int32_t CheckedExit(SDKDriverC& driver, const char* name, std::int32_t kind) {
    if (driver.CheckSettingsConflict()) return sdk::PIX_ERR_CANCEL;
    StandardExit(driver, name, nullptr, kind);
    return 0;
}

void OthersPageStart(SDKDriverC& driver, const char* name, HWND page) {
    constexpr std::int32_t kOthers = 33;
    StandardStart(driver, name, page, kOthers);
    FinishSheet(driver, page);
    if (HWND hidden = ::GetDlgItem(page, kHiddenControl)) {
        ::ShowWindow(hidden, SW_HIDE);
        ::MoveWindow(hidden, 0, 0, 0, 0, FALSE);
    }
}

/// The page size chosen when the configuration dialog opened, for its cancel.
char g_szDefaultPageSize[260] = {};

}  // namespace
}  // namespace model

using model::SDKDriverC;
using sdk::SDKDriverBaseC;

/// One callback export: the body runs on the model driver inside the boundary's catch, and the
/// export answers 0 (or the error that the boundary caught).
#define QX_CALLBACK(NAME, BODY)                                         \
    extern "C" std::int32_t __stdcall NAME(SDKDriverBaseC* d, HWND w) { \
        (void)w;                                                        \
        return model::Shell(d, [&](SDKDriverC& m) {                     \
            BODY;                                                       \
            return 0;                                                   \
        });                                                             \
    }

/// A start of its own, the standard exit and exitcancel, each followed by a step of its own.
#define QX_DIALOG(NAME, KIND, START, AFTER_EXIT, AFTER_CANCEL)                           \
    QX_CALLBACK(NAME##_start, START)                                                     \
    QX_CALLBACK(NAME##_exit, model::StandardExit(m, #NAME "_exit", w, KIND); AFTER_EXIT) \
    QX_CALLBACK(NAME##_exitcancel, model::StandardExit(m, #NAME "_exitcancel", w, KIND); \
                AFTER_CANCEL)

/// The three exports of a template whose start, exit and exitcancel are the standard ones.
#define QX_STANDARD_DIALOG(NAME, KIND) \
    QX_DIALOG(NAME, KIND, model::StandardStart(m, #NAME "_start", w, KIND), QX_NO_STEP, QX_NO_STEP)

/// A basic page whose OK the settings-conflict check may refuse.
#define QX_CHECKED_PAGE(NAME, KIND, START)                                                 \
    QX_CALLBACK(NAME##_start, START(m, #NAME "_start", w, KIND))                           \
    extern "C" std::int32_t __stdcall NAME##_exit(SDKDriverBaseC* d, HWND) {               \
        return model::Shell(                                                               \
            d, [&](SDKDriverC& m) { return model::CheckedExit(m, #NAME "_exit", KIND); }); \
    }                                                                                      \
    QX_CALLBACK(NAME##_exitcancel, model::StandardExit(m, #NAME "_exitcancel", w, KIND))

#define QX_NO_STEP (void)0

QX_STANDARD_DIALOG(AREADIALOG, 2)
QX_STANDARD_DIALOG(FILTERDIALOG, 20)
QX_STANDARD_DIALOG(FILTERDIALOGEX, 22)
QX_STANDARD_DIALOG(OCRDIALOG, 23)
QX_STANDARD_DIALOG(EXTENDEDMOREDIALOG, 6)
QX_STANDARD_DIALOG(MOREDIALOGEX, 8)
QX_STANDARD_DIALOG(TAB_SCANAREA_SETTING, 2)

QX_DIALOG(
    EXTENDEDAREADIALOG, 5,
    {
        model::StandardStart(m, "EXTENDEDAREADIALOG_start", w, 5);
        m.SyncBrightnessSettings();
        if (m.GetDialogFlag() && w) {
            for (HWND c = ::GetWindow(w, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
                char name[32] = {};
                ::GetClassNameA(c, name, sizeof name);
                if (std::strcmp(name, "SDKPreviewButton") != 0) continue;
                ::ShowWindow(c, SW_HIDE);
                ::EnableWindow(c, FALSE);
            }
        }
    },
    QX_NO_STEP, QX_NO_STEP)

QX_DIALOG(
    SETDIALOG, 10,
    {
        model::StandardStart(m, "SETDIALOG_start", w, 10);
        m.m_Dialog.m_hDialogWnd = w;
        model::HideAreaButton(m, w);
    },
    m.SyncBrightnessSettings(), QX_NO_STEP)

QX_DIALOG(
    MOREDIALOG, 7,
    {
        model::StandardStart(m, "MOREDIALOG_start", w, 7);
        m.m_Dialog.m_hDialogWnd = w;
    },
    m.SyncBrightnessSettings(), QX_NO_STEP)

QX_DIALOG(
    EXTENDEDDIALOG, 4,
    {
        model::StandardStart(m, "EXTENDEDDIALOG_start", w, 4);
        m.m_Dialog.m_hDialogWnd = w;
        m.CreateScanPanel(0);
        model::SetScanOrOkCaption(m, w);
    },
    m.SyncBrightnessSettings(), QX_NO_STEP)

QX_DIALOG(
    ORIENTATIONDIALOG, 16,
    {
        model::StandardStart(m, "ORIENTATIONDIALOG_start", w, 16);
        model::SizeImageStatics(w);
    },
    QX_NO_STEP, QX_NO_STEP)

QX_DIALOG(
    TAB_BRIGHTNESS_SETTING, 31,
    {
        model::StandardStart(m, "TAB_BRIGHTNESS_SETTING_start", w, 31);
        model::FinishSheet(m, w);
        m.CreateScanPanel(0);
        model::OkCaptionRule(m, w);
    },
    m.SyncBrightnessSettings(), QX_NO_STEP)

QX_DIALOG(
    TAB_IMAGEPROCESSING_SETTING, 32,
    {
        model::StandardStart(m, "TAB_IMAGEPROCESSING_SETTING_start", w, 32);
        model::FinishSheet(m, w);
    },
    QX_NO_STEP, QX_NO_STEP)

QX_DIALOG(TAB_OTHERS_SETTING, 33, model::OthersPageStart(m, "TAB_OTHERS_SETTING_start", w),
          QX_NO_STEP, QX_NO_STEP)
QX_DIALOG(TAB_TWAIN_OTHERS_SETTING, 33,
          model::OthersPageStart(m, "TAB_TWAIN_OTHERS_SETTING_start", w), QX_NO_STEP, QX_NO_STEP)
QX_DIALOG(TAB_OPENDIRECT_BASIC_SETTING, 34,
          model::PageStart(m, "TAB_OPENDIRECT_BASIC_SETTING_start", w, 34), QX_NO_STEP, QX_NO_STEP)
QX_DIALOG(TAB_OPENDIRECT_BASIC_SETTING_Hexo, 34,
          model::PageStart(m, "TAB_OPENDIRECT_BASIC_SETTING_Hexo_start", w, 34), QX_NO_STEP,
          QX_NO_STEP)

QX_CHECKED_PAGE(TAB_BASIC_SETTING, 30, model::BasicPageStart)
QX_CHECKED_PAGE(TAB_TWAIN_BASIC_SETTING, 35, model::TwainPageStart)
QX_CHECKED_PAGE(TAB_TWAIN_IMAGEPROCESSING_SETTING, 36, model::TwainPageStart)

QX_DIALOG(
    CONFIGUREDIALOG, 3,
    {
        model::StandardStart(m, "CONFIGUREDIALOG_start", w, 3);
        if (sdk::SDKTagBaseC* size = m.FindTagByName("DefaultPageSize");
            size && size->HasValues()) {
            const std::string text = size->GetAscii();
            std::strncpy(model::g_szDefaultPageSize, text.c_str(),
                         sizeof model::g_szDefaultPageSize - 1);
        }
    },
    QX_NO_STEP,
    {
        if (sdk::SDKTagBaseC* size = m.FindTagByName("DefaultPageSize"))
            size->SetAscii(model::g_szDefaultPageSize);
    })

QX_CALLBACK(TAB_BLEEDTHROUGH_SETTING_start, model::FixDialogControls(w);
            model::FixSliderTicks(m, w))
QX_CALLBACK(TAB_BLACKRATIO_SETTING_start,
            model::StandardStart(m, "TAB_BLACKRATIO_SETTING_start", w, 0))
QX_CALLBACK(TAB_AUTOCOLOR_SETTING_start, model::AttachPictograms(m, w); model::FixSliderTicks(m, w))
QX_CALLBACK(TAB_SCANWAIT_SETTING_start, model::FixSliderTicks(m, w))

extern "C" std::int32_t __stdcall ABOUTDIALOG_start(SDKDriverBaseC* d, HWND w);

extern "C" std::int32_t __stdcall OnSDKDialogOpen(SDKDriverBaseC*, HWND) { return 0; }

// The dialog mode ends with the dialog, however it closes.
QX_CALLBACK(OnSDKDialogClose, m.pM->m_lDialogMode = 0)
QX_CALLBACK(OnSDKDialogCancel, m.pM->m_lDialogMode = 0)
QX_CALLBACK(SDKRescanFunc,
            if (sdk::SDKTagBaseC* rescan = m.FindTagByName("Rescan")) rescan->SetLong(0, 1))
