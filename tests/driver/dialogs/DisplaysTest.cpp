#include <gtest/gtest.h>

#include "DialogRig.h"
#include "dialogs/CustCtrl.h"
#include "dialogs/Engine.h"
#include "testsupport/Picture.h"

using namespace dialogtest;

TEST(Displays, BadgeIconLinkAndAnimation) {
    DialogDriver driver;
    struct {
        std::string notice, link, linkAfter;
        std::int32_t afterClick = 0, afterWrap = 0;
    } seen;
    sdk::SDKDlgParamsC record;
    record.m_pDriver = &driver;
    record.m_szTemplate = "DISPLAYSDLG";
    sdk::SDKSetCurrentDialogDriver(&driver);
    driver.AcquireDialogClasses();
    {
        Script script("Displays", {[&] {
                          HWND dialog = FindDialog("Displays");
                          testsupport::SavePicture(dialog, L"displays");
                          HWND badge = ::GetDlgItem(dialog, 501);
                          HWND notice = ::FindWindowExA(badge, nullptr, "STATIC", nullptr);
                          char text[200] = {};
                          ::GetWindowTextA(notice, text, sizeof text);
                          seen.notice = text;
                          seen.link = ItemText(dialog, 503);
                          HWND icon = ::GetDlgItem(dialog, 502);
                          ::SendMessageA(icon, WM_KEYDOWN, VK_SPACE, 0);
                          seen.afterClick = driver.mode.GetLong(0);
                          seen.linkAfter = ItemText(dialog, 503);
                          ::SendMessageA(icon, WM_KEYDOWN, VK_SPACE, 0);
                          ::SendMessageA(icon, WM_KEYDOWN, VK_SPACE, 0);
                          seen.afterWrap = driver.mode.GetLong(0);
                          Click(dialog, IDOK);
                      }});
        ::DialogBoxParamA(sdk::SDKDialogModule(), "DISPLAYSDLG", nullptr, sdk::SDKDialogFunc,
                          reinterpret_cast<LPARAM>(&record));
    }
    driver.ReleaseDialogClasses();
    sdk::SDKSetCurrentDialogDriver(nullptr);
    EXPECT_EQ(seen.notice,
              "This driver was written to be compatible with ISIS(R) but has not been certified by "
              "ZuvudUzidir.");
    EXPECT_EQ(seen.link, "1");
    EXPECT_EQ(seen.afterClick, 2);
    EXPECT_EQ(seen.linkAfter, "2");
    EXPECT_EQ(seen.afterWrap, 1);  // the last choice steps to the first
}
