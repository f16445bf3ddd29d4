#include <gtest/gtest.h>

#include <commctrl.h>

#include "DialogRig.h"
#include "dialogs/CustCtrl.h"
#include "dialogs/Engine.h"
#include "testsupport/Picture.h"
#include "testsupport/Watcher.h"

using namespace dialogtest;

namespace {

INT_PTR RunNumbers(DialogDriver& driver, std::deque<std::function<void()>> steps) {
    sdk::SDKDlgParamsC record;
    record.m_pDriver = &driver;
    record.m_szTemplate = "NUMERICDLG";
    sdk::SDKSetCurrentDialogDriver(&driver);
    driver.AcquireDialogClasses();
    Script script("Numbers", std::move(steps));
    const INT_PTR result = ::DialogBoxParamA(sdk::SDKDialogModule(), "NUMERICDLG", nullptr,
                                             sdk::SDKDialogFunc, reinterpret_cast<LPARAM>(&record));
    driver.ReleaseDialogClasses();
    sdk::SDKSetCurrentDialogDriver(nullptr);
    return result;
}

HWND Inner(HWND dialog, int id) { return ::GetWindow(::GetDlgItem(dialog, id), GW_CHILD); }

/// Types `text` into an edit control and leaves it, as the user's Tab would.
void TypeAndLeave(HWND dialog, int id, const char* text) {
    HWND host = ::GetDlgItem(dialog, id);
    HWND edit = Inner(dialog, id);
    ::SetWindowTextA(edit, text);  // the edit tells its host EN_CHANGE
    ::SendMessageA(host, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(edit), EN_KILLFOCUS),
                   reinterpret_cast<LPARAM>(edit));
}

void Spin(HWND dialog, int id, int delta) {
    HWND host = ::GetDlgItem(dialog, id);
    HWND upDown = ::FindWindowExA(host, nullptr, UPDOWN_CLASSA, nullptr);
    NMUPDOWN change = {};
    change.hdr.hwndFrom = upDown;
    change.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(upDown));
    change.hdr.code = UDN_DELTAPOS;
    change.iPos = static_cast<int>(::SendMessageA(upDown, UDM_GETPOS32, 0, 0));
    change.iDelta = delta;
    ::SendMessageA(host, WM_NOTIFY, change.hdr.idFrom, reinterpret_cast<LPARAM>(&change));
}

void Scroll(HWND dialog, int id, int code, UINT message = WM_HSCROLL) {
    ::SendMessageA(::GetDlgItem(dialog, id), message, MAKEWPARAM(code, 0),
                   reinterpret_cast<LPARAM>(Inner(dialog, id)));
}

}  // namespace

TEST(Numeric, SliderEditSpinAndScrollBarShareTheirTags) {
    DialogDriver driver;
    struct {
        LRESULT sliderStart = -1, sliderAfterType = -1;
        std::int32_t afterPage = 0, afterType = 0, afterBadText = 0;
        std::string editAfterPage;
        std::int32_t spinUp = 0, spinBeyond = 0, scrollLeft = 0, scrollRight = 0;
    } seen;
    testsupport::ExpectBox(L"");  // the refused texts are told
    RunNumbers(driver, {[&] {
                   HWND dialog = FindDialog("Numbers");
                   testsupport::SavePicture(dialog, L"numeric");
                   seen.sliderStart = ::SendMessageA(Inner(dialog, 301), TBM_GETPOS, 0, 0);
                   Scroll(dialog, 301, SB_PAGERIGHT);
                   seen.afterPage = driver.resolution.GetLong(0);
                   char text[32] = {};
                   ::GetWindowTextA(Inner(dialog, 302), text, sizeof text);
                   seen.editAfterPage = text;
                   TypeAndLeave(dialog, 302, "400");
                   seen.afterType = driver.resolution.GetLong(0);
                   seen.sliderAfterType = ::SendMessageA(Inner(dialog, 301), TBM_GETPOS, 0, 0);
                   TypeAndLeave(dialog, 302, "abc");
                   TypeAndLeave(dialog, 302, "9999");
                   seen.afterBadText = driver.resolution.GetLong(0);
                   Spin(dialog, 303, 1);
                   seen.spinUp = driver.mode.GetLong(0);
                   Spin(dialog, 303, 1);
                   Spin(dialog, 303, 1);  // beyond the last item: a beep, nothing else
                   seen.spinBeyond = driver.mode.GetLong(0);
                   Scroll(dialog, 304, SB_LEFT);
                   seen.scrollLeft = driver.mode.GetLong(0);
                   Scroll(dialog, 304, SB_RIGHT);
                   seen.scrollRight = driver.mode.GetLong(0);
                   Click(dialog, IDOK);
               }});
    EXPECT_EQ(seen.sliderStart, 250);  // 300 dpi is item 250 of 50..600
    EXPECT_EQ(seen.afterPage, 310);
    EXPECT_EQ(seen.editAfterPage, "310");
    EXPECT_EQ(seen.afterType, 400);
    EXPECT_EQ(seen.sliderAfterType, 350);
    EXPECT_EQ(seen.afterBadText, 400);  // neither "abc" nor "9999" reached the tag
    EXPECT_EQ(testsupport::BoxesSeen().size(), 2u);
    EXPECT_EQ(seen.spinUp, 2);
    EXPECT_EQ(seen.spinBeyond, 3);
    EXPECT_EQ(seen.scrollLeft, 1);
    EXPECT_EQ(seen.scrollRight, 3);
}
