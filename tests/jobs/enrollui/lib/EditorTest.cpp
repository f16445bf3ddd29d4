// The job editor driven through its window by messages, as a user would.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GuiRig.h"
#include "testsupport/Picture.h"
#include "testsupport/Watcher.h"

using namespace guitest;

namespace {

// The tests open the editor through the COM object's modal calls and work its controls by id from
// a hand set up beforehand. What the hand sees goes into locals that are checked after the call
// returns, and what OK or Cancel did is read back from the job store. Message boxes must be
// announced before the editor opens. After a box the hand waits until the editor is enabled again,
// because it takes no input while the box is up.
constexpr wchar_t kEditor[] = L"New/Editing";
constexpr int kTitle = 1085, kFunctions = 1018, kSetting = 1020, kFileType = 1078;
constexpr int kFileName = 1023, kFolder = 1054, kMyPictures = 1038, kMailAddress = 1032;
constexpr int kOk = 1, kCancel = 2;
// Positions in the function list, counted from 0, not function ids. They hold only while no
// function is disabled, since disabling one shortens the list.
enum FunctionEntry { kSaveAsFile = 0, kPrint, kAttach, kSendMail, kOpenApp, kStart };

// Outer height in pixels, frame included. Tests compare heights only with one another, because the
// absolute value depends on fonts and scaling.
int Height(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect.bottom - rect.top;
}

// Gives the host-wide driver settings as a byte array without a closing zero. Besides choosing
// colour or binary mode, they keep OK from asking about unregistered scanner settings, so tests
// that count boxes call this first.
void SetDefaultSettings(GuiRig& rig, const char* text) {
    const ULONG size = static_cast<ULONG>(strlen(text));
    Variant bytes;
    bytes.Raw().vt = VT_ARRAY | VT_I1;
    bytes.Raw().parray = ::SafeArrayCreateVector(VT_I1, 0, size);
    void* data = nullptr;
    ::SafeArrayAccessData(bytes.Raw().parray, &data);
    memcpy(data, text, size);
    ::SafeArrayUnaccessData(bytes.Raw().parray);
    // A failed assertion in this helper leaves only the helper; the calling test goes on.
    ASSERT_EQ(rig.gui->put_DefaultDriverSetting(*bytes), S_OK);
}

// BM_SETCHECK alters the box without telling its parent, so a click follows to let the page react.
// The state is set first so that the page already reads the new value.
void SetCheck(HWND root, int id, bool on) {
    HWND box = FindControl(root, id);
    ASSERT_TRUE(box);
    ::SendMessageW(box, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    Click(root, id);
}

/// A sink of the editor's scanner question that answers "not connected".
class Unplugged final : public IDispatch {
public:
    // Only the two general interfaces are granted. A request for the event interface's own id gets
    // E_NOINTERFACE, so the sink is used as a plain IDispatch.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (::IsEqualIID(iid, IID_IUnknown) || ::IsEqualIID(iid, IID_IDispatch)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed because the sink lives on the test's stack and must never delete
    // itself. The test therefore has to end the connection before the sink goes out of scope.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Names are not resolved, so events can reach the sink only by their numeric ids.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                     EXCEPINFO*, UINT*) override {
        // Counts every event, whatever its id, so a count of 1 in the test also rules out other
        // events.
        ++calls;
        // The type is checked before the pointer is used, because the argument is a union. Event 1
        // passes one long by reference, and writing 0 there is the answer "not connected".
        if (id == 1 && params->cArgs == 1 && params->rgvarg[0].vt == (VT_BYREF | VT_I4))
            *params->rgvarg[0].plVal = 0;
        return S_OK;
    }
    int calls = 0;
};

}  // namespace

TEST(JobEditor, SwapsItsPagesPerFunctionAndCancelWritesNothing) {
    GuiRig rig;
    rig.PutJob(2, SCAN_TO_PC, L"Alpha");
    int saveHeight = 0, mailHeight = 0, noPageHeight = 0;
    // Starts true, so it turns false only if the hand really looked at the disabled button.
    bool settingEnabledWithoutPages = true;
    DialogHand hand(kEditor, [&](HWND editor) {
        EXPECT_EQ(WindowText(FindControl(editor, kTitle)), L"Alpha");
        EXPECT_TRUE(FindControl(editor, kFileType));
        EXPECT_FALSE(FindControl(editor, 1035)) << "a PC save page never shows Save Image";
        saveHeight = Height(editor);
        testsupport::SavePicture(editor, L"editor-save-as-file");
        // Changing the function swaps the pages at once in the open window, so the controls and
        // the height can be read straight after.
        SelectCombo(editor, kFunctions, kSendMail);
        EXPECT_TRUE(FindControl(editor, kMailAddress));
        EXPECT_TRUE(FindControl(editor, 1035)) << "the mail save page shows Save Image";
        mailHeight = Height(editor);
        testsupport::SavePicture(editor, L"editor-send-by-mail");
        SelectCombo(editor, kFunctions, kStart);
        EXPECT_FALSE(FindControl(editor, kFileType));
        settingEnabledWithoutPages = ::IsWindowEnabled(FindControl(editor, kSetting));
        noPageHeight = Height(editor);
        testsupport::SavePicture(editor, L"editor-start");
        Click(editor, kCancel);
    });
    EXPECT_EQ(rig.gui->DoModal(2), S_OK);
    // Comes before the height checks so that an editor which never opened is reported as that, not
    // as three heights of 0.
    ASSERT_TRUE(hand.Found());
    EXPECT_GT(mailHeight, saveHeight);
    EXPECT_LT(noPageHeight, saveHeight);
    EXPECT_FALSE(settingEnabledWithoutPages);
    // The hand had gone on to mail and then to start, so the old id shows that Cancel dropped both
    // choices.
    EXPECT_EQ(rig.Number(2, L"function id"), SCAN_TO_PC);
}

TEST(JobEditor, TheShortFormHidesTheFunctionAndKeepsThePages) {
    GuiRig rig;
    rig.PutJob(3, SCAN_TO_PC_RUNAPP, L"Short");
    ComPtr<IJobEnrollGUI3> gui3;
    ASSERT_EQ(rig.gui.As(&gui3), S_OK);
    bool functionShown = true;
    bool pagesShown = false;
    DialogHand hand(kEditor, [&](HWND editor) {
        // Any one of the three function controls would count as shown, whereas the pages below
        // count only if both of their controls are there.
        functionShown = FindControl(editor, 1016) || FindControl(editor, kFunctions) ||
                        FindControl(editor, 1080);
        pagesShown = FindControl(editor, kFileType) && FindControl(editor, 1079);
        testsupport::SavePicture(editor, L"editor-short-open-app");
        Click(editor, kCancel);
    });
    EXPECT_EQ(gui3->DoModal2(3), S_OK);
    EXPECT_FALSE(functionShown);
    EXPECT_TRUE(pagesShown);
}

TEST(JobEditor, OkWritesTheTitleAndTheSavePageAfterAskingAboutScannerSettings) {
    GuiRig rig;
    rig.PutJob(4, SCAN_TO_PC, L"Alpha");
    // Neither the job nor the host has driver settings here, so OK asks first. Yes lets the saving
    // go on; the other tests avoid the question by setting defaults.
    testsupport::ExpectBox(L"Scanner Setting is not registered. Are You Sure?", IDYES);
    DialogHand hand(kEditor, [&](HWND editor) {
        SetText(editor, kTitle, L"Beta");
        SetText(editor, kFileName, L"scan");
        // With My Pictures off the folder is required: an empty one is refused with "Input Save
        // Location" in the next test.
        SetCheck(editor, kMyPictures, false);
        SetText(editor, kFolder, L"C:\\scans");
        Click(editor, kOk);
    });
    EXPECT_EQ(rig.gui->DoModal(4), S_OK);
    EXPECT_EQ(testsupport::BoxesSeen().size(), 1u);
    EXPECT_EQ(rig.Text(4, L"title"), L"Beta");
    EXPECT_EQ(rig.Text(4, L"filename"), L"scan");
    EXPECT_EQ(rig.Text(4, L"save_path"), L"C:\\scans");
    EXPECT_EQ(rig.Number(4, L"mypicture"), 0);
}

TEST(JobEditor, RefusesBadSaveValuesWithTheirTextsAndKeepsWhatWasTyped) {
    GuiRig rig;
    // One sample of one bit is binary mode, which is what makes JPEG unacceptable in the last
    // case.
    SetDefaultSettings(rig, "SamplesPerPixel=1\r\nBitsPerSample=1\r\n");
    rig.PutJob(5, SCAN_TO_PC, L"Gamma");
    // Only the length matters. With a 32-character name the sum is folder + 1 + 32 + 21, so 206
    // gives exactly 260 and passes, while the 207 of the second case gives 261 and is refused.
    const std::wstring folder206(206, L'f');
    const struct {
        const wchar_t* name;
        std::wstring folder;
        bool myPictures;
        int fileType;
        const wchar_t* text;
        int field;  // where the focus goes
    } cases[] = {
        {L"a:b", L"", true, 0, L"\\ /  * ? < > : | \"    These letters are invalid for file name.",
         kFileName},
        {L"12345678901234567890123456789012", folder206 + L"f", true, 0,
         L"Total character number of the file name and the saved Folder name is over the "
         L"limitation.",
         kFileName},
        {L"name", L"", false, 0, L"Input Save Location", kFolder},
        {L"name", L"", true, 3, L"Cannot create JPEG file with binary mode.", kFileType},
    };
    // The texts are announced in the order in which the loop below provokes them.
    for (const auto& c : cases) testsupport::ExpectBox(c.text);
    std::vector<std::wstring> kept;
    std::vector<bool> focused;
    bool stayedOpen = true;
    DialogHand hand(kEditor, [&](HWND editor) {
        size_t seen = 0;
        // All cases share one open editor, so each sets all four fields. A bad value left from the
        // case before would otherwise bring up the wrong box.
        for (const auto& c : cases) {
            SetText(editor, kFileName, c.name);
            SetCheck(editor, kMyPictures, c.myPictures);
            SetText(editor, kFolder, c.folder.c_str());
            SelectCombo(editor, kFileType, c.fileType);
            Click(editor, kOk);
            // The wait takes the running total of boxes, hence the increment before the call.
            testsupport::WaitForBoxes(++seen, 5000);
            WaitFor([&] { return ::IsWindowEnabled(editor) != FALSE; });  // the box has gone
            stayedOpen = stayedOpen && ::IsWindow(editor);
            kept.push_back(WindowText(FindControl(editor, kFileName)));
            // The focus may return a little after the box closes, so it is waited for, and the
            // result is kept for the check after the editor has closed.
            focused.push_back(
                WaitFor([&] { return FocusOf(editor) == FindControl(editor, c.field); }));
        }
        // My Pictures is still ticked from the last case, yet the typed folder counts towards the
        // length and is stored.
        SetText(editor, kFileName, L"12345678901234567890123456789012");
        SetText(editor, kFolder, folder206.c_str());
        SelectCombo(editor, kFileType, 0);
        Click(editor, kOk);  // 206 + 1 + 32 + 21 = 260 bytes: accepted
    });
    EXPECT_EQ(rig.gui->DoModal(5), S_OK);
    const auto boxes = testsupport::BoxesSeen();
    // An exact count has two uses: it keeps the indexing below within bounds, and it shows that
    // the last OK, at 260 bytes, raised no box.
    ASSERT_EQ(boxes.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(boxes[i].text, cases[i].text);
        EXPECT_EQ(boxes[i].caption, L"Error");
        EXPECT_EQ(kept[i], cases[i].name);
        EXPECT_TRUE(focused[i]) << i;
    }
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(rig.Text(5, L"save_path"), folder206);
}

TEST(JobEditor, OkWhileTheRunnerRunsWritesNothing) {
    GuiRig rig;
    SetDefaultSettings(rig, "SamplesPerPixel=3\r\n");
    rig.PutJob(6, SCAN_TO_PC, L"Alpha");
    // The mutex is not owned by anyone; that it exists under this name is enough to count as a
    // running runner. It must be open before OK is pressed and stay so until the editor has
    // closed.
    HANDLE runner = ::CreateMutexW(nullptr, FALSE, L"QX410-JOBRUNNER");
    Bstr mutexName(L"QX410-JOBRUNNER");
    // The editor learns the name from here, so it must match the name of the mutex created above.
    rig.gui->put_JobRunnerMutexName(mutexName);
    testsupport::ExpectBox(L"Job is running.");
    DialogHand hand(kEditor, [&](HWND editor) {
        SetText(editor, kTitle, L"Changed");
        Click(editor, kOk);
        testsupport::WaitForBoxes(1, 5000);
        WaitFor([&] { return ::IsWindowEnabled(editor) != FALSE; });
        EXPECT_TRUE(::IsWindow(editor));
        // The refused OK leaves the editor open, so the hand has to close it, or the modal call
        // would not return.
        Click(editor, kCancel);
    });
    EXPECT_EQ(rig.gui->DoModal(6), S_OK);
    ::CloseHandle(runner);
    EXPECT_EQ(rig.Text(6, L"title"), L"Alpha");
}

TEST(JobEditor, HonoursDisabledAndFixedFunctions) {
    GuiRig rig;
    rig.PutJob(7, SCAN_TO_PC_RUNAPP, L"App");
    rig.gui->put_DisableFunctionID(SCAN_TO_MAIL, 1);
    // This is the job's own function, so the list has no entry to select for it and the selection
    // becomes CB_ERR, while the pages still follow the job.
    rig.gui->put_DisableFunctionID(SCAN_TO_PC_RUNAPP, 1);
    LRESULT entries = 0, selection = 0;
    DialogHand hand(kEditor, [&](HWND editor) {
        HWND list = FindControl(editor, kFunctions);
        entries = ::SendMessageW(list, CB_GETCOUNT, 0, 0);
        selection = ::SendMessageW(list, CB_GETCURSEL, 0, 0);
        EXPECT_TRUE(FindControl(editor, 1079)) << "the disabled function's pages still show";
        Click(editor, kCancel);
    });
    rig.gui->DoModal(7);
    EXPECT_EQ(entries, 7);
    EXPECT_EQ(selection, CB_ERR);

    // The two disabled functions stay in force on the same object, yet the list now holds exactly
    // one entry.
    rig.gui->put_FixedFunction(1);
    bool titleEnabled = true, numberShown = true;
    DialogHand fixed(kEditor, [&](HWND editor) {
        entries = ::SendMessageW(FindControl(editor, kFunctions), CB_GETCOUNT, 0, 0);
        titleEnabled = ::IsWindowEnabled(FindControl(editor, kTitle));
        numberShown = FindControl(editor, 1007) != nullptr;
        Click(editor, kCancel);
    });
    rig.gui->DoModal(7);
    EXPECT_EQ(entries, 1);
    EXPECT_FALSE(titleEnabled);
    EXPECT_FALSE(numberShown);
}

TEST(JobEditor, ASinkThatClearsTheFlagStopsTheProbeWithTheCableMessage) {
    GuiRig rig;
    rig.PutJob(8, SCAN_TO_PC, L"Alpha");
    // Declared after the rig and so destroyed before it, which is why the connection is ended by
    // hand at the end of the test.
    Unplugged sink;
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(rig.gui.As(&container), S_OK);
    ComPtr<IConnectionPoint> point;
    // The connection point is looked up by the event interface's id, although the sink offers only
    // IDispatch.
    ASSERT_EQ(container->FindConnectionPoint(DIID__IJobEnrollGUIEvents, &point), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    testsupport::ExpectBox(L"Scanner is not found. Check the cable.");
    DialogHand hand(kEditor, [&](HWND editor) {
        Click(editor, kSetting);
        testsupport::WaitForBoxes(1, 5000);
        WaitFor([&] { return ::IsWindowEnabled(editor) != FALSE; });
        Click(editor, kCancel);
    });
    rig.gui->DoModal(8);
    // One press of the button asks exactly once, and the 0 written by the sink leads to the cable
    // message.
    EXPECT_EQ(sink.calls, 1);
    ASSERT_EQ(testsupport::BoxesSeen().size(), 1u);
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
}

TEST(JobEditor, TheFileTypeDialogsWriteIntoTheJobThatOkStores) {
    GuiRig rig;
    // Three samples of eight bits are a colour mode, so neither the scanner question nor the
    // binary refusal of JPEG gets in the way.
    SetDefaultSettings(rig, "SamplesPerPixel=3\r\nBitsPerSample=8\r\n");
    Bstr key(L"jpeg_CmpDlg");
    // JPEG's button is enabled only while this value is 1, so it has to be written before the
    // editor opens.
    ASSERT_EQ(rig.jobs->put_data(key, *Variant::I4(1)), S_OK);
    ASSERT_EQ(rig.jobs->write(), S_OK);
    rig.PutJob(9, SCAN_TO_PC_RUNAPP, L"Types");
    // Makes a hand for one inner dialog: it does the step's work, confirms with OK and waits until
    // the window is gone, so the editor is free again for the next step.
    const auto answer = [](const wchar_t* caption, std::function<void(HWND)> act) {
        return std::make_unique<DialogHand>(caption, [act](HWND dialog) {
            act(dialog);
            Click(dialog, IDOK);
            WaitFor([&] { return !::IsWindow(dialog); });
        });
    };
    // Sets one button and clears its partner. BM_SETCHECK does not clear the other buttons of a
    // group, so without this two could be checked together. An id of 0 means there is no partner.
    const auto check = [](HWND dialog, int on, int off) {
        ::SendMessageW(FindControl(dialog, on), BM_SETCHECK, BST_CHECKED, 0);
        if (off) ::SendMessageW(FindControl(dialog, off), BM_SETCHECK, BST_UNCHECKED, 0);
    };
    DialogHand hand(kEditor, [&](HWND editor) {
        testsupport::SavePicture(editor, L"editor-open-app");
        // The order matters for the stored type. PDF comes last and is therefore what "filetype"
        // holds, while the JPEG and TIFF values set on the way are stored as well.
        const struct {
            int entry;
            const wchar_t* caption;
            std::function<void(HWND)> act;
        } steps[] = {
            {3, L"JPEG File Setting",
             [](HWND d) {
                 Click(d, 204);
                 testsupport::SavePicture(d, L"jpeg-setting");
             }},
            {2, L"TIFF setting",
             [&](HWND d) {
                 check(d, 1076, 1075);
                 check(d, 1077, 0);
                 testsupport::SavePicture(d, L"tiff-setting");
             }},
            {0, L"PDF setting",
             [&](HWND d) {
                 check(d, 1071, 1069);
                 SelectCombo(d, 1028, 2);
                 testsupport::SavePicture(d, L"pdf-setting");
             }},
        };
        for (const auto& step : steps) {
            SelectCombo(editor, kFileType, step.entry);
            // The hand must be waiting before the button opens the dialog, and it is dropped
            // before the next step so that only one is at work.
            auto dialog = answer(step.caption, step.act);
            Click(editor, 1067);
            dialog.reset();
        }
        SetText(editor, 1079, L"C:\\Tools\\viewer.exe");
        auto access = answer(L"Access setting", [](HWND d) {
            SetText(d, 1083, L"user");
            SetText(d, 1084, L"pw");
        });
        Click(editor, 1049);
        access.reset();
        Click(editor, kOk);
    });
    EXPECT_EQ(rig.gui->DoModal(9), S_OK);
    // 90 comes from the click on 204, and the second session finds the same number in field 213.
    EXPECT_EQ(rig.Number(9, L"jpeg_Comp"), 90);
    EXPECT_EQ(rig.Number(9, L"tiff_MultiPage"), 1);
    EXPECT_EQ(rig.Number(9, L"tiff_Comp"), 1);
    EXPECT_EQ(rig.Number(9, L"pdf_CompRate"), 1);
    // The list position 2 chosen above is stored as a language id, not as the position.
    EXPECT_EQ(rig.Number(9, L"pdf_OCRLangID"), ENGLISH);
    EXPECT_EQ(rig.Number(9, L"filetype"), PDF);
    EXPECT_EQ(rig.Text(9, L"app path"), L"C:\\Tools\\viewer.exe");
    EXPECT_EQ(rig.Text(9, L"password"), L"pw");
    // The job key holds the password inverted, its final zero as it is.
    BYTE stored[8] = {};
    // Goes in as the room in the buffer, 8, and comes out as the bytes stored: two letters and the
    // final zero make 3.
    DWORD size = sizeof(stored);
    ASSERT_EQ(
        ::RegGetValueW(HKEY_CURRENT_USER, L"SOFTWARE\\Velmo Electronics Inc.\\QX-410-JobKit\\Job09",
                       L"password0", RRF_RT_REG_BINARY, nullptr, stored, &size),
        ERROR_SUCCESS);
    ASSERT_EQ(size, 3u);
    // The inversion works on an int, so the cast is needed: 'p' is 0x70, its inverse as an int is
    // negative, and only the low byte 0x8F can equal the stored one.
    EXPECT_EQ(stored[0], static_cast<BYTE>(~'p'));
    EXPECT_EQ(stored[1], static_cast<BYTE>(~'w'));
    EXPECT_EQ(stored[2], 0);

    // Opened again, every dialog shows what was stored.
    const auto look = [](const wchar_t* caption, std::function<void(HWND)> act) {
        return std::make_unique<DialogHand>(caption, [act](HWND dialog) {
            act(dialog);
            Click(dialog, IDCANCEL);
            WaitFor([&] { return !::IsWindow(dialog); });
        });
    };
    const auto checked = [](HWND dialog, int id) {
        return ::SendMessageW(FindControl(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    };
    bool highQuality = false, multiPage = false, compressed = false, highCompression = false;
    LRESULT language = CB_ERR;
    std::wstring quality, appPath, user;
    DialogHand again(kEditor, [&](HWND editor) {
        appPath = WindowText(FindControl(editor, 1079));
        const struct {
            int entry;
            const wchar_t* caption;
            std::function<void(HWND)> act;
        } steps[] = {
            {3, L"JPEG File Setting",
             [&](HWND d) {
                 highQuality = checked(d, 204);
                 quality = WindowText(FindControl(d, 213));
             }},
            {2, L"TIFF setting",
             [&](HWND d) {
                 multiPage = checked(d, 1076);
                 compressed = checked(d, 1077);
             }},
            {0, L"PDF setting",
             [&](HWND d) {
                 highCompression = checked(d, 1071);
                 language = ::SendMessageW(FindControl(d, 1028), CB_GETCURSEL, 0, 0);
             }},
            {0, L"Access setting", [&](HWND d) { user = WindowText(FindControl(d, 1083)); }},
        };
        for (const auto& step : steps) {
            SelectCombo(editor, kFileType, step.entry);
            auto dialog = look(step.caption, step.act);
            // The caption's first letter chooses the button: "Access setting" is opened by 1049,
            // the file type dialogs by 1067. A new step whose caption begins with A would press
            // the access button.
            Click(editor, step.caption[0] == L'A' ? 1049 : 1067);
            dialog.reset();
        }
        Click(editor, kCancel);
    });
    EXPECT_EQ(rig.gui->DoModal(9), S_OK);
    EXPECT_EQ(appPath, L"C:\\Tools\\viewer.exe");
    EXPECT_TRUE(highQuality);
    EXPECT_EQ(quality, L"90");
    EXPECT_TRUE(multiPage);
    EXPECT_TRUE(compressed);
    EXPECT_TRUE(highCompression);
    EXPECT_EQ(language, 2);  // "English", third in the list
    EXPECT_EQ(user, L"user");
}

// The save page's file types, in their order with their ids, and its "Setting..." button, which
// JPEG enables only while the job store's "jpeg_CmpDlg" is 1.
TEST(SavePage, TheSettingButtonFollowsTheFileType) {
    // Both values of the JPEG switch run through the same sequence, so only the JPEG results may
    // differ between the rounds.
    for (const long jpegDialog : {0, 1}) {
        SCOPED_TRACE(jpegDialog);
        GuiRig rig;
        Bstr key(L"jpeg_CmpDlg");
        ASSERT_EQ(rig.jobs->put_data(key, *Variant::I4(jpegDialog)), S_OK);
        ASSERT_EQ(rig.jobs->write(), S_OK);
        rig.PutJob(2, SCAN_TO_PC, L"Types");
        std::vector<std::wstring> texts;
        std::vector<LRESULT> ids;
        std::vector<bool> enabled;
        DialogHand hand(kEditor, [&](HWND editor) {
            HWND list = FindControl(editor, kFileType);
            const LRESULT count = ::SendMessageW(list, CB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < count; ++i) {
                // CB_GETLBTEXT is given no buffer size, so the entries must fit 16 characters with
                // their zero; the longest expected one has 4.
                wchar_t text[16] = {};
                ::SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i),
                               reinterpret_cast<LPARAM>(text));
                texts.emplace_back(text);
                // The item data carries the file type id, which is a separate value from the
                // entry's position.
                ids.push_back(::SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
            }
            // JPEG is tried again after TIFF, which enables the button, to show that JPEG also
            // turns it off. CB_SETCURSEL sends no notification itself, so the CBN_SELCHANGE a
            // user's choice would cause is sent by hand.
            for (int entry : {3, 0, 1, 2, 3}) {  // JPEG, PDF, BMP, TIFF, JPEG again
                ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
                ::SendMessageW(::GetParent(list), WM_COMMAND, MAKEWPARAM(kFileType, CBN_SELCHANGE),
                               reinterpret_cast<LPARAM>(list));
                // The notification was sent, not posted, so the page has already reacted and no
                // wait is needed.
                enabled.push_back(::IsWindowEnabled(FindControl(editor, 1067)) != FALSE);
            }
            Click(editor, kCancel);
        });
        EXPECT_EQ(rig.gui->DoModal(2), S_OK);
        EXPECT_EQ(texts, (std::vector<std::wstring>{L"PDF", L"BMP", L"TIFF", L"JPEG"}));
        EXPECT_EQ(ids, (std::vector<LRESULT>{PDF, BMP, TIFF, JPEG}));
        const bool jpeg = jpegDialog == 1;
        // For a switch of 0 this reads off, on, off, on, off; for 1 only the two JPEG places,
        // first and last, become on.
        EXPECT_EQ(enabled, (std::vector<bool>{jpeg, true, false, true, jpeg}));
    }
}

// A save page that the job's function did not load starts as a new job's would; the loaded one
// shows the job.
TEST(SavePage, APageTheJobDidNotLoadStartsWithPdfAndSavingToMyPictures) {
    GuiRig rig;
    rig.PutJob(2, SCAN_TO_PC, L"Loaded");
    {
        ComPtr<IJob> job = rig.Job(2);
        // The stored values all differ from a new page's: TIFF instead of PDF, My Pictures off
        // instead of on, and a file name instead of none. Values leaking from the job into the
        // fresh page would thus be noticed.
        for (const auto& [name, value] : {std::pair{L"filetype", long{TIFF}}, {L"mypicture", 0L}}) {
            Bstr key(name);
            ASSERT_EQ(job->put_data(key, *Variant::I4(value)), S_OK);
        }
        Bstr key(L"filename");
        Variant text;
        text.Raw().vt = VT_BSTR;
        text.Raw().bstrVal = ::SysAllocString(L"scan");
        ASSERT_EQ(job->put_data(key, *text), S_OK);
        ASSERT_EQ(job->write(), S_OK);
    }
    struct Shown {
        // Starts as "no selection", because 0 would already look like PDF.
        LRESULT type = CB_ERR;
        bool myPictures = false, save = false;
        std::wstring name;
    } loaded, fresh;
    const auto look = [](HWND editor, Shown& shown) {
        shown.type = ::SendMessageW(FindControl(editor, kFileType), CB_GETCURSEL, 0, 0);
        shown.myPictures =
            ::SendMessageW(FindControl(editor, kMyPictures), BM_GETCHECK, 0, 0) == BST_CHECKED;
        HWND save = FindControl(editor, 1035);
        // The Save Image box does not exist on the PC page, so a null handle counts as unchecked.
        shown.save = save && ::SendMessageW(save, BM_GETCHECK, 0, 0) == BST_CHECKED;
        shown.name = WindowText(FindControl(editor, kFileName));
    };
    DialogHand hand(kEditor, [&](HWND editor) {
        look(editor, loaded);
        // The job's function loaded only the PC page, so going over to mail brings up a page that
        // has never seen the job's values.
        SelectCombo(editor, kFunctions, kSendMail);
        WaitFor([&] { return FindControl(editor, 1035) != nullptr; });
        look(editor, fresh);
        Click(editor, kCancel);
    });
    EXPECT_EQ(rig.gui->DoModal(2), S_OK);
    EXPECT_EQ(loaded.type, 2);  // TIFF
    EXPECT_FALSE(loaded.myPictures);
    EXPECT_EQ(loaded.name, L"scan");
    EXPECT_EQ(fresh.type, 0);  // PDF
    EXPECT_TRUE(fresh.save);
    EXPECT_TRUE(fresh.myPictures);
    EXPECT_EQ(fresh.name, L"");
}

TEST(JobEditor, RefusesJpegForSettingsThatDetectThePageType) {
    GuiRig rig;
    // The mode is colour, so the binary refusal does not apply and DetectPageType=1 is the only
    // ground left for turning JPEG down.
    SetDefaultSettings(rig, "SamplesPerPixel=3\r\nBitsPerSample=8\r\nDetectPageType=1\r\n");
    rig.PutJob(10, SCAN_TO_PC, L"Detect");
    const wchar_t refusal[] = L"Cannot create a JPEG file for a Detect Color or Binary Image.";
    testsupport::ExpectBox(refusal);
    DialogHand hand(kEditor, [&](HWND editor) {
        SelectCombo(editor, kFileType, 3);
        Click(editor, kOk);
        testsupport::WaitForBoxes(1, 5000);
        WaitFor([&] { return ::IsWindowEnabled(editor) != FALSE; });
        // The refusal keeps the editor open, and the job still has the PDF type it was created
        // with when the hand cancels.
        Click(editor, kCancel);
    });
    EXPECT_EQ(rig.gui->DoModal(10), S_OK);
    ASSERT_EQ(testsupport::BoxesSeen().size(), 1u);
    EXPECT_EQ(testsupport::BoxesSeen()[0].text, refusal);
    EXPECT_EQ(rig.Number(10, L"filetype"), PDF) << "nothing was written";
}

TEST(JobEditor, AJobOfNoKnownFileTypeOpensWithoutATypeAndRefusesOkUntilOneIsChosen) {
    GuiRig rig;
    SetDefaultSettings(rig, "SamplesPerPixel=3\r\nBitsPerSample=8\r\n");
    rig.PutJob(11, SCAN_TO_PC, L"Odd");
    {
        ComPtr<IJob> job = rig.Job(11);
        Bstr key(L"filetype");
        // 7 stands for a type outside the four the page lists, so the page has nothing to select
        // when it loads the job.
        ASSERT_EQ(job->put_data(key, *Variant::I4(7)), S_OK);
        ASSERT_EQ(job->write(), S_OK);
    }
    testsupport::ExpectBox(L"Unknown error");
    DialogHand hand(kEditor, [&](HWND editor) {
        testsupport::WaitForBoxes(1, 5000);  // the page could not show a type
        ClickNow(editor, 1067);              // no type, so no type's dialog and no box
        Click(editor, kOk);
        testsupport::WaitForBoxes(2, 5000);
        WaitFor([&] { return ::IsWindowEnabled(editor) != FALSE; });
        EXPECT_TRUE(::IsWindow(editor));
        // Choosing an entry gives the page a valid type, and the same OK that was refused before
        // now stores it.
        SelectCombo(editor, kFileType, 0);
        Click(editor, kOk);
    });
    EXPECT_EQ(rig.gui->DoModal(11), S_OK);
    const auto boxes = testsupport::BoxesSeen();
    // One box comes from opening and one from the first OK. The press on 1067 between them must
    // add none, or the count would be 3.
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, L"Unknown error");
        EXPECT_EQ(box.caption, L"Error");
    }
    EXPECT_EQ(rig.Number(11, L"filetype"), PDF);
}

// The scan thread's window class is the library's own: a host that frees the library and loads it
// again elsewhere must not meet a class whose procedure lay in the freed copy.
TEST(JobEditor, TheScanWindowsClassBelongsToTheLibrary) {
    GuiRig rig;
    rig.PutJob(2, SCAN_TO_PC, L"Alpha");
    Bstr missing(L"Velmo QX-999 TWAIN");
    // A driver that is not installed ends the attempt with a box, but only after the scan thread
    // has made its window, which is all this test needs.
    ASSERT_EQ(rig.gui->put_TwainDriverName(missing), S_OK);
    testsupport::ExpectBox(L"isn't installed yet");
    HMODULE classModule = nullptr;
    HMODULE windowModule = nullptr;
    DialogHand hand(kEditor, [&](HWND editor) {
        Click(editor, kSetting);
        testsupport::WaitForBoxes(1, 10000);
        WaitFor([&] { return ::IsWindowEnabled(editor) != FALSE; });
        // Looked up while the editor is still open. If no window is found, both handles stay null
        // and the comparisons with the library fail.
        if (HWND scan = ::FindWindowA("Lmr Scan Thread", nullptr)) {
            // The class and the window record their modules separately, so both are read: the
            // class's module is the one that registered it, the window's is the instance given at
            // its creation.
            classModule = reinterpret_cast<HMODULE>(::GetClassLongPtrA(scan, GCLP_HMODULE));
            windowModule = reinterpret_cast<HMODULE>(::GetWindowLongPtrA(scan, GWLP_HINSTANCE));
        }
        Click(editor, kCancel);
    });
    EXPECT_EQ(rig.gui->DoModal(2), S_OK);
    ASSERT_TRUE(hand.Found());
    const HMODULE library = ::GetModuleHandleA("JobEnrollUI.dll");
    // Without this check a library that is not loaded would give null, and null would equal the
    // handles of a window never found.
    ASSERT_TRUE(library);
    EXPECT_EQ(classModule, library);
    EXPECT_EQ(windowModule, library);
}
