/*
 * Sets up the job store and the GUI object through COM for each test and works their dialogs from
 * a second thread. The constructor registers both libraries, empties the store's registry key and
 * then creates the objects, so each rig starts without earlier jobs. A modal dialog blocks the
 * thread that opened it, so a DialogHand waits for the caption on its own thread and acts through
 * the free functions, which find controls by id and use window messages. Click posts its message,
 * while ClickNow, SetText and SelectCombo return after theirs was handled.
 */
#include "GuiRig.h"

#include <gtest/gtest.h>

namespace guitest {

namespace {

// The casts check nothing, so T must match the export's real signature and calling convention.
template <typename T>
T Export(HMODULE module, const char* name) {
    return reinterpret_cast<T>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

void Register(const wchar_t* module) {
    HMODULE library = ::LoadLibraryW(module);
    ASSERT_TRUE(library) << testing::PrintToString(std::wstring(module));
    ASSERT_EQ(Export<HRESULT(WINAPI*)()>(library, "DllRegisterServer")(), S_OK);
}

struct Search {
    const std::wstring* caption;
    HWND found;
};

// TRUE continues the enumeration and FALSE ends it, so the first window with exactly this caption
// is taken.
BOOL CALLBACK FindTopLevel(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    // Tested before the caption, so windows of other processes are neither matched nor sent a
    // message.
    if (process != ::GetCurrentProcessId() || !::IsWindowVisible(window)) return TRUE;
    if (WindowText(window) != *search->caption) return TRUE;
    search->found = window;
    return FALSE;
}

struct ControlSearch {
    int id;
    HWND found;
};

// EnumChildWindows also visits nested children, so controls on a dialog's pages are found from the
// top window. Where pages share an id, the visibility test picks the one on the page being shown.
BOOL CALLBACK FindChild(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<ControlSearch*>(parameter);
    if (::GetDlgCtrlID(window) != search->id || !::IsWindowVisible(window)) return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

GuiRig::GuiRig() {
    ::CoInitialize(nullptr);
    // Registration comes before CoCreateInstance, which looks the classes up by their registered
    // ids.
    Register(L"JobCommon.dll");
    Register(L"JobEnrollUI.dll");
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\Velmo Electronics Inc.\\QX-410-JobKit");
    EXPECT_EQ(::CoCreateInstance(CLSID_Jobs, nullptr, CLSCTX_INPROC_SERVER, IID_IJobs, &jobs),
              S_OK);
    jobs->put_NumOfJob(10);
    Bstr name(L"QX-410");
    jobs->put_scanner_name(name);
    EXPECT_EQ(::CoCreateInstance(CLSID_JobEnrollGUI, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_IJobEnrollGUI, &gui),
              S_OK);
    Bstr source(L"Velmo QX-410 TWAIN");
    gui->put_TwainDriverName(source);
    EXPECT_EQ(gui->Initialize(jobs.Get()), S_OK);
}

void GuiRig::PutJob(long number, long function, const wchar_t* title) {
    ComPtr<IJob> job = Job(number);
    Bstr functionKey(L"function id");
    ASSERT_EQ(job->put_data(functionKey, *Variant::I4(function)), S_OK);
    Bstr titleKey(L"title");
    ASSERT_EQ(job->put_data(titleKey, *Variant::Text(title)), S_OK);
    ASSERT_EQ(job->write(), S_OK);
}

ComPtr<IJob> GuiRig::Job(long number) {
    ComPtr<IJob> job;
    EXPECT_TRUE(SUCCEEDED(jobs->get_Job(number, &job)));
    return job;
}

long GuiRig::Number(long job, const wchar_t* name) {
    Bstr key(name);
    Variant value;
    EXPECT_EQ(Job(job)->get_data(key, &value), S_OK);
    ::VariantChangeType(&value, &value, 0, VT_I4);
    return value.Raw().lVal;
}

std::wstring GuiRig::Text(long job, const wchar_t* name) {
    Bstr key(name);
    Variant value;
    EXPECT_EQ(Job(job)->get_data(key, &value), S_OK);
    // Any value that is not a string comes back as empty text, so an empty result alone does not
    // prove that a string was stored.
    return value.Raw().vt == VT_BSTR ? value.Raw().bstrVal : L"";
}

DialogHand::DialogHand(std::wstring caption, std::function<void(HWND)> act)
    : m_thread([this, caption = std::move(caption), act = std::move(act)] {
          Search search{&caption, nullptr};
          // The wait uses WaitFor's default limit; if no such window appears by then, act is not
          // called and Found() stays false.
          WaitFor([&] {
              ::EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&search));
              return search.found != nullptr;
          });
          if (!search.found) return;
          // Set before act runs, so it says that the dialog appeared, not that act has finished.
          m_found = true;
          act(search.found);
      }) {}

DialogHand::~DialogHand() {
    // act usually refers to locals of the test, so the thread must end before they do; declare
    // them before the hand.
    if (m_thread.joinable()) m_thread.join();
}

HWND FindControl(HWND root, int id) {
    ControlSearch search{id, nullptr};
    ::EnumChildWindows(root, FindChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// GetFocus would see only the calling thread's focus, and a hand runs on another thread than the
// dialog.
HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

std::wstring WindowText(HWND window) {
    // Longer texts are cut to 511 characters. A window that does not answer within 5 s gives an
    // empty text instead of blocking the hand.
    wchar_t text[512] = {};
    ::SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 5000,
                          nullptr);
    return text;
}

void SetText(HWND root, int id, const wchar_t* text) {
    HWND control = FindControl(root, id);
    ASSERT_TRUE(control) << id;
    ::SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

// Posting keeps the caller free when the button opens a modal dialog. The message goes to the
// control's direct parent, which may be a page inside root.
void Click(HWND root, int id) {
    HWND control = FindControl(root, id);
    ASSERT_TRUE(control) << id;
    ::PostMessageW(::GetParent(control), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(control));
}

void ClickNow(HWND root, int id) {
    HWND control = FindControl(root, id);
    ASSERT_TRUE(control) << id;
    ::SendMessageW(::GetParent(control), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(control));
}

// CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE that a user's choice would cause
// is sent after it.
void SelectCombo(HWND root, int id, int index) {
    HWND control = FindControl(root, id);
    ASSERT_TRUE(control) << id;
    ::SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageW(::GetParent(control), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(control));
}

// The default gives 5000 / 50 = 100 polls plus a last one after the final sleep. Time spent inside
// done() is not counted, and below 50 ms done() is asked just once.
bool WaitFor(const std::function<bool()>& done, int milliseconds) {
    for (int i = 0; i < milliseconds / 50; ++i) {
        if (done()) return true;
        ::Sleep(50);
    }
    return done();
}

}  // namespace guitest
