#include <gtest/gtest.h>

#include "DialogRig.h"
#include "dialogs/CustCtrl.h"
#include "dialogs/Displays.h"
#include "dialogs/Engine.h"
#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/Text.h"
#include "testsupport/Picture.h"

using namespace dialogtest;

TEST(Displays, BadgeIconLinkAndAnimation) {
    DialogDriver driver;
    struct {
        std::string notice, link, linkAfter;
        std::int32_t afterClick = 0, afterWrap = 0;
        SIZE picture = {};
        HANDLE first = nullptr, second = nullptr, last = nullptr;
        HANDLE longFirst = nullptr, longSecond = nullptr;
    } seen;
    const auto shown = [](HWND icon) {
        return reinterpret_cast<HANDLE>(
            ::SendMessageA(::GetWindow(icon, GW_CHILD), STM_GETIMAGE, IMAGE_BITMAP, 0));
    };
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
                          HWND longNamed = ::GetDlgItem(dialog, 505);
                          seen.first = shown(icon);
                          seen.longFirst = shown(longNamed);
                          BITMAP bitmap = {};
                          if (::GetObjectA(seen.first, sizeof bitmap, &bitmap))
                              seen.picture = {bitmap.bmWidth, bitmap.bmHeight};
                          ::SendMessageA(icon, WM_KEYDOWN, VK_SPACE, 0);
                          seen.second = shown(icon);
                          seen.longSecond = shown(longNamed);
                          seen.afterClick = driver.mode.GetLong(0);
                          seen.linkAfter = ItemText(dialog, 503);
                          ::SendMessageA(icon, WM_KEYDOWN, VK_SPACE, 0);
                          ::SendMessageA(icon, WM_KEYDOWN, VK_SPACE, 0);
                          seen.afterWrap = driver.mode.GetLong(0);
                          seen.last = shown(icon);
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
    // The icon's picture is named by its prefix and value, in capitals without spaces ("PIC1"),
    // at its natural size; the next value brings the next picture.
    EXPECT_EQ(seen.picture.cx, 40);
    EXPECT_EQ(seen.picture.cy, 32);
    EXPECT_NE(seen.second, nullptr);
    EXPECT_NE(seen.second, seen.first);
    // Names that differ only beyond their 31st character are other pictures.
    EXPECT_NE(seen.longFirst, nullptr);
    EXPECT_NE(seen.longSecond, nullptr);
    EXPECT_NE(seen.longSecond, seen.longFirst);
    // The picture shown last belongs to the control and goes with it.
    ASSERT_NE(seen.last, nullptr);
    EXPECT_EQ(::GetObjectType(seen.last), 0u);
}

namespace {

/// Opens the displays dialog and runs `look` in it.
void InDisplays(DialogDriver& driver, const std::function<void(HWND dialog)>& look) {
    sdk::SDKDlgParamsC record;
    record.m_pDriver = &driver;
    record.m_szTemplate = "DISPLAYSDLG";
    sdk::SDKSetCurrentDialogDriver(&driver);
    driver.AcquireDialogClasses();
    {
        Script script("Displays", {[&] {
                          HWND dialog = FindDialog("Displays");
                          look(dialog);
                          Click(dialog, IDOK);
                      }});
        ::DialogBoxParamA(sdk::SDKDialogModule(), "DISPLAYSDLG", nullptr, sdk::SDKDialogFunc,
                          reinterpret_cast<LPARAM>(&record));
    }
    driver.ReleaseDialogClasses();
    sdk::SDKSetCurrentDialogDriver(nullptr);
}

/// What an animation window shows: the pixels on a circle through the badge's ring.
std::vector<COLORREF> RingPixels(HWND animation) {
    ::UpdateWindow(animation);
    HDC dc = ::GetDC(animation);
    std::vector<COLORREF> pixels;
    for (int degrees = 0; degrees < 360; degrees += 15) {
        const double angle = degrees * 3.14159265358979 / 180;
        const int x = static_cast<int>(39.5 + 33 * std::cos(angle));
        const int y = 78 - static_cast<int>(39 + 33 * std::sin(angle));
        pixels.push_back(::GetPixel(dc, x, y));
    }
    ::ReleaseDC(animation, dc);
    return pixels;
}

}  // namespace

// The badge shows only when the toolkit's check finds a valid trailer (state 2) whose text begins
// with "1"; it animates its four frames, one a tick, and wraps. Any other answer shows the notice.
TEST(Displays, TheBadgeShowsOnlyForAValidTrailerWhoseTextBeginsWithOne) {
    const struct {
        std::int32_t state;
        const char* text;
        bool badge;
    } cases[] = {{2, "1 certified", true},
                 {2, "0 revoked", false},
                 {1, "1 certified", false},
                 {2, "", false},
                 {0, "", false}};
    char module[MAX_PATH] = {};
    ::GetModuleFileNameA(sdk::SDKDialogModule(), module, sizeof module);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " \"" << c.text << "\"");
        std::vector<std::string> asked;
        sdk::SetCertificationCheck([&](const std::string& path) {
            asked.push_back(path);
            return sdk::SDKCertification{c.state, c.text};
        });
        DialogDriver driver;
        std::string childClass, notice;
        int noticeId = 0;
        std::vector<std::vector<COLORREF>> frames;
        bool ticking = false;
        InDisplays(driver, [&](HWND dialog) {
            HWND badge = ::GetDlgItem(dialog, 501);
            HWND child = ::GetWindow(badge, GW_CHILD);
            childClass = sdk::GetClassNameString(child);
            if (HWND text = ::FindWindowExA(badge, nullptr, "STATIC", nullptr)) {
                notice = sdk::GetWindowTextString(text, 200);
                noticeId = ::GetDlgCtrlID(text);
            }
            if (childClass != "PixAnimateCtrlNew") return;
            frames.push_back(RingPixels(child));
            for (int tick = 0; tick < 4; ++tick) {
                ::SendMessageA(child, WM_TIMER, 1, 0);
                frames.push_back(RingPixels(child));
            }
            ticking = ::KillTimer(child, 1) != FALSE;
        });
        sdk::SetCertificationCheck(nullptr);
        EXPECT_EQ(asked, std::vector<std::string>{module});
        if (c.badge) {
            EXPECT_EQ(childClass, "PixAnimateCtrlNew");
            EXPECT_TRUE(ticking);
            ASSERT_EQ(frames.size(), 5u);
            EXPECT_NE(frames[1], frames[0]);
            EXPECT_NE(frames[2], frames[1]);
            EXPECT_EQ(frames[4], frames[0]) << "the fourth tick wraps to the first frame";
        } else {
            EXPECT_EQ(notice,
                      "This driver was written to be compatible with ISIS(R) but has not been "
                      "certified by ZuvudUzidir.");
            EXPECT_EQ(noticeId, 501) << "the notice carries the template's control id";
        }
    }
}

// An animation window of one frame shows it and runs no timer.
TEST(Displays, AnAnimationOfOneFrameRunsNoTimer) {
    DialogDriver driver;
    driver.AcquireDialogClasses();
    HWND animation = ::CreateWindowExA(0, "PixAnimateCtrlNew", "", WS_POPUP | WS_VISIBLE, 0, 0, 130,
                                       79, nullptr, nullptr, sdk::SDKDialogModule(), nullptr);
    ASSERT_NE(animation, nullptr);
    const BITMAPINFOHEADER* const* badge = sdk::SDKBadgeFrames();
    ::SendMessageA(animation, 0x43C, 1, reinterpret_cast<LPARAM>(badge));
    const std::vector<COLORREF> shown = RingPixels(animation);
    const bool ticking = ::KillTimer(animation, 1) != FALSE;
    ::DestroyWindow(animation);
    driver.ReleaseDialogClasses();
    EXPECT_FALSE(ticking);
    EXPECT_NE(std::count(shown.begin(), shown.end(), RGB(255, 255, 255)),
              static_cast<std::ptrdiff_t>(shown.size()))
        << "the frame is painted";
}

namespace {

/// The window that a click at `screen` reaches: the deepest visible child there, passed up while
/// it lets the click through (HTTRANSPARENT), as the system routes a user's click.
HWND ClickTarget(HWND dialog, POINT screen) {
    HWND target = dialog;
    for (;;) {
        POINT client = screen;
        ::ScreenToClient(target, &client);
        HWND child = ::ChildWindowFromPointEx(target, client, CWP_SKIPINVISIBLE);
        if (!child || child == target) break;
        target = child;
    }
    while (target != dialog &&
           ::SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTTRANSPARENT)
        target = ::GetParent(target);
    return target;
}

}  // namespace

TEST(Displays, AClickOnTheHotLinkOpensItsTarget) {
    DialogDriver driver;
    std::vector<std::string> opened;
    sdk::SetLinkOpenFn([&](HWND, const std::string& target) { opened.push_back(target); });
    sdk::SDKDlgParamsC record;
    record.m_pDriver = &driver;
    record.m_szTemplate = "DISPLAYSDLG";
    sdk::SDKSetCurrentDialogDriver(&driver);
    driver.AcquireDialogClasses();
    {
        Script script(
            "Displays", {[&] {
                HWND dialog = FindDialog("Displays");
                HWND link = ::GetDlgItem(dialog, 503);
                RECT box = {};
                ::GetWindowRect(link, &box);
                const POINT centre = {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
                HWND target = ClickTarget(dialog, centre);
                POINT client = centre;
                ::ScreenToClient(target, &client);
                const LPARAM at = MAKELPARAM(client.x, client.y);
                ::SendMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, at);
                ::SendMessageA(target, WM_LBUTTONUP, 0, at);
                Click(dialog, IDOK);
            }});
        ::DialogBoxParamA(sdk::SDKDialogModule(), "DISPLAYSDLG", nullptr, sdk::SDKDialogFunc,
                          reinterpret_cast<LPARAM>(&record));
    }
    driver.ReleaseDialogClasses();
    sdk::SDKSetCurrentDialogDriver(nullptr);
    sdk::SetLinkOpenFn(nullptr);
    EXPECT_EQ(opened, std::vector<std::string>{"http://localhost/"});
}

TEST(Colours, APropertiesBlockColoursAControlAndTheTagsOwnColourWins) {
    DialogDriver driver;
    struct Colours {
        COLORREF text = 0, back = 0;
    };
    std::vector<Colours> seen;
    sdk::SDKDlgParamsC record;
    record.m_pDriver = &driver;
    record.m_szTemplate = "COLOURDLG";
    sdk::SDKSetCurrentDialogDriver(&driver);
    driver.AcquireDialogClasses();
    {
        Script script("Colours", {[&] {
                          HWND dialog = FindDialog("Colours");
                          testsupport::SavePicture(dialog, L"colours");
                          HDC dc = ::CreateCompatibleDC(nullptr);
                          for (const int id : {801, 802, 803}) {
                              HWND host = ::GetDlgItem(dialog, id);
                              ::SendMessageA(host, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                             reinterpret_cast<LPARAM>(::GetWindow(host, GW_CHILD)));
                              seen.push_back({::GetTextColor(dc), ::GetBkColor(dc)});
                          }
                          ::DeleteDC(dc);
                          Click(dialog, IDOK);
                      }});
        ::DialogBoxParamA(sdk::SDKDialogModule(), "COLOURDLG", nullptr, sdk::SDKDialogFunc,
                          reinterpret_cast<LPARAM>(&record));
    }
    driver.ReleaseDialogClasses();
    sdk::SDKSetCurrentDialogDriver(nullptr);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].text, 0x0000FFu);  // the block's colours
    EXPECT_EQ(seen[0].back, 0x00FFFFu);
    EXPECT_EQ(seen[1].text, RGB(0, 128, 0));                // the tag's own colour over the block's
    EXPECT_EQ(seen[2].text, ::GetSysColor(COLOR_BTNTEXT));  // neither: the button colours
    EXPECT_EQ(seen[2].back, ::GetSysColor(COLOR_BTNFACE));
}

// A colour value is a colour name, then a system colour name, each found by its beginning, then
// "0x" and hexadecimal digits, else a decimal number; a block sets only the colours it gives a
// value, and a later name that begins an earlier one's gives that property its value.
TEST(Colours, AValueIsANameASystemColourOrANumber) {
    const struct {
        const char* text;
        COLORREF colour;
    } values[] = {
        {"gr", RGB(0, 255, 0)},
        {"COLOR_3D", ::GetSysColor(COLOR_3DDKSHADOW)},
        {"0X1f", 31},
        {"255", RGB(255, 0, 0)},
        {" -0", 0},
        {"purple", 0},
    };
    for (const auto& v : values)
        EXPECT_EQ(sdk::SDKCustCtrlC::ParseColor(v.text), v.colour) << v.text;

    struct Bare : sdk::SDKCustCtrlC {
        void Refresh() override {}
    };
    const struct {
        const char* text;
        bool any;
        COLORREF textColour, backColour;  // kNoTagColor: the control's own default kept
    } blocks[] = {
        {"Tag<?xml?><properties textcolorX='red' textcolor='blue' />", true, RGB(0, 0, 255),
         sdk::kNoTagColor},
        {"Tag<?xml?><properties textcolor=\"\" backcolor='yellow' />", true, sdk::kNoTagColor,
         RGB(255, 255, 0)},
        {"Tag<?xml?><properties textcolor='red'>", false, sdk::kNoTagColor, sdk::kNoTagColor},
    };
    for (const auto& b : blocks) {
        Bare control;
        const COLORREF text = control.m_crText, back = control.m_crBack;
        EXPECT_EQ(control.ApplyProperties(b.text), b.any) << b.text;
        EXPECT_EQ(control.m_crText, b.textColour == sdk::kNoTagColor ? text : b.textColour)
            << b.text;
        EXPECT_EQ(control.m_crBack, b.backColour == sdk::kNoTagColor ? back : b.backColour)
            << b.text;
    }
}

// A static shows its tag's linked controls with itself, also in the tag-information mode, where
// it shows the tag's number in place of its text.
TEST(Statics, ShowTheirLinkedControlsWithThemselves) {
    for (const bool tagInfo : {false, true}) {
        SCOPED_TRACE(tagInfo);
        DialogDriver driver;
        driver.m_Dialog.m_bShowTagInfo = tagInfo;
        std::string text;
        bool labelShown = false;
        sdk::SDKDlgParamsC record;
        record.m_pDriver = &driver;
        record.m_szTemplate = "LINKEDDLG";
        sdk::SDKSetCurrentDialogDriver(&driver);
        driver.AcquireDialogClasses();
        {
            Script script("Label links", {[&] {
                              HWND dialog = FindDialog("Label links");
                              text = ItemText(dialog, 805);
                              labelShown = ::IsWindowVisible(::GetDlgItem(dialog, 804)) != 0;
                              Click(dialog, IDOK);
                          }});
            ::DialogBoxParamA(sdk::SDKDialogModule(), "LINKEDDLG", nullptr, sdk::SDKDialogFunc,
                              reinterpret_cast<LPARAM>(&record));
        }
        driver.ReleaseDialogClasses();
        sdk::SDKSetCurrentDialogDriver(nullptr);
        EXPECT_EQ(text, tagInfo ? "Tag#2008" : "0");
        EXPECT_TRUE(labelShown);
    }
}

namespace {

/// A driver with a tag that has a name but no number.
class NoIdDriver : public DialogDriver {
public:
    NoIdDriver() : noId(*this, "NoId", 0, sdktest::Range(0, 1, 1, 0)) {
        noId.Initialize();
        noId.SetDefault();
    }
    sdktest::LongTag noId;
};

}  // namespace

// "#n" and "#-n" show text n of the string table and bind no tag, so the tag-information mode
// leaves them as they are; there a tag without a number shows "Tag[" and its name.
TEST(Statics, AStringNumberShowsThatTextOfTheStringTable) {
    for (const bool tagInfo : {false, true}) {
        SCOPED_TRACE(tagInfo);
        NoIdDriver driver;
        driver.m_Dialog.m_bShowTagInfo = tagInfo;
        std::string plain, negated, noId;
        sdk::SDKDlgParamsC record;
        record.m_pDriver = &driver;
        record.m_szTemplate = "STRINGSDLG";
        sdk::SDKSetCurrentDialogDriver(&driver);
        driver.AcquireDialogClasses();
        {
            Script script("Strings", {[&] {
                              HWND dialog = FindDialog("Strings");
                              plain = ItemText(dialog, 811);
                              negated = ItemText(dialog, 812);
                              noId = ItemText(dialog, 813);
                              Click(dialog, IDOK);
                          }});
            ::DialogBoxParamA(sdk::SDKDialogModule(), "STRINGSDLG", nullptr, sdk::SDKDialogFunc,
                              reinterpret_cast<LPARAM>(&record));
        }
        driver.ReleaseDialogClasses();
        sdk::SDKSetCurrentDialogDriver(nullptr);
        EXPECT_EQ(plain, "Runs the test function");
        EXPECT_EQ(negated, "Runs the test function");
        EXPECT_EQ(noId, tagInfo ? "Tag[NoId]" : "0");
    }
}

TEST(CheckList, RowsSwitchTheirTagsAndSelectTheListTagsText) {
    DialogDriver driver;
    struct {
        int rows = 0;
        std::int32_t checkAfterClick = 0, singleAfterSpace = 0;
        std::string rowsAfterSelect;
    } seen;
    sdk::SDKDlgParamsC record;
    record.m_pDriver = &driver;
    record.m_szTemplate = "CHECKLISTDLG";
    sdk::SDKSetCurrentDialogDriver(&driver);
    driver.AcquireDialogClasses();
    {
        Script script(
            "Check list", {[&] {
                HWND dialog = FindDialog("Check list");
                testsupport::SavePicture(dialog, L"checklist");
                HWND host = ::GetDlgItem(dialog, 601);
                HWND list = ::GetWindow(host, GW_CHILD);
                seen.rows = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
                // A click on the first row's check image.
                RECT row = {};
                row.left = LVIR_BOUNDS;
                ::SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
                ::SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON,
                               MAKELPARAM(row.left + 6, (row.top + row.bottom) / 2));
                seen.checkAfterClick = driver.check.GetLong(0);
                // The third row: select it, then the space bar (a single choice: no switch).
                LVITEMA item = {};
                item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
                item.state = LVIS_SELECTED | LVIS_FOCUSED;
                ::SendMessageA(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&item));
                seen.rowsAfterSelect = driver.rows.GetAscii();
                ::SendMessageA(list, LVM_SETSELECTIONMARK, 0, 1);
                ::SendMessageA(list, WM_KEYDOWN, VK_SPACE, 0);
                seen.singleAfterSpace = driver.single.GetLong(0);
                Click(dialog, IDOK);
            }});
        ::DialogBoxParamA(sdk::SDKDialogModule(), "CHECKLISTDLG", nullptr, sdk::SDKDialogFunc,
                          reinterpret_cast<LPARAM>(&record));
    }
    driver.ReleaseDialogClasses();
    sdk::SDKSetCurrentDialogDriver(nullptr);
    EXPECT_EQ(seen.rows, 3);  // the item naming no tag has no row
    EXPECT_EQ(seen.checkAfterClick, 1);
    EXPECT_EQ(seen.rowsAfterSelect, "Bits");
    EXPECT_EQ(seen.singleAfterSpace, 1);
}

TEST(CheckList, TheTagInformationModeNamesTheListTagInTheCaption) {
    DialogDriver driver;
    driver.m_Dialog.m_bShowTagInfo = true;
    std::string host, list;
    sdk::SDKDlgParamsC record;
    record.m_pDriver = &driver;
    record.m_szTemplate = "CHECKLISTDLG";
    sdk::SDKSetCurrentDialogDriver(&driver);
    driver.AcquireDialogClasses();
    {
        Script script("Check list", {[&] {
                          HWND dialog = FindDialog("Check list");
                          HWND control = ::GetDlgItem(dialog, 601);
                          char text[200] = {};
                          ::GetWindowTextA(control, text, sizeof text);
                          host = text;
                          ::GetWindowTextA(::GetWindow(control, GW_CHILD), text, sizeof text);
                          list = text;
                          Click(dialog, IDOK);
                      }});
        ::DialogBoxParamA(sdk::SDKDialogModule(), "CHECKLISTDLG", nullptr, sdk::SDKDialogFunc,
                          reinterpret_cast<LPARAM>(&record));
    }
    driver.ReleaseDialogClasses();
    sdk::SDKSetCurrentDialogDriver(nullptr);
    const std::string expected = "[tag#2010] " + driver.rows.GetValueString(0, 0);
    EXPECT_EQ(host, expected);
    EXPECT_EQ(list, expected);
}

// Each display class is registered as its dialogs expect it: the background it paints, its class
// style, and no cursor, icon or extra bytes.
TEST(Displays, WindowClassesCarryTheirBackgroundAndStyle) {
    DialogDriver driver;
    driver.AcquireDialogClasses();
    const HBRUSH lightGrey = static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH));
    const auto index = [](int background) {
        return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(background));
    };
    const struct {
        const char* name;
        HBRUSH background;
        UINT style;
    } cases[] = {
        {"SDKStatic", index(5), 0},
        {"SDKTimer", index(16), 0},
        {"SDKIcon", index(16), 0},
        {"SDKHotLink", index(5), 0},
        {"SDKCertified", index(16), 0},
        {"SDKAnimate", index(16), 0},
        {"SDKOwnerDraw", lightGrey, CS_DBLCLKS},
        {"PixAnimateCtrlNew", index(16), 0},
        {"SDKImageList", index(16), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WNDCLASSA window = {};
        ASSERT_TRUE(::GetClassInfoA(sdk::SDKDialogModule(), c.name, &window));
        EXPECT_EQ(window.hbrBackground, c.background);
        EXPECT_EQ(window.style, c.style);
        EXPECT_EQ(window.hCursor, nullptr);
        EXPECT_EQ(window.hIcon, nullptr);
        EXPECT_EQ(window.cbWndExtra, 0);
    }
    driver.ReleaseDialogClasses();
}
