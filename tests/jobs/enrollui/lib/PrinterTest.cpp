// The printer page, in an editor run from the library's code with a print dialog of the test's.

#include <gtest/gtest.h>

#include <cstring>

#include "Dialogs.h"
#include "GuiRig.h"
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
        Click(editor, 1039);
        WaitFor([&] { return WindowText(FindControl(editor, 1086)) == L"Second Printer"; });
        ::Sleep(200);  // the page shows the rest of its data after the name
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
    enrollui::SetPrintDialogFn(nullptr);
    EXPECT_EQ(first, L"Default Printer");
    EXPECT_EQ(second, L"Second Printer");
    EXPECT_EQ(rig.Text(2, L"printername"), L"Second Printer");
    EXPECT_EQ(rig.Number(2, L"printsize"), PAPERSIZE);
    EXPECT_EQ(rig.Number(2, L"nCopies"), 2);
    EXPECT_EQ(rig.Number(2, L"Flags") & 0x3F400, 0);
}
