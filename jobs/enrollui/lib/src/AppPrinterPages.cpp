// The application page and the printer page of the job editor.

#include <cstdint>
#include <vector>

#include "Controls.h"
#include "Pages.h"
#include "PrintDialog.h"
#include <commdlg.h>

#include "FileDialogs.h"
#include "enrollui/base/Errors.h"
#include "enrollui/base/JobValues.h"
#include "enrollui/base/Localizer.h"
#include "enrollui/base/Services.h"

namespace enrollui {

namespace {
constexpr std::size_t kPathLimit = 260;  // bytes, as the exchange counts them

/// The program that opens a job's saved images.
class CAppSettingPage final : public CJobPage {
public:
    explicit CAppSettingPage(CJobEditorServices& editor) : CJobPage(editor, IDD_APP_PAGE) {}

    void Load() override { m_path = GetString(Editor().Job(), "app path"); }

    void Store() override {
        if (!::GetParent(Window())) throw TextError{"no memory"};
        UpdateData(true);
        PutString(Editor().Job(), "app path", m_path);
    }

protected:
    void DoDataExchange(CExchange& dx) override {
        dx.Text(IDC_APP_PATH, m_path, kPathLimit);
        if (!dx.Saving()) LimitTextBytes(IDC_APP_PATH, kPathLimit);
    }

    BOOL OnInit() override {
        SetLookupText(IDC_APP_LABEL, "&Application");
        SetLookupText(IDC_APP_SETTING, "Se&tting...");
        SetLookupText(IDC_APP_CLEAR, "C&lear");
        return TRUE;
    }

    bool HandleCommand(int id, int code) override {
        if (code != BN_CLICKED) return false;
        if (id == IDC_APP_SETTING) {
            FileDialogRequest request;
            request.filter = LookupText("Program|*.exe|All Files|*.*||");
            request.defaultExtension = ".exe";
            request.title = LookupText("Please select the application to use.");
            request.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
            UpdateData(true);
            std::string chosen;
            if (ChooseFile(Window(), request, chosen)) {
                m_path = chosen;
                UpdateData(false);
            }
            return true;
        }
        if (id == IDC_APP_CLEAR) {
            m_path.clear();
            UpdateData(false);
            return true;
        }
        return false;
    }

private:
    std::string m_path;
};

/// The printer, paper and copies of a print job, and whether it prints at actual size.
class CPrinterSettingPage final : public CJobPage {
public:
    explicit CPrinterSettingPage(CJobEditorServices& editor) : CJobPage(editor, IDD_PRINTER_PAGE) {}

    void Load() override {
        std::vector<std::uint8_t> devnames, devmode;
        if (!StoredPrinter(devnames, devmode)) {
            StoreDefaultPrinter();
        } else {
            m_printerName = DeviceName(devnames);
        }
        m_printSize = GetLong(Editor().Job(), "printsize");
    }

    void Store() override {
        if (!::GetParent(Window())) throw TextError{"no memory"};
        UpdateData(true);
        std::vector<std::uint8_t> devnames, devmode;
        if (!StoredPrinter(devnames, devmode)) StoreDefaultPrinter();
        PutLong(Editor().Job(), "printsize", m_printSize);
    }

protected:
    void DoDataExchange(CExchange& dx) override {
        dx.Text(IDC_PRINTER_NAME, m_printerName);
        dx.Radio(IDC_PRINT_ACTUAL_SIZE, m_printSize);
    }

    BOOL OnInit() override {
        if (m_printerName.empty()) {
            PrintState state;
            if (RunPrintDialog(Window(), true, state)) m_printerName = DeviceName(state.devnames);
            UpdateData(false);
        }
        SetLookupText(IDC_PRINTER_LABEL, "Printer");
        SetLookupText(IDC_PRINTER_SETTING, "&Printer setting...");
        SetLookupText(IDC_PRINT_FORMAT_LABEL, "Print format:");
        SetLookupText(IDC_PRINT_ACTUAL_SIZE, "A&ctual size");
        SetLookupText(IDC_PRINT_FIT, "F&it to paper");
        return TRUE;
    }

    bool HandleCommand(int id, int code) override {
        if (id != IDC_PRINTER_SETTING || code != BN_CLICKED) return false;
        UpdateData(true);
        const std::string caption = LookupText("Error");
        try {
            if (!::GetParent(Window())) throw TextError{"no memory"};
            PrintState state;
            if (StoredPrinter(state.devnames, state.devmode)) {
                IJob& job = Editor().Job();
                state.flags = static_cast<DWORD>(GetLong(job, "Flags"));
                state.fromPage = static_cast<WORD>(GetLong(job, "nFromPage"));
                state.toPage = static_cast<WORD>(GetLong(job, "nToPage"));
                state.minPage = static_cast<WORD>(GetLong(job, "nMinPage"));
                state.maxPage = static_cast<WORD>(GetLong(job, "nMaxPage"));
                state.copies = static_cast<WORD>(GetLong(job, "nCopies"));
            } else {
                state.devnames.clear();
                state.devmode.clear();
            }
            if (!RunPrintDialog(Window(), false, state)) return true;
            StoreResult(state);
            UpdateData(false);
        } catch (...) {
            ShowCaughtFailure(Window(), caption);
        }
        return true;
    }

private:
    /// The job's stored blocks; false when either is absent or does not hold what it declares,
    /// which counts as no printer.
    bool StoredPrinter(std::vector<std::uint8_t>& devnames, std::vector<std::uint8_t>& devmode) {
        CVariant names, mode;
        GetValue(Editor().Job(), "devname", names);
        GetValue(Editor().Job(), "devmode", mode);
        if (names.IsEmpty() || mode.IsEmpty()) return false;
        devnames = VariantBytes(names.Get());
        devmode = VariantBytes(mode.Get());
        return IsValidDevNames(devnames) && IsValidDevMode(devmode);
    }

    void StoreDefaultPrinter() {
        PrintState state;
        if (RunPrintDialog(Editor().EditorWindow(), true, state)) StoreResult(state);
    }

    void StoreResult(const PrintState& state) {
        IJob& job = Editor().Job();
        m_printerName = DeviceName(state.devnames);
        CVariant mode, names;
        Check(BytesToVariant(state.devmode, mode.Get()));
        PutValue(job, "devmode", mode.Get());
        Check(BytesToVariant(state.devnames, names.Get()));
        PutValue(job, "devname", names.Get());
        PutLong(job, "Flags", static_cast<std::int32_t>(state.flags & ~kUnstoredPrintFlags));
        PutLong(job, "nFromPage", state.fromPage);
        PutLong(job, "nToPage", state.toPage);
        PutLong(job, "nMinPage", state.minPage);
        PutLong(job, "nMaxPage", state.maxPage);
        PutLong(job, "nCopies", state.copies);
        PutString(job, "printername", m_printerName);
    }

    std::string m_printerName;
    int m_printSize = 0;
};

}  // namespace

std::unique_ptr<CJobPage> MakeAppSettingPage(CJobEditorServices& editor) {
    return std::make_unique<CAppSettingPage>(editor);
}

std::unique_ptr<CJobPage> MakePrinterSettingPage(CJobEditorServices& editor) {
    return std::make_unique<CPrinterSettingPage>(editor);
}

}  // namespace enrollui
