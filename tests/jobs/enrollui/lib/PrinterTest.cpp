// The printer page, in an editor run from the library's code with a print dialog of the test's.

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <map>
#include <memory>

#include "Dialogs.h"
#include "GuiRig.h"
#include "PdfDialogs.h"
#include "PrintDialog.h"
#include "testsupport/Picture.h"
#include "testsupport/Watcher.h"

using namespace guitest;

namespace {

// Drives the job editor's printer page and the PDF setting dialogs through their windows and
// compares what the job then holds with what was entered. A test puts values into a job, makes a
// DialogHand for a window title and then makes the call that opens the dialog; the hand's callback
// works the controls by id and copies what it sees into locals, which are checked after that call
// returns. Hands, expected message boxes and the print dialog callback therefore have to be in
// place before the dialog opens. That callback refers to locals of the test, so the printer tests
// clear it before those locals go out of scope.
std::vector<std::uint8_t> NamesOf(const char* device) {
    const std::string driver = "winspool", output = "LPT1:";
    // Space for the header comes first, because DEVNAMES offsets count from the start of the block
    // and the strings lie behind it.
    std::vector<std::uint8_t> bytes(sizeof(DEVNAMES));
    DEVNAMES names{};
    const auto append = [&](const std::string& text) {
        // The offset is the size before the text is added. With the 8-byte header, "winspool"
        // starts at 8, the device name at 17 (8 + 8 characters + the terminator), and for "Default
        // Printer" the output name at 33.
        const auto at = static_cast<WORD>(bytes.size());
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return at;
    };
    names.wDriverOffset = append(driver);
    names.wDeviceOffset = append(device);
    names.wOutputOffset = append(output);
    // The header is copied in last, once its three offsets are known; wDefault stays 0.
    std::memcpy(bytes.data(), &names, sizeof(names));
    return bytes;
}

// A zeroed mode with just its size set. dmDriverExtra is 0, so no private driver data is announced
// and the block ends with the structure.
std::vector<std::uint8_t> ModeOf() {
    DEVMODEA mode{};
    mode.dmSize = sizeof(mode);
    std::vector<std::uint8_t> bytes(sizeof(mode));
    std::memcpy(bytes.data(), &mode, sizeof(mode));
    return bytes;
}

// Stores the bytes as a one-dimensional array of VT_I1, the form in which the tests hand over
// devname and devmode. The value reaches the registry side only with the caller's later write(). A
// failed ASSERT_EQ here leaves this helper alone; the calling test goes on.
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
        // The whole block for "Broken" is 30 bytes (8 + 9 + 7 + 6), so an offset of 4000 lies far
        // outside it, while the other offsets stay valid.
        reinterpret_cast<DEVNAMES*>(bad.data())->wDeviceOffset = 4000;
        PutBytes(job.Get(), L"devname", bad);
        PutBytes(job.Get(), L"devmode", ModeOf());
        ASSERT_EQ(job->write(), S_OK);
    }
    int queries = 0;
    enrollui::SetPrintDialogFn([&](HWND, bool defaultsOnly, enrollui::PrintState& state) {
        ++queries;
        // The two names tell the two kinds of call apart: a request for defaults gets "Default
        // Printer", the dialog opened by the button gets "Second Printer". Whichever name the page
        // shows reveals which call it came from.
        state.devnames = NamesOf(defaultsOnly ? "Default Printer" : "Second Printer");
        state.devmode = ModeOf();
        // PD_ENABLEPRINTHOOK is set on purpose: it is one of the bits that must be missing from
        // the stored Flags below.
        state.flags = 0x0014000C | PD_RETURNDC | PD_ENABLEPRINTHOOK;
        state.copies = 2;
        return true;
    });
    enrollui::CGuiSettings settings;
    settings.SetJobs(rig.jobs.Get());
    std::wstring first, second;
    DialogHand hand(L"New/Editing", [&](HWND editor) {
        // Read before the button is pressed, so this is the name the page found by itself when it
        // opened.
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
    // The editor's OK raises this question because the job has no scanner settings; IDYES lets the
    // save go on.
    testsupport::ExpectBox(L"Scanner Setting is not registered. Are You Sure?", IDYES);
    // An exception is turned into a test failure here, so the code below still runs and the print
    // dialog callback is still cleared.
    try {
        enrollui::RunJobEditor(settings, 2, enrollui::EditorForm::Full);
    } catch (...) {
        ADD_FAILURE() << "the editor raised";
    }
    EXPECT_EQ(first, L"Default Printer");
    EXPECT_EQ(second, L"Second Printer");
    EXPECT_EQ(rig.Text(2, L"printername"), L"Second Printer");
    // The box with id 1120 was the one checked before OK, and PAPERSIZE is the format it stands
    // for.
    EXPECT_EQ(rig.Number(2, L"printsize"), PAPERSIZE);
    EXPECT_EQ(rig.Number(2, L"nCopies"), 2);
    // PD_ENABLEPRINTHOOK is 0x1000 and lies inside the mask 0x3F400, so storing the callback's
    // flags unchanged would give 0x1000 here. PD_RETURNDC is 0x100 and lies outside the mask, so
    // this line says nothing about it.
    EXPECT_EQ(rig.Number(2, L"Flags") & 0x3F400, 0);

    // Opened again, the page shows the stored printer and format, and asks the system nothing.
    queries = 0;
    std::wstring again;
    bool fitToPaper = false;
    DialogHand reopened(L"New/Editing", [&](HWND editor) {
        again = WindowText(FindControl(editor, 1086));
        fitToPaper = ::SendMessageW(FindControl(editor, 1120), BM_GETCHECK, 0, 0) == BST_CHECKED;
        // Leaves by Cancel, so no question about scanner settings is expected for this second run.
        Click(editor, 2);
    });
    try {
        enrollui::RunJobEditor(settings, 2, enrollui::EditorForm::Full);
    } catch (...) {
        ADD_FAILURE() << "the editor raised";
    }
    // The callback holds a reference to queries, so it must not stay registered once this test
    // returns.
    enrollui::SetPrintDialogFn(nullptr);
    EXPECT_EQ(again, L"Second Printer");
    EXPECT_TRUE(fitToPaper);
    EXPECT_EQ(queries, 0);
}

// A cancelled print dialog changes nothing: the stored page numbers and copies go to it cut to 16
// bits, and a stored format outside the two choices checks neither and is written as -1. Without
// a default printer nothing is stored, the name stays empty and the button still opens the dialog.
TEST(PrinterPage, ACancelledDialogOrNoDefaultPrinterStoresNoPrinter) {
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "a stored printer" : "no printer and no default printer");
        GuiRig rig;
        rig.PutJob(2, SCAN_TO_PR, L"Print");
        {
            ComPtr<IJob> job = rig.Job(2);
            Bstr format(L"printsize");
            ASSERT_EQ(job->put_data(format, *Variant::I4(7)), S_OK);
            if (stored) {
                PutBytes(job.Get(), L"devname", NamesOf("Stored Printer"));
                PutBytes(job.Get(), L"devmode", ModeOf());
                // The first two values are 65536 plus a small number: 65537 is 0x10001 and 65538
                // is 0x10002, so their low 16 bits are 1 and 2. Flags includes the bits that an
                // accepted dialog drops, which shows whether a cancel leaves them in place.
                for (const auto& [name, value] : {std::pair{L"nFromPage", 65537L},
                                                  {L"nCopies", 65538L},
                                                  {L"Flags", 0x3F40CL}}) {
                    Bstr key(name);
                    ASSERT_EQ(job->put_data(key, *Variant::I4(value)), S_OK);
                }
            }
            ASSERT_EQ(job->write(), S_OK);
        }
        // Taken from the store before the editor runs, so that the later comparison is with the
        // values as stored, not with the constants above.
        const long fromPage = rig.Number(2, L"nFromPage"), flags = rig.Number(2, L"Flags");
        int queries = 0, shown = 0;
        enrollui::PrintState handed;
        enrollui::SetPrintDialogFn([&](HWND, bool defaultsOnly, enrollui::PrintState& state) {
            // Counts the two kinds of call separately: requests for the default printer go to
            // queries, dialogs opened by the button to shown.
            ++(defaultsOnly ? queries : shown);
            // Keeps a copy of what the page passed to the dialog, because the state itself belongs
            // to the caller.
            if (!defaultsOnly) handed = state;
            return false;  // cancelled, or no default printer
        });
        enrollui::CGuiSettings settings;
        settings.SetJobs(rig.jobs.Get());
        std::wstring name;
        // Starts as true and is cleared inside the callback, so the check below fails if the
        // editor never opened.
        bool anyFormat = true;
        DialogHand hand(L"New/Editing", [&](HWND editor) {
            HWND button = FindControl(editor, 1039);
            ::SendMessageW(::GetParent(button), WM_COMMAND, MAKEWPARAM(1039, BN_CLICKED),
                           reinterpret_cast<LPARAM>(button));
            name = WindowText(FindControl(editor, 1086));
            anyFormat = false;
            for (int id : {1119, 1120})
                anyFormat |= ::SendMessageW(FindControl(editor, id), BM_GETCHECK, 0, 0) != 0;
            Click(editor, 1);
        });
        testsupport::ExpectBox(L"Scanner Setting is not registered. Are You Sure?", IDYES);
        try {
            enrollui::RunJobEditor(settings, 2, enrollui::EditorForm::Full);
        } catch (...) {
            ADD_FAILURE() << "the editor raised";
        }
        enrollui::SetPrintDialogFn(nullptr);

        EXPECT_FALSE(anyFormat);
        EXPECT_EQ(rig.Number(2, L"printsize"), -1);
        EXPECT_EQ(shown, 1) << "the button shows the dialog";
        if (stored) {
            EXPECT_EQ(name, L"Stored Printer");
            EXPECT_EQ(queries, 0) << "a stored printer asks the system nothing";
            // 65537 cut to 16 bits is 1, and 65538 is 2 in the next line.
            EXPECT_EQ(handed.fromPage, 1);
            EXPECT_EQ(handed.copies, 2);
            EXPECT_EQ(enrollui::DeviceName(handed.devnames), "Stored Printer");
            EXPECT_EQ(rig.Number(2, L"nFromPage"), fromPage) << "a cancel changes nothing";
            EXPECT_EQ(rig.Number(2, L"Flags"), flags);
            // The page showed "Stored Printer" from the devname block, yet printername stays empty
            // even after OK: showing a printer does not store its name, whereas the accepted
            // dialog in the test before did.
            EXPECT_EQ(rig.Text(2, L"printername"), L"");
        } else {
            EXPECT_EQ(name, L"");
            EXPECT_TRUE(handed.devnames.empty() && handed.devmode.empty());
            Bstr key(L"devname");
            Variant value;
            EXPECT_EQ(rig.Job(2)->get_data(key, &value), S_OK);
            // A value that was never stored still reads with S_OK; the VT_EMPTY type is what tells
            // it from a stored one.
            EXPECT_EQ(value.Raw().vt, VT_EMPTY) << "nothing stored without a default printer";
        }
    }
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
    // The boxes are listed in the order in which the steps below bring them up: the mismatch, the
    // shared password, then the editor's own question.
    testsupport::ExpectBox(different);
    testsupport::ExpectBox(same);
    testsupport::ExpectBox(L"Scanner Setting is not registered. Are You Sure?", IDYES);
    // BM_SETCHECK changes the box without telling its parent, so the click has to follow for the
    // dialog to react, for instance by enabling the edits that belong to the box.
    const auto tick = [](HWND root, int id) {
        ::SendMessageW(FindControl(root, id), BM_SETCHECK, BST_CHECKED, 0);
        Click(root, id);
    };
    bool stayedOpen = false, closed = false, backOnSecurity = false, onConfirmation = false;
    DialogHand editorHand(L"New/Editing", [&](HWND editor) {
        // Made before control 1067 is clicked, so that it is waiting when the PDF dialog opens. It
        // is held by a pointer so that it can be ended before the editor's OK is pressed.
        auto pdf = std::make_unique<DialogHand>(L"PDF setting", [&](HWND dialog) {
            testsupport::SavePicture(dialog, L"pdf-basic");
            HWND tabs = FindControl(dialog, 214);
            // TCM_SETCURSEL moves the selection but sends no TCN_SELCHANGE, so the notification is
            // sent by hand; without it the tab would change and the page below it would not.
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
            // The argument is the number of boxes seen so far in the test, hence 1 here and 2
            // after the second refusal.
            testsupport::WaitForBoxes(1, 5000);
            WaitFor([&] { return ::IsWindowEnabled(dialog) != FALSE; });  // the box has gone
            backOnSecurity = ::SendMessageW(tabs, TCM_GETCURSEL, 0, 0) == 1;
            HWND confirmation = FindControl(dialog, 219);
            onConfirmation =
                confirmation && WaitFor([&] { return FocusOf(dialog) == confirmation; });
            // The confirmation now matches, so the next OK gets past the first check. The
            // permissions password is then given the same "abc", which leads to the second
            // refusal.
            SetText(dialog, 219, L"abc");
            tick(dialog, 1074);
            SetText(dialog, 222, L"abc");
            SetText(dialog, 223, L"abc");
            Click(dialog, IDOK);
            testsupport::WaitForBoxes(2, 5000);
            WaitFor([&] { return ::IsWindowEnabled(dialog) != FALSE; });
            stayedOpen = ::IsWindow(dialog);
            // A different permissions password removes the last reason to refuse, and the
            // following OK closes the dialog.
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
    // Has to be an ASSERT, since the lines below index into the list. The third box is the
    // editor's question about scanner settings.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, different);
    EXPECT_EQ(boxes[1].text, same);
    EXPECT_EQ(rig.Text(3, L"pdf_UserPassword"), L"abc");
    EXPECT_EQ(rig.Text(3, L"pdf_OwnerPassword"), L"own");
    // Box 1076 stands for bit 1 and was ticked; box 1075 stands for bit 2 and was not, so the
    // value is 1.
    EXPECT_EQ(rig.Number(3, L"pdf_Flag"), 1);
    // Entry 1 of the level list was selected, which stands for 128; entry 0 stands for 40.
    EXPECT_EQ(rig.Number(3, L"pdf_CryptLevel"), 128);
}

// What the Security page shows of a job's stored values, and what OK writes back: a permissions
// password brings its permission boxes, a stored level outside the list selects nothing, and a
// document open password that is unticked before OK is stored empty while its edits keep it.
TEST(PdfTabDialog, ShowsTheStoredSecurityValuesAndWritesBackWhatIsTicked) {
    // One run of the dialog: open, owner, flags and level are put into the job beforehand, the
    // stored... fields are what it must hold after OK, and untickOpen says whether the document
    // open box is cleared in between.
    struct Case {
        const wchar_t* open;
        const wchar_t* owner;
        long flags, level;
        bool untickOpen;
        const wchar_t* storedOpen;
        const wchar_t* storedOwner;
        long storedFlags, storedLevel;
    };
    // In the first row there is no permissions password, so flags 3 come back as 0, and level 77
    // is not in the list and comes back as -1. In the second row the passwords differ in case
    // alone, "Ab" and "aB", and OK accepts them as different. In the last row the unticked
    // password is stored empty, flags 1 become 0 for lack of a permissions password, and level 40
    // is kept.
    const Case cases[] = {
        {L"", L"", 3, 77, false, L"", L"", 0, -1},
        {L"Ab", L"aB", 3, 40, false, L"Ab", L"aB", 3, 40},
        {L"", L"own", 2, 128, false, L"", L"own", 2, 128},
        {L"Ab", L"", 1, 40, true, L"", L"", 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "open \"" << c.open << "\" owner \"" << c.owner
                                        << "\" flags " << c.flags << " level " << c.level);
        GuiRig rig;
        rig.PutJob(3, SCAN_TO_PC, L"Secure");
        EditorOf editor(rig, 3);
        Bstr user(L"pdf_UserPassword"), owner(L"pdf_OwnerPassword"), flag(L"pdf_Flag"),
            level(L"pdf_CryptLevel");
        ASSERT_EQ(editor.Job().put_data(user, *Variant::Text(c.open)), S_OK);
        ASSERT_EQ(editor.Job().put_data(owner, *Variant::Text(c.owner)), S_OK);
        ASSERT_EQ(editor.Job().put_data(flag, *Variant::I4(c.flags)), S_OK);
        ASSERT_EQ(editor.Job().put_data(level, *Variant::I4(c.level)), S_OK);

        // The expected state of the page follows from the passwords alone: a non-empty one means
        // its box is ticked and its edits are enabled.
        const bool open = *c.open != 0, permissions = *c.owner != 0;
        std::map<int, bool> checked, enabled;
        std::map<int, std::wstring> texts;
        std::map<int, LRESULT> limits;
        // CB_ERR is -1 and is a valid expectation here, so the start value is -2; a callback that
        // never ran cannot pass for an empty selection.
        LRESULT selected = -2;
        DialogHand hand(L"PDF setting", [&](HWND dialog) {
            HWND tabs = FindControl(dialog, 214);
            ::SendMessageW(tabs, TCM_SETCURSEL, 1, 0);
            NMHDR change{tabs, 214, static_cast<UINT>(TCN_SELCHANGE)};
            ::SendMessageW(dialog, WM_NOTIFY, 214, reinterpret_cast<LPARAM>(&change));
            for (int id : {224, 1074, 1076, 1075})
                checked[id] = ::SendMessageW(FindControl(dialog, id), BM_GETCHECK, 0, 0) != 0;
            for (int id : {216, 217, 218, 219, 220, 221, 222, 223, 1075, 1076})
                enabled[id] = ::IsWindowEnabled(FindControl(dialog, id)) != FALSE;
            for (int id : {218, 219, 222, 223}) {
                texts[id] = WindowText(FindControl(dialog, id));
                limits[id] = ::SendMessageW(FindControl(dialog, id), EM_GETLIMITTEXT, 0, 0);
            }
            selected = ::SendMessageW(FindControl(dialog, 228), CB_GETCURSEL, 0, 0);
            if (c.untickOpen) {
                ::SendMessageW(FindControl(dialog, 224), BM_SETCHECK, BST_UNCHECKED, 0);
                ClickNow(dialog, 224);
                // The negative key keeps the reading after the untick apart from the earlier one
                // for the same control, which is still checked against the ticked state.
                enabled[-218] = ::IsWindowEnabled(FindControl(dialog, 218)) != FALSE;
                texts[-218] = WindowText(FindControl(dialog, 218));
            }
            Click(dialog, IDOK);
        });
        EXPECT_EQ(enrollui::RunPdfTabDialog(editor), IDOK);

        EXPECT_EQ(checked[224], open);
        EXPECT_EQ(checked[1074], permissions);
        // Permission bits count only together with a permissions password: in the first row flags
        // are 3, yet both boxes must be clear.
        EXPECT_EQ(checked[1076], permissions && (c.flags & 1));
        EXPECT_EQ(checked[1075], permissions && (c.flags & 2));
        for (int id : {216, 217, 218, 219}) EXPECT_EQ(enabled[id], open) << id;
        for (int id : {220, 221, 222, 223, 1075, 1076}) EXPECT_EQ(enabled[id], permissions) << id;
        // Password and confirmation are both filled from the stored value, so OK without any
        // typing passes the confirmation check.
        for (int id : {218, 219}) EXPECT_EQ(texts[id], c.open) << id;
        for (int id : {222, 223}) EXPECT_EQ(texts[id], c.owner) << id;
        for (int id : {218, 219, 222, 223}) EXPECT_EQ(limits[id], 32) << id;
        EXPECT_EQ(selected, c.level == 40 ? 0 : c.level == 128 ? 1 : CB_ERR);
        if (c.untickOpen) {
            EXPECT_FALSE(enabled[-218]);
            EXPECT_EQ(texts[-218], c.open) << "the typed text stays in the disabled edit";
        }

        // Converts the stored value to text in place. A value that cannot be converted yields a
        // marker that matches no expected text, and a null BSTR, which stands for an empty string,
        // becomes L"".
        const auto text = [&](Bstr& name) {
            Variant stored;
            EXPECT_EQ(editor.Job().get_data(name, &stored), S_OK);
            if (FAILED(::VariantChangeType(&stored.Raw(), &stored.Raw(), 0, VT_BSTR)))
                return std::wstring(L"(not a text)");
            return std::wstring(stored.Raw().bstrVal ? stored.Raw().bstrVal : L"");
        };
        EXPECT_EQ(text(user), c.storedOpen);
        EXPECT_EQ(text(owner), c.storedOwner);
        const auto number = [&](Bstr& name) {
            Variant stored;
            EXPECT_EQ(editor.Job().get_data(name, &stored), S_OK);
            ::VariantChangeType(&stored.Raw(), &stored.Raw(), 0, VT_I4);
            return stored.Raw().lVal;
        };
        EXPECT_EQ(number(flag), c.storedFlags);
        EXPECT_EQ(number(level), c.storedLevel);
    }
}

namespace {

/// Makes the Security page's level list refuse its entries: a hook on the dialogs' thread
/// subclasses that list as it is created.
WNDPROC g_levelListProc = nullptr;

// Answers CB_ADDSTRING with CB_ERR without passing it on, so the list stays empty and its owner is
// told so. Other messages go to the procedure saved by OnCreate, which must be set before this one
// can run.
LRESULT CALLBACK RefusingList(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == CB_ADDSTRING) return CB_ERR;
    return ::CallWindowProcW(g_levelListProc, window, message, w, l);
}

// A WH_CBT hook: for both codes handled here, w is the window's handle. The tabbed dialog is
// recognised by its child 214, the tab control, which leaves the message box alone.
LRESULT CALLBACK OnCreate(int code, WPARAM w, LPARAM l) {
    HWND window = reinterpret_cast<HWND>(w);
    if (code == HCBT_ACTIVATE && ::GetDlgItem(window, 214)) {
        // Should the tabbed dialog run after all, it is cancelled rather than left waiting.
        ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    }
    // At this point the window exists but has not yet received WM_CREATE, so the list is
    // subclassed before the dialog can add an entry to it.
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTW& create = *reinterpret_cast<CBT_CREATEWNDW*>(l)->lpcs;
        // For a child window hMenu carries the control id; for other windows it is a menu handle.
        // The style is therefore tested before the comparison with 228.
        if ((create.style & WS_CHILD) && reinterpret_cast<INT_PTR>(create.hMenu) == 228) {
            g_levelListProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
                window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RefusingList)));
        }
    }
    // The result is passed on because a nonzero return would stop the window from being created or
    // activated.
    return ::CallNextHookEx(nullptr, code, w, l);
}

}  // namespace

TEST(PdfTabDialog, ALevelListThatCannotBeFilledEndsTheDialogWithItsText) {
    GuiRig rig;
    rig.PutJob(3, SCAN_TO_PC, L"Secure");
    EditorOf editor(rig, 3);
    testsupport::ExpectBox(L"failed to make combo box");
    // The hook is limited to this thread, on which the dialog is created, and is removed right
    // after the call so that later dialogs get their lists unchanged.
    HHOOK hook = ::SetWindowsHookExW(WH_CBT, &OnCreate, nullptr, ::GetCurrentThreadId());
    ASSERT_TRUE(hook);
    const INT_PTR result = enrollui::RunPdfTabDialog(editor);
    ::UnhookWindowsHookEx(hook);
    // 3 is neither IDOK (1) nor IDCANCEL (2), so this also shows that the dialog was not ended by
    // the cancel that OnCreate posts.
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
    // With this flag at 1, RunPdfDialog is to open the dialog under test and not the tabbed one.
    editor.Settings().modelFlags.SetPdfDialog(1);
    Bstr rate(L"pdf_CompRate"), language(L"pdf_OCRLangID");
    // Neither 5 for the compression nor 12 for the language matches a choice of the dialog, so
    // both must show as unselected.
    ASSERT_EQ(editor.Job().put_data(rate, *Variant::I4(5)), S_OK);
    ASSERT_EQ(editor.Job().put_data(language, *Variant::I4(12)), S_OK);
    // Both locals start with values that the checks reject, so the test fails if the callback
    // never runs.
    bool anyCompression = true;
    LRESULT selected = 0;
    DialogHand hand(L"PDF setting", [&](HWND dialog) {
        anyCompression = false;
        for (int id : {1069, 1071, 1074})
            anyCompression |= ::SendMessageW(FindControl(dialog, id), BM_GETCHECK, 0, 0) != 0;
        selected = ::SendMessageW(FindControl(dialog, 1028), CB_GETCURSEL, 0, 0);
        testsupport::SavePicture(dialog, L"pdf-multi");
        // OK is pressed without touching a choice, so the -1 values below come from the empty
        // selections and not from input.
        Click(dialog, IDOK);
    });
    enrollui::RunPdfDialog(editor);
    EXPECT_FALSE(anyCompression);
    EXPECT_EQ(selected, CB_ERR);
    // Reads back from the editor's own job, the same object that the dialog wrote to, and converts
    // to VT_I4 so that the comparison does not depend on the stored integer type.
    const auto stored = [&](Bstr& name) {
        Variant value;
        EXPECT_EQ(editor.Job().get_data(name, &value), S_OK);
        ::VariantChangeType(&value.Raw(), &value.Raw(), 0, VT_I4);
        return value.Raw().lVal;
    };
    EXPECT_EQ(stored(rate), -1);
    EXPECT_EQ(stored(language), -1);
}
