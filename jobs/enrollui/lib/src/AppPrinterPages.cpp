// The application page and the printer page of the job editor.

#include "Pages.h"
#include "common/Interaction.h"
#include "common/NotYetBuilt.h"
#include "enrollui/base/Errors.h"
#include "enrollui/base/JobValues.h"
#include "enrollui/base/Localizer.h"

namespace enrollui {

namespace {

constexpr int kPathEdit = 1079;
constexpr int kPathLimit = 260;

/// A file-dialog filter from its "description|pattern|...||" form.
std::wstring FilterFrom(const std::string& pairs) {
    std::wstring filter = Widen(pairs);
    for (wchar_t& c : filter)
        if (c == L'|') c = L'\0';
    return filter;
}

/// The program that opens a job's saved images.
class CAppSettingPage final : public CJobPage {
public:
    explicit CAppSettingPage(CJobEditorServices& editor) : CJobPage(editor, 112) {}

    void Load() override { m_path = GetString(Editor().Job(), "app path"); }

    void Store() override {
        if (!::GetParent(Window())) throw TextError{"no memory"};
        UpdateData(true);
        PutString(Editor().Job(), "app path", m_path);
    }

protected:
    void DoDataExchange(CExchange& dx) override {
        dx.Text(kPathEdit, m_path, kPathLimit);
        if (!dx.Saving()) ::SendMessageW(Item(kPathEdit), EM_LIMITTEXT, kPathLimit, 0);
    }

    BOOL OnInit() override {
        SetLookupText(1042, "&Application");
        SetLookupText(1041, "Se&tting...");
        SetLookupText(1043, "C&lear");
        return TRUE;
    }

    bool HandleCommand(int id, int code) override {
        if (code != BN_CLICKED) return false;
        if (id == 1041) {
            const std::wstring filter = FilterFrom(LookupText("Program|*.exe|All Files|*.*||"));
            UpdateData(true);
            std::wstring chosen;
            if (qx::ChooseFileToOpen(Window(), filter.c_str(), chosen)) {
                m_path = Narrow(chosen.c_str());
                UpdateData(false);
            }
            return true;
        }
        if (id == 1043) {
            m_path.clear();
            UpdateData(false);
            return true;
        }
        return false;
    }

private:
    std::string m_path;
};

/// The printer, paper and copies of a print job.
class CPrinterSettingPage final : public CJobPage {
public:
    explicit CPrinterSettingPage(CJobEditorServices& editor) : CJobPage(editor, 111) {}
    void Load() override { qx::NotYetBuilt("printer settings page"); }
    void Store() override { qx::NotYetBuilt("printer settings page"); }
};

}  // namespace

std::unique_ptr<CJobPage> MakeAppSettingPage(CJobEditorServices& editor) {
    return std::make_unique<CAppSettingPage>(editor);
}

std::unique_ptr<CJobPage> MakePrinterSettingPage(CJobEditorServices& editor) {
    return std::make_unique<CPrinterSettingPage>(editor);
}

}  // namespace enrollui
