// The printer page, in an editor run from the library's code with a print dialog of the test's.

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <memory>

#include "Dialogs.h"
#include "GuiRig.h"
#include "PdfDialogs.h"
#include "PrintDialog.h"
#include "testsupport/Picture.h"
#include "testsupport/Watcher.h"

using namespace guitest;

namespace {

std::vector<std::uint8_t> NamesOf(const char* device) {
    const std::string driver = "winspool", output = "LPT1:";
    std::vector<std::uint8_t> bytes(sizeof(DEVNAMES));
    DEVNAMES names{};
    const auto append = [&](const std::string& text) {
        const auto at = static_cast<WORD>(bytes.size());
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return at;
    };
    names.wDriverOffset = append(driver);
    names.wDeviceOffset = append(device);
    names.wOutputOffset = append(output);
    std::memcpy(bytes.data(), &names, sizeof(names));
    return bytes;
}

std::vector<std::uint8_t> ModeOf() {
    DEVMODEA mode{};
    mode.dmSize = sizeof(mode);
    std::vector<std::uint8_t> bytes(sizeof(mode));
    std::memcpy(bytes.data(), &mode, sizeof(mode));
    return bytes;
}

void PutBytes(IJob* job, const wchar_t* name, const std::vector<std::uint8_t>& bytes) {
    Variant value;
    value.Raw().vt = VT_ARRAY | VT_I1;
    value.Raw().parray = ::SafeArrayCreateVector(VT_I1, 0, static_cast<ULONG>(bytes.size()));
    void* data = nullptr;
    ::SafeArrayAccessData(value.Raw().parray, &data);
    std::memcpy(data, bytes.data(), bytes.size());
    ::SafeArrayUnaccessData(value.Raw().parray);
    Bstr key(name);
    ASSERT_EQ(job->put_data(key, *value), S_OK);
}

}  // namespace

TEST(PrinterPage, TakesTheDefaultPrinterThenTheChosenOneAndStoresThePrintDialogsState) {
    GuiRig rig;
    rig.PutJob(2, SCAN_TO_PR, L"Print");
    {
        // A stored name block whose device offset points past its end counts as no printer.
        ComPtr<IJob> job = rig.Job(2);
        std::vector<std::uint8_t> bad = NamesOf("Broken");
        reinterpret_cast<DEVNAMES*>(bad.data())->wDeviceOffset = 4000;
        PutBytes(job.Get(), L"devname", bad);
        PutBytes(job.Get(), L"devmode", ModeOf());
        ASSERT_EQ(job->write(), S_OK);
    }
    int queries = 0;
    enrollui::SetPrintDialogFn([&](HWND, bool defaultsOnly, enrollui::PrintState& state) {
        ++queries;
        state.devnames = NamesOf(defaultsOnly ? "Default Printer" : "Second Printer");
        state.devmode = ModeOf();
        state.flags = 0x0014000C | PD_RETURNDC | PD_ENABLEPRINTHOOK;
        state.copies = 2;
        return true;
    });
    enrollui::CGuiSettings settings;
    settings.SetJobs(rig.jobs.Get());
    std::wstring first, second;
    DialogHand hand(L"New/Editing", [&](HWND editor) {
        first = WindowText(FindControl(editor, 1086));
        // Sent, so that the page has shown all its data again when the click returns.
        HWND button = FindControl(editor, 1039);
        ::SendMessageW(::GetParent(button), WM_COMMAND, MAKEWPARAM(1039, BN_CLICKED),
                       reinterpret_cast<LPARAM>(button));
        second = WindowText(FindControl(editor, 1086));
        ::SendMessageW(FindControl(editor, 1119), BM_SETCHECK, BST_UNCHECKED, 0);
        ::SendMessageW(FindControl(editor, 1120), BM_SETCHECK, BST_CHECKED, 0);
        testsupport::SavePicture(editor, L"editor-print");
        Click(editor, 1);
    });
    testsupport::ExpectBox(L"Scanner Setting is not registered. Are You Sure?", IDYES);
    try {
        enrollui::RunJobEditor(settings, 2, enrollui::EditorForm::Full);
    } catch (...) {
        ADD_FAILURE() << "the editor raised";
    }
    EXPECT_EQ(first, L"Default Printer");
    EXPECT_EQ(second, L"Second Printer");
    EXPECT_EQ(rig.Text(2, L"printername"), L"Second Printer");
    EXPECT_EQ(rig.Number(2, L"printsize"), PAPERSIZE);
    EXPECT_EQ(rig.Number(2, L"nCopies"), 2);
    EXPECT_EQ(rig.Number(2, L"Flags") & 0x3F400, 0);

    // Opened again, the page shows the stored printer and format, and asks the system nothing.
    queries = 0;
    std::wstring again;
    bool fitToPaper = false;
    DialogHand reopened(L"New/Editing", [&](HWND editor) {
        again = WindowText(FindControl(editor, 1086));
        fitToPaper = ::SendMessageW(FindControl(editor, 1120), BM_GETCHECK, 0, 0) == BST_CHECKED;
        Click(editor, 2);
    });
    try {
        enrollui::RunJobEditor(settings, 2, enrollui::EditorForm::Full);
    } catch (...) {
        ADD_FAILURE() << "the editor raised";
    }
    enrollui::SetPrintDialogFn(nullptr);
    EXPECT_EQ(again, L"Second Printer");
    EXPECT_TRUE(fitToPaper);
    EXPECT_EQ(queries, 0);
}

TEST(PdfTabDialog, RefusesUnconfirmedOrSharedPasswordsAndStoresTheSecurityValues) {
    GuiRig rig;
    Bstr single(L"Single_PDF");
    ASSERT_EQ(rig.jobs->put_data(single, *Variant::I4(1)), S_OK);
    ASSERT_EQ(rig.jobs->write(), S_OK);
    rig.PutJob(3, SCAN_TO_PC, L"Secure");
    enrollui::CGuiSettings settings;  // its PDF dialog flag is still 0: the tabbed dialog opens
    settings.SetJobs(rig.jobs.Get());
    const std::wstring different = L"Document open password is not correct.";
    const std::wstring same = L"You can't set the same password.Change the user or owner password.";
    testsupport::ExpectBox(different);
    testsupport::ExpectBox(same);
    testsupport::ExpectBox(L"Scanner Setting is not registered. Are You Sure?", IDYES);
    const auto tick = [](HWND root, int id) {
        ::SendMessageW(FindControl(root, id), BM_SETCHECK, BST_CHECKED, 0);
        Click(root, id);
    };
    bool stayedOpen = false, closed = false, backOnSecurity = false, onConfirmation = false;
    DialogHand editorHand(L"New/Editing", [&](HWND editor) {
        auto pdf = std::make_unique<DialogHand>(L"PDF setting", [&](HWND dialog) {
            testsupport::SavePicture(dialog, L"pdf-basic");
            HWND tabs = FindControl(dialog, 214);
            const auto showTab = [&](int index) {
                ::SendMessageW(tabs, TCM_SETCURSEL, index, 0);
                NMHDR change{tabs, 214, static_cast<UINT>(TCN_SELCHANGE)};
                ::SendMessageW(dialog, WM_NOTIFY, 214, reinterpret_cast<LPARAM>(&change));
            };
            showTab(1);
            tick(dialog, 224);
            SetText(dialog, 218, L"abc");
            SetText(dialog, 219, L"abd");
            showTab(0);  // refused from the Basic tab: the Security page comes back
            Click(dialog, IDOK);
            testsupport::WaitForBoxes(1, 5000);
            WaitFor([&] { return ::IsWindowEnabled(dialog) != FALSE; });  // the box has gone
            backOnSecurity = ::SendMessageW(tabs, TCM_GETCURSEL, 0, 0) == 1;
            HWND confirmation = FindControl(dialog, 219);
            onConfirmation =
                confirmation && WaitFor([&] { return FocusOf(dialog) == confirmation; });
            SetText(dialog, 219, L"abc");
            tick(dialog, 1074);
            SetText(dialog, 222, L"abc");
            SetText(dialog, 223, L"abc");
            Click(dialog, IDOK);
            testsupport::WaitForBoxes(2, 5000);
            WaitFor([&] { return ::IsWindowEnabled(dialog) != FALSE; });
            stayedOpen = ::IsWindow(dialog);
            SetText(dialog, 222, L"own");
            SetText(dialog, 223, L"own");
            ::SendMessageW(FindControl(dialog, 1076), BM_SETCHECK, BST_CHECKED, 0);
            SelectCombo(dialog, 228, 1);
            testsupport::SavePicture(dialog, L"pdf-security");
            Click(dialog, IDOK);
            closed = WaitFor([&] { return !::IsWindow(dialog); });
        });
        Click(editor, 1067);
        pdf.reset();
        Click(editor, 1);
    });
    try {
        enrollui::RunJobEditor(settings, 3, enrollui::EditorForm::Full);
    } catch (...) {
        ADD_FAILURE() << "the editor raised";
    }
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(backOnSecurity);
    EXPECT_TRUE(onConfirmation);
    const auto boxes = testsupport::BoxesSeen();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, different);
    EXPECT_EQ(boxes[1].text, same);
    EXPECT_EQ(rig.Text(3, L"pdf_UserPassword"), L"abc");
    EXPECT_EQ(rig.Text(3, L"pdf_OwnerPassword"), L"own");
    EXPECT_EQ(rig.Number(3, L"pdf_Flag"), 1);
    EXPECT_EQ(rig.Number(3, L"pdf_CryptLevel"), 128);
}

namespace {

/// Makes the Security page's level list refuse its entries: a hook on the dialogs' thread
/// subclasses that list as it is created.
WNDPROC g_levelListProc = nullptr;

LRESULT CALLBACK RefusingList(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == CB_ADDSTRING) return CB_ERR;
    return ::CallWindowProcW(g_levelListProc, window, message, w, l);
}

LRESULT CALLBACK OnCreate(int code, WPARAM w, LPARAM l) {
    HWND window = reinterpret_cast<HWND>(w);
    if (code == HCBT_ACTIVATE && ::GetDlgItem(window, 214)) {
        // Should the tabbed dialog run after all, it is cancelled rather than left waiting.
        ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    }
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTW& create = *reinterpret_cast<CBT_CREATEWNDW*>(l)->lpcs;
        if ((create.style & WS_CHILD) && reinterpret_cast<INT_PTR>(create.hMenu) == 228) {
            g_levelListProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
                window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RefusingList)));
        }
    }
    return ::CallNextHookEx(nullptr, code, w, l);
}

}  // namespace

TEST(PdfTabDialog, ALevelListThatCannotBeFilledEndsTheDialogWithItsText) {
    GuiRig rig;
    rig.PutJob(3, SCAN_TO_PC, L"Secure");
    EditorOf editor(rig, 3);
    testsupport::ExpectBox(L"failed to make combo box");
    HHOOK hook = ::SetWindowsHookExW(WH_CBT, &OnCreate, nullptr, ::GetCurrentThreadId());
    ASSERT_TRUE(hook);
    const INT_PTR result = enrollui::RunPdfTabDialog(editor);
    ::UnhookWindowsHookEx(hook);
    EXPECT_EQ(result, 3);
    const auto boxes = testsupport::BoxesSeen();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"failed to make combo box");
    EXPECT_EQ(boxes[0].caption, L"Error");
}

TEST(PdfMultiDialog, AStoredCompressionOutsideItsChoicesSelectsNoneAndIsWrittenAsNone) {
    GuiRig rig;  // initialised: the PDF dialog flag is 1
    Bstr single(L"Single_PDF");
    ASSERT_EQ(rig.jobs->put_data(single, *Variant::I4(1)), S_OK);
    ASSERT_EQ(rig.jobs->write(), S_OK);
    rig.PutJob(3, SCAN_TO_PC, L"Multi");
    EditorOf editor(rig, 3);
    editor.Settings().modelFlags.SetPdfDialog(1);
    Bstr rate(L"pdf_CompRate"), language(L"pdf_OCRLangID");
    ASSERT_EQ(editor.Job().put_data(rate, *Variant::I4(5)), S_OK);
    ASSERT_EQ(editor.Job().put_data(language, *Variant::I4(12)), S_OK);
    bool anyCompression = true;
    LRESULT selected = 0;
    DialogHand hand(L"PDF setting", [&](HWND dialog) {
        anyCompression = false;
        for (int id : {1069, 1071, 1074})
            anyCompression |= ::SendMessageW(FindControl(dialog, id), BM_GETCHECK, 0, 0) != 0;
        selected = ::SendMessageW(FindControl(dialog, 1028), CB_GETCURSEL, 0, 0);
        testsupport::SavePicture(dialog, L"pdf-multi");
        Click(dialog, IDOK);
    });
    enrollui::RunPdfDialog(editor);
    EXPECT_FALSE(anyCompression);
    EXPECT_EQ(selected, CB_ERR);
    const auto stored = [&](Bstr& name) {
        Variant value;
        EXPECT_EQ(editor.Job().get_data(name, &value), S_OK);
        ::VariantChangeType(&value.Raw(), &value.Raw(), 0, VT_I4);
        return value.Raw().lVal;
    };
    EXPECT_EQ(stored(rate), -1);
    EXPECT_EQ(stored(language), -1);
}
