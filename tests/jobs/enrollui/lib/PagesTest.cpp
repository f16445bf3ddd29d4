// The dialogs that the editor's pages open, the single-byte title mode and the old models'
// plug-ins.

#include <gtest/gtest.h>

#include <memory>
#include <span>

#include "GuiRig.h"
#include "enrollui/base/Services.h"
#include "testsupport/Picture.h"
#include "testsupport/Watcher.h"

using namespace guitest;

namespace {

constexpr wchar_t kEditor[] = L"New/Editing";

void SetDefaultSettings(GuiRig& rig) {
    const char text[] = "SamplesPerPixel=3\r\n";
    Variant bytes;
    bytes.Raw().vt = VT_ARRAY | VT_I1;
    bytes.Raw().parray = ::SafeArrayCreateVector(VT_I1, 0, sizeof(text) - 1);
    void* data = nullptr;
    ::SafeArrayAccessData(bytes.Raw().parray, &data);
    memcpy(data, text, sizeof(text) - 1);
    ::SafeArrayUnaccessData(bytes.Raw().parray);
    ASSERT_EQ(rig.gui->put_DefaultDriverSetting(*bytes), S_OK);
}

void PutText(GuiRig& rig, long number, const wchar_t* name, const wchar_t* text) {
    ComPtr<IJob> job = rig.Job(number);
    Bstr key(name);
    ASSERT_EQ(job->put_data(key, *Variant::Text(text)), S_OK);
    ASSERT_EQ(job->write(), S_OK);
}

void Type(HWND edit, const std::wstring& text) {
    for (wchar_t c : text) ::SendMessageW(edit, WM_CHAR, c, 0);
}

}  // namespace

TEST(MailPage, TheAddressDialogSplitsJoinsAndAddsTheTypedAddressOnEnter) {
    GuiRig rig;
    SetDefaultSettings(rig);
    rig.PutJob(2, SCAN_TO_MAIL, L"Mail");
    PutText(rig, 2, L"send", L"a@x.example,b@y.example,");
    PutText(rig, 2, L"from", L"me@x.example");
    LRESULT initialEntries = 0, afterBlank = 0;
    bool stayedAfterEnter = false;
    std::wstring joined;
    DialogHand hand(kEditor, [&](HWND editor) {
        auto addresses = std::make_unique<DialogHand>(L"Add", [&](HWND dialog) {
            HWND list = FindControl(dialog, 1059);
            initialEntries = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
            SetText(dialog, 1009, L"   ");
            Click(dialog, 1057);
            WaitFor([&] { return WindowText(FindControl(dialog, 1009)).empty(); });
            afterBlank = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
            SetText(dialog, 1009, L"c@z.example");
            Click(dialog, IDOK);
            WaitFor([&] { return ::SendMessageW(list, LB_GETCOUNT, 0, 0) == 4; });
            stayedAfterEnter = ::IsWindow(dialog);
            testsupport::SavePicture(dialog, L"mail-addresses");
            Click(dialog, IDOK);
            WaitFor([&] { return !::IsWindow(dialog); });
        });
        Click(editor, 1057);
        addresses.reset();
        joined = WindowText(FindControl(editor, 1032));
        Click(editor, 1);
    });
    EXPECT_EQ(rig.gui->DoModal(2), S_OK);
    EXPECT_EQ(initialEntries, 3);  // the trailing comma leaves an empty last entry
    EXPECT_EQ(afterBlank, 3);
    EXPECT_TRUE(stayedAfterEnter);
    EXPECT_EQ(joined, L"a@x.example,b@y.example,,c@z.example");
    EXPECT_EQ(rig.Text(2, L"send"), L"a@x.example,b@y.example,,c@z.example");
}

TEST(MailPage, TheAddressDialogRefusesMoreThanSixtyFourAndASelectionIsCopiedNotMoved) {
    GuiRig rig;
    SetDefaultSettings(rig);
    rig.PutJob(2, SCAN_TO_MAIL, L"Mail");
    std::wstring many;
    for (int i = 0; i < 65; ++i) many += (i ? L"," : L"") + std::to_wstring(i) + L"@x.example";
    PutText(rig, 2, L"send", many.c_str());
    PutText(rig, 2, L"from", L"me@x.example");
    testsupport::ExpectBox(L"Over Max Number Of Registration");
    bool stayed = false;
    LRESULT afterSelect = 0, afterDelete = 0, selectedAfterDelete = LB_ERR;
    std::wstring copied, editAfterDelete, joined;
    DialogHand hand(kEditor, [&](HWND editor) {
        auto addresses = std::make_unique<DialogHand>(L"Add", [&](HWND dialog) {
            HWND list = FindControl(dialog, 1059);
            Click(dialog, IDOK);
            testsupport::WaitForBoxes(1, 5000);
            WaitFor([&] { return ::IsWindowEnabled(dialog) != FALSE; });
            stayed = ::IsWindow(dialog);
            ::SendMessageW(list, LB_SETCURSEL, 3, 0);
            ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1059, LBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(list));
            copied = WindowText(FindControl(dialog, 1009));
            afterSelect = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
            ::SendMessageW(list, LB_SETCURSEL, 0, 0);
            HWND remove = FindControl(dialog, 1006);
            ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1006, BN_CLICKED),
                           reinterpret_cast<LPARAM>(remove));
            afterDelete = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
            selectedAfterDelete = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
            editAfterDelete = WindowText(FindControl(dialog, 1009));
            Click(dialog, IDOK);
            WaitFor([&] { return !::IsWindow(dialog); });
        });
        Click(editor, 1057);
        addresses.reset();
        Click(editor, 1);
    });
    EXPECT_EQ(rig.gui->DoModal(2), S_OK);
    joined = rig.Text(2, L"send");
    EXPECT_TRUE(stayed);
    EXPECT_EQ(copied, L"3@x.example");
    EXPECT_EQ(afterSelect, 65) << "the selected entry stays";
    EXPECT_EQ(afterDelete, 64);
    EXPECT_EQ(selectedAfterDelete, 0);
    EXPECT_EQ(editAfterDelete, L"");
    EXPECT_EQ(joined, many.substr(many.find(L',') + 1));
    EXPECT_EQ(testsupport::BoxesSeen().size(), 1u);
}

TEST(SavePage, TheAccessDialogCutsTypedNamesMasksThePasswordAndStoresOnOkOnly) {
    GuiRig rig;
    SetDefaultSettings(rig);
    rig.PutJob(3, SCAN_TO_PC, L"Share");
    PutText(rig, 3, L"username", L"before");
    const struct {
        int button;
        const wchar_t* user;
    } runs[] = {{IDCANCEL, L"before"}, {IDOK, L"0123456789012345678901234567890123456789"}};
    for (const auto& run : runs) {
        LRESULT mask = 0;
        DialogHand hand(kEditor, [&](HWND editor) {
            auto access = std::make_unique<DialogHand>(L"Access setting", [&](HWND dialog) {
                HWND user = FindControl(dialog, 1083);
                ::SendMessageW(user, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
                Type(user, L"0123456789012345678901234567890123456789");
                Type(FindControl(dialog, 1084), L"secret");
                mask = ::SendMessageW(FindControl(dialog, 1084), EM_GETPASSWORDCHAR, 0, 0);
                testsupport::SavePicture(dialog, L"access-setting");
                Click(dialog, run.button);
                WaitFor([&] { return !::IsWindow(dialog); });
            });
            Click(editor, 1049);
            access.reset();
            Click(editor, 1);
        });
        EXPECT_EQ(rig.gui->DoModal(3), S_OK);
        EXPECT_EQ(mask, '*');
        if (run.button == IDOK) {
            EXPECT_EQ(rig.Text(3, L"username"), std::wstring(run.user).substr(0, 32));
            EXPECT_EQ(rig.Text(3, L"password"), L"secret");
        } else {
            EXPECT_EQ(rig.Text(3, L"username"), L"before");
        }
    }
}

// The job kit's texts are limited in bytes of the system code page. An edit's own limit counts
// characters and lets a text put in whole past it; the byte limit holds that text too.
TEST(ByteLimits, EveryByteLimitedEditHoldsATextPutInWhole) {
    GuiRig rig;
    SetDefaultSettings(rig);
    rig.PutJob(3, SCAN_TO_PC, L"Share");
    rig.PutJob(4, SCAN_TO_MAIL, L"Mail");
    rig.PutJob(5, SCAN_TO_PC_RUNAPP, L"App");
    struct Row {
        const wchar_t* edit;
        int id;
        std::size_t limit;
        std::size_t kept = 0;
    };
    const auto putWhole = [](HWND dialog, Row& row) {
        const std::wstring text(row.limit + 8, L'x');
        SetText(dialog, row.id, text.c_str());
        row.kept = static_cast<std::size_t>(
            ::SendMessageW(FindControl(dialog, row.id), WM_GETTEXTLENGTH, 0, 0));
    };
    Row mail[] = {{L"mail subject", 1034, 1000}};
    Row app[] = {{L"application path", 1079, 260}};
    Row access[] = {{L"access user name", 1083, 32}, {L"access password", 1084, 32}};
    Row copy[] = {{L"copy title", 1085, 40}};
    for (auto [job, rows] : {std::pair{4L, std::span<Row>(mail)}, {5L, std::span<Row>(app)}}) {
        DialogHand hand(kEditor, [&](HWND editor) {
            for (Row& row : rows) putWhole(editor, row);
            Click(editor, IDCANCEL);
        });
        EXPECT_EQ(rig.gui->DoModal(job), S_OK);
    }
    DialogHand editorHand(kEditor, [&](HWND editor) {
        auto accessHand = std::make_unique<DialogHand>(L"Access setting", [&](HWND dialog) {
            for (Row& row : access) putWhole(dialog, row);
            Click(dialog, IDCANCEL);
            WaitFor([&] { return !::IsWindow(dialog); });
        });
        Click(editor, 1049);
        accessHand.reset();
        Click(editor, IDCANCEL);
    });
    EXPECT_EQ(rig.gui->DoModal(3), S_OK);
    DialogHand copyHand(L"Copy", [&](HWND dialog) {
        for (Row& row : copy) putWhole(dialog, row);
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(rig.gui->CopyDialog(3), S_OK);
    for (std::span<const Row> rows : {std::span<const Row>(mail), std::span<const Row>(app),
                                      std::span<const Row>(access), std::span<const Row>(copy)})
        for (const Row& row : rows) EXPECT_EQ(row.kept, row.limit) << testsupport::Narrow(row.edit);
}

TEST(SingleByteTitles, TheModelsWithShortTitlesLimitTheTitleAndAskAboutAnEmptyOne) {
    GuiRig rig;
    Bstr name(L"QX-709");
    rig.jobs->put_scanner_name(name);
    ASSERT_EQ(rig.gui->Initialize(rig.jobs.Get()), S_OK);
    SetDefaultSettings(rig);
    rig.PutJob(4, SCANNER_START, L"Start");
    testsupport::ExpectBox(L"The job title is not input in edit box. Are You Sure?", IDNO);
    LRESULT limit = 0;
    bool stayed = false;
    DialogHand hand(kEditor, [&](HWND editor) {
        limit = ::SendMessageW(FindControl(editor, 1085), EM_GETLIMITTEXT, 0, 0);
        SetText(editor, 1085, L"");
        Click(editor, 1);
        testsupport::WaitForBoxes(1, 5000);
        WaitFor([&] { return ::IsWindowEnabled(editor) != FALSE; });
        stayed = ::IsWindow(editor);
        SetText(editor, 1085, L"Twenty-nine characters long..");
        Click(editor, 1);
    });
    EXPECT_EQ(rig.gui->DoModal(4), S_OK);
    EXPECT_EQ(limit, 29);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(rig.Text(4, L"title"), L"Twenty-nine characters long..");

    Bstr lower(L"qx-709");
    rig.jobs->put_scanner_name(lower);
    ASSERT_EQ(rig.gui->Initialize(rig.jobs.Get()), S_OK);
    DialogHand normal(kEditor, [&](HWND editor) {
        limit = ::SendMessageW(FindControl(editor, 1085), EM_GETLIMITTEXT, 0, 0);
        Click(editor, 2);
    });
    rig.gui->DoModal(4);
    EXPECT_EQ(limit, 40);
}

TEST(ModelConversion, CallsTheOldModelsPluginBesideTheProgramOnly) {
    ::SetEnvironmentVariableW(L"QX_CONVERTED", nullptr);
    enrollui::RunModelConversion("QX-410");
    enrollui::RunModelConversion("QX-258");  // no such plug-in here: nothing happens
    EXPECT_EQ(::GetEnvironmentVariableW(L"QX_CONVERTED", nullptr, 0), 0u);
    enrollui::RunModelConversion("QX-708");
    wchar_t value[8] = {};
    ::GetEnvironmentVariableW(L"QX_CONVERTED", value, 8);
    EXPECT_STREQ(value, L"1");
    EXPECT_EQ(::GetModuleHandleW(L"QX708.dll"), nullptr) << "the plug-in lives for the call only";
}
