/*
 * Opens real modal dialogs and plays input into their numeric controls, then checks that controls
 * sharing a tag agree with it and with each other. Each test hands RunNumbers a step that runs
 * while the dialog is up. The step sends messages to a control's host window, which passes the
 * result on to the driver's tag, and reads back both the tag and the inner controls. What it reads
 * goes into locals of the test, and the step must end by closing the dialog, because the
 * expectations run only after the modal call returns.
 */
#include <gtest/gtest.h>

#include <commctrl.h>

#include <iterator>
#include <string>
#include <vector>

#include "DialogRig.h"
#include "common/Interaction.h"
#include "dialogs/CustCtrl.h"
#include "dialogs/Engine.h"
#include "dialogs/Text.h"
#include "testsupport/Picture.h"
#include "testsupport/Watcher.h"

using namespace dialogtest;

namespace {

// Blocks until a step closes the dialog, so the record and the script can live on this stack
// frame: the dialog gets only the record's address through the LPARAM. The driver is made current
// and its window classes acquired before the dialog is created, and both are undone afterwards so
// that the next test starts without them.
INT_PTR RunNumbers(DialogDriver& driver, std::deque<std::function<void()>> steps,
                   const char* name = "NUMERICDLG", const char* caption = "Numbers") {
    sdk::SDKDlgParamsC record;
    record.m_pDriver = &driver;
    record.m_szTemplate = name;
    sdk::SDKSetCurrentDialogDriver(&driver);
    driver.AcquireDialogClasses();
    Script script(caption, std::move(steps));
    const INT_PTR result = ::DialogBoxParamA(sdk::SDKDialogModule(), name, nullptr,
                                             sdk::SDKDialogFunc, reinterpret_cast<LPARAM>(&record));
    driver.ReleaseDialogClasses();
    sdk::SDKSetCurrentDialogDriver(nullptr);
    return result;
}

// A dialog id names the host window, and the control that holds the text or position is its first
// child in Z order. A host with several children, such as an edit with a spin, gives its edit
// here; the others are looked up by class name.
HWND Inner(HWND dialog, int id) { return ::GetWindow(::GetDlgItem(dialog, id), GW_CHILD); }

/// Types `text` into an edit control and leaves it, as the user's Tab would.
void TypeAndLeave(HWND dialog, int id, const char* text) {
    // The focus never really moves. The host is sent the EN_KILLFOCUS that the edit would send on
    // leaving, so the commit check runs even when the edit did not have the focus.
    HWND host = ::GetDlgItem(dialog, id);
    HWND edit = Inner(dialog, id);
    ::SetWindowTextA(edit, text);  // the edit tells its host EN_CHANGE
    ::SendMessageA(host, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(edit), EN_KILLFOCUS),
                   reinterpret_cast<LPARAM>(edit));
}

// Builds the notification an up-down sends before it changes its position and gives it straight to
// the host. The up-down itself is not asked to move, so any change in the tag comes from the
// host's handling of iDelta. The sign of `delta` gives the direction.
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

/// Keys typed into the edit that has the focus, one character after the other.
void Type(HWND edit, const char* keys) {
    // One message for each character makes the edit report a change after each, so a control that
    // commits during typing sees every intermediate text. TypeAndLeave, by contrast, puts the
    // whole text in at once.
    for (const char* key = keys; *key; ++key)
        ::SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(*key), 1);
}

// The high word is 0, so this suits codes that need no position; the thumb codes are sent by the
// tests themselves. Trackbar codes have the same numbers as the scroll bar codes, for instance
// SB_RIGHT and TB_BOTTOM, so one helper serves both kinds of control.
void Scroll(HWND dialog, int id, int code, UINT message = WM_HSCROLL) {
    ::SendMessageA(::GetDlgItem(dialog, id), message, MAKEWPARAM(code, 0),
                   reinterpret_cast<LPARAM>(Inner(dialog, id)));
}

}  // namespace

// Controls 301 and 302 show the resolution, 303 and 304 the mode. Each step continues from the
// value the one before it left, so the order of the calls is part of the test.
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
                   // A page of this slider is ten items: 300 becomes 310, and the edit that shares
                   // the tag must show it without being touched.
                   Scroll(dialog, 301, SB_PAGERIGHT);
                   seen.afterPage = driver.resolution.GetLong(0);
                   char text[32] = {};
                   ::GetWindowTextA(Inner(dialog, 302), text, sizeof text);
                   seen.editAfterPage = text;
                   TypeAndLeave(dialog, 302, "400");
                   seen.afterType = driver.resolution.GetLong(0);
                   seen.sliderAfterType = ::SendMessageA(Inner(dialog, 301), TBM_GETPOS, 0, 0);
                   TypeAndLeave(dialog, 302, "abc");
                   // This is a number, but it lies above the largest resolution of 600, so it is
                   // refused just like the text that is no number.
                   TypeAndLeave(dialog, 302, "9999");
                   seen.afterBadText = driver.resolution.GetLong(0);
                   Spin(dialog, 303, 1);
                   seen.spinUp = driver.mode.GetLong(0);
                   Spin(dialog, 303, 1);
                   Spin(dialog, 303, 1);  // beyond the last item: a beep, nothing else
                   seen.spinBeyond = driver.mode.GetLong(0);
                   // The scroll bar starts from the 3 that the spin left, so reaching 1 proves
                   // that it moved the shared tag to the first item.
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
    // The slider counts items from zero, so 400 is position 400 - 50 = 350.
    EXPECT_EQ(seen.sliderAfterType, 350);
    EXPECT_EQ(seen.afterBadText, 400);  // neither "abc" nor "9999" reached the tag
    // One box for each refused text. The spin's step beyond the last item adds none.
    EXPECT_EQ(testsupport::BoxesSeen().size(), 2u);
    EXPECT_EQ(seen.spinUp, 2);
    EXPECT_EQ(seen.spinBeyond, 3);
    EXPECT_EQ(seen.scrollLeft, 1);
    EXPECT_EQ(seen.scrollRight, 3);
}

// The order matters for the result. With the tag at 3 and "1" typed, storing first gives 1 + 1 =
// 2, while stepping from the old value would stay at the end of the range, 3. A refused text
// cancels the step: from 2 with "abc" the tag stays 2 instead of becoming 3.
TEST(Numeric, ATypedTextPassesTheCommitCheckBeforeTheSpinStepsFromIt) {
    // Mode runs 1..3. The text is typed but not committed, then an arrow of the spin is pressed.
    const struct {
        std::int32_t start;
        const char* typed;
        int delta;
        std::int32_t after;
        size_t boxes;
    } cases[] = {
        {3, "7", 1, 3, 1},    // out of range: refused and told, not stored before the beep
        {2, "abc", 1, 2, 1},  // no number: refused and told, no step
        {3, "1", 1, 2, 0},    // a good text is stored and the step starts from it
    };
    DialogDriver driver;
    std::vector<std::int32_t> after;
    std::vector<size_t> boxes;
    testsupport::ExpectBox(L"");
    RunNumbers(driver, {[&] {
                   HWND dialog = FindDialog("Numbers");
                   for (const auto& c : cases) {
                       // Setting the tag does not by itself refresh the windows here;
                       // UpdateControls does that, and it also replaces the text the previous case
                       // left in the edit.
                       driver.mode.SetLong(0, c.start);
                       driver.UpdateControls(1);
                       // The list of boxes keeps growing through the cases, so each case counts
                       // only what was added after this point.
                       const size_t before = testsupport::BoxesSeen().size();
                       ::SetWindowTextA(Inner(dialog, 303), c.typed);
                       Spin(dialog, 303, c.delta);
                       after.push_back(driver.mode.GetLong(0));
                       boxes.push_back(testsupport::BoxesSeen().size() - before);
                   }
                   Click(dialog, IDOK);
               }});
    // Stops here if the script did not get through all the cases, because the loop below indexes
    // both vectors by case.
    ASSERT_EQ(after.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(after[i], cases[i].after) << cases[i].typed;
        EXPECT_EQ(boxes[i], cases[i].boxes) << cases[i].typed;
    }
}

// Committing on each change must not complain about a number that is merely unfinished. A text out
// of range is passed over silently during typing, and the user is told only when the focus leaves
// the edit.
TEST(Numeric, AnEditThatCommitsAsTheUserTypesWaitsForAGoodNumber) {
    // Resolution runs 50..600: "1" and "15" are on the way to "150", "700" is too much.
    DialogDriver driver;
    struct {
        std::int32_t typed = 0, tooMuch = 0, left = 0;
        size_t boxesWhileTyping = 0, boxesAfterLeaving = 0;
    } seen;
    testsupport::ExpectBox(L"");
    RunNumbers(driver, {[&] {
                   HWND dialog = FindDialog("Numbers");
                   HWND edit = Inner(dialog, 305);
                   ::SetFocus(edit);  // selects the whole text
                   // The first key replaces the selected text. "1" and "15" are below 50 and leave
                   // the tag alone, and "150" is the first text that is stored.
                   Type(edit, "150");
                   seen.typed = driver.resolution.GetLong(0);
                   ::SendMessageA(edit, EM_SETSEL, 0, -1);
                   // "7" is too small, "70" is stored and "700" is too large, so the tag keeps 70
                   // although the edit shows 700.
                   Type(edit, "700");
                   seen.tooMuch = driver.resolution.GetLong(0);
                   seen.boxesWhileTyping = testsupport::BoxesSeen().size();
                   ::SetFocus(Inner(dialog, 302));  // leaving tells the user
                   // Leaving with "700" in the edit gives the one box and must not change the tag,
                   // which still holds 70.
                   seen.left = driver.resolution.GetLong(0);
                   seen.boxesAfterLeaving = testsupport::BoxesSeen().size();
                   Click(dialog, IDOK);
               }});
    EXPECT_EQ(seen.typed, 150);
    EXPECT_EQ(seen.tooMuch, 70);  // "70" was a good number on the way
    EXPECT_EQ(seen.boxesWhileTyping, 0u);
    EXPECT_EQ(seen.left, 70);
    EXPECT_EQ(seen.boxesAfterLeaving, 1u);
}

namespace {

// Carries the search terms into the enumeration and the answer out of it. `found` stays null when
// no window matches, and this is how the callers tell that no popup is open.
struct OwnedPopup {
    HWND owner;
    const char* className;
    HWND found = nullptr;
};

// Called for each top-level window of the thread. Both the owner and the class must match, since
// the dialog can own other windows too. Returning FALSE ends the enumeration at the first match.
BOOL CALLBACK FindOwnedPopup(HWND window, LPARAM l) {
    auto* search = reinterpret_cast<OwnedPopup*>(l);
    char name[64] = {};
    ::GetClassNameA(window, name, sizeof name);
    // A pop-up's owner is the top-level window of the one it was created for.
    if (::GetWindow(window, GW_OWNER) == search->owner && std::string(name) == search->className) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// The list box and the vertical scroll bar share the mode, while the drop-down edit and its popup
// slider work on the resolution. Each part checks that a change made in one window reaches the
// tag, and where another control shows it, that control as well.
TEST(Numeric, ListBoxVerticalScrollBarAndDropDownEditShareTheirTags) {
    DialogDriver driver;
    struct {
        int items = 0, selectedAfterScroll = -1;
        std::int32_t afterPick = 0, afterScroll = 0, afterSlide = 0;
        bool popupOpened = false, popupClosed = false;
        std::string editAfterSlide;
    } seen;
    RunNumbers(driver, {[&] {
                   HWND dialog = FindDialog("More numbers");
                   testsupport::SavePicture(dialog, L"more-numbers");
                   // The list box: a pick writes the tag.
                   HWND list = Inner(dialog, 901);
                   // LB_SETCURSEL does not notify the parent, so the selection change is sent by
                   // hand below. Index 2 is the third item, which is mode 3.
                   seen.items = static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0));
                   ::SendMessageA(list, LB_SETCURSEL, 2, 0);
                   ::SendMessageA(::GetDlgItem(dialog, 901), WM_COMMAND,
                                  MAKEWPARAM(0, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
                   seen.afterPick = driver.mode.GetLong(0);
                   // The vertical scroll bar: its top is the first item, and the list follows.
                   Scroll(dialog, 902, SB_TOP, WM_VSCROLL);
                   seen.afterScroll = driver.mode.GetLong(0);
                   // Nobody touched the list after the pick of index 2, so index 0 can only come
                   // from the scroll bar's change to the tag.
                   seen.selectedAfterScroll =
                       static_cast<int>(::SendMessageA(list, LB_GETCURSEL, 0, 0));
                   // The drop-down edit: its button opens the popup slider, which sets the tag.
                   HWND host = ::GetDlgItem(dialog, 903);
                   HWND drop = ::FindWindowExA(host, nullptr, "SDKEditSlider", nullptr);
                   ::SendMessageA(drop, WM_COMMAND, 0, 0);
                   OwnedPopup search{dialog, "SDKHSlider"};
                   ::EnumThreadWindows(::GetCurrentThreadId(), FindOwnedPopup,
                                       reinterpret_cast<LPARAM>(&search));
                   seen.popupOpened = search.found != nullptr;
                   // Without a popup the dialog must still be closed, or the modal call would
                   // never return. The test then fails on popupOpened.
                   if (!search.found) return Click(dialog, IDOK);
                   HWND trackbar = ::GetWindow(search.found, GW_CHILD);
                   ::SendMessageA(search.found, WM_HSCROLL, MAKEWPARAM(SB_RIGHT, 0),
                                  reinterpret_cast<LPARAM>(trackbar));
                   // SB_RIGHT sends the popup's slider to its end, which is the largest
                   // resolution, 600. The tag is read while the popup is still open, so the change
                   // does not wait for it to close.
                   seen.afterSlide = driver.resolution.GetLong(0);
                   char text[32] = {};
                   ::GetWindowTextA(::GetWindow(host, GW_CHILD), text, sizeof text);
                   seen.editAfterSlide = text;
                   ::SendMessageA(trackbar, WM_KEYUP, VK_ESCAPE, 0);
                   seen.popupClosed = !::IsWindow(search.found);
                   Click(dialog, IDOK);
               }},
               "MORENUMERICDLG", "More numbers");
    EXPECT_EQ(seen.items, 3);
    EXPECT_EQ(seen.afterPick, 3);
    EXPECT_EQ(seen.afterScroll, 1);
    EXPECT_EQ(seen.selectedAfterScroll, 0);
    EXPECT_TRUE(seen.popupOpened);
    EXPECT_EQ(seen.afterSlide, 600);
    EXPECT_EQ(seen.editAfterSlide, "600");
    EXPECT_TRUE(seen.popupClosed) << "Escape closes the popup";
}

// Resizes the host and checks that its button follows. Both forms are run, because the second one
// has a spin to place beside the same button.
TEST(Numeric, AWiderDropDownEditMovesItsButtonToTheNewRightEdge) {
    DialogDriver driver;
    const int ids[] = {903, 904};  // the drop-down form alone, and with the spin form
    struct Seen {
        int buttonRight = 0, wanted = 0;
    } seen[2];
    RunNumbers(driver, {[&] {
                   HWND dialog = FindDialog("More numbers");
                   for (int i = 0; i < 2; ++i) {
                       HWND host = ::GetDlgItem(dialog, ids[i]);
                       RECT before = {};
                       ::GetClientRect(host, &before);
                       // SetWindowPos takes the outer size, so the call below adds 4 to each
                       // dimension for a border of two pixels on either side. A client width of
                       // 100 thus becomes 130 in a window 134 wide.
                       const int width = before.right + 30;
                       ::SetWindowPos(host, nullptr, 0, 0, width + 4, before.bottom + 4,
                                      SWP_NOMOVE | SWP_NOZORDER);
                       RECT client = {}, button = {};
                       ::GetClientRect(host, &client);
                       HWND drop = ::FindWindowExA(host, nullptr, "SDKEditSlider", nullptr);
                       ::GetWindowRect(drop, &button);
                       ::MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&button), 2);
                       // The button's rectangle has been mapped from screen to host coordinates,
                       // so the two numbers can be compared. The button is expected to reach two
                       // pixels past the client area: a client width of 130 wants a right edge at
                       // 132.
                       seen[i] = {button.right, client.right + 2};
                   }
                   Click(dialog, IDOK);
               }},
               "MORENUMERICDLG", "More numbers");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(seen[i].buttonRight, seen[i].wanted) << "control " << ids[i];
}

// The scroll messages carry the position in 16 bits. Read as a signed number, 40000 would become
// 40000 - 65536 = -25536, so the expected item is reached only if the position is not taken that
// way.
TEST(Numeric, AThumbReleasedPastPosition32767SetsThatItem) {
    DialogDriver driver;
    const struct {
        int id;
        UINT message;
        int code;
    } cases[] = {{905, WM_HSCROLL, SB_THUMBPOSITION},
                 {906, WM_VSCROLL, SB_THUMBPOSITION},
                 {907, WM_HSCROLL, SB_THUMBPOSITION},
                 {907, WM_HSCROLL, TB_BOTTOM}};  // the slider's end is its range's maximum
    std::int32_t seen[std::size(cases)] = {};
    LRESULT sliderMaximum = 0;
    RunNumbers(driver, {[&] {
                   HWND dialog = FindDialog("More numbers");
                   sliderMaximum = ::SendMessageA(Inner(dialog, 907), TBM_GETRANGEMAX, 0, 0);
                   for (size_t i = 0; i < std::size(cases); ++i) {
                       // Going back to 0 before each case means that a message without effect
                       // shows up as 0 and cannot pass on the 40000 left by the case before.
                       driver.wide.SetLong(0, 0);
                       driver.UpdateControls(1);
                       ::SendMessageA(::GetDlgItem(dialog, cases[i].id), cases[i].message,
                                      MAKEWPARAM(cases[i].code, 40000),
                                      reinterpret_cast<LPARAM>(Inner(dialog, cases[i].id)));
                       seen[i] = driver.wide.GetLong(0);
                   }
                   Click(dialog, IDOK);
               }},
               "MORENUMERICDLG", "More numbers");
    EXPECT_EQ(sliderMaximum, 40000);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(seen[i], 40000) << "control " << cases[i].id << ", code " << cases[i].code;
}

namespace {

/// A rational tag whose largest item is 17/2.
class InchesTag : public sdk::SDKTagRatC {
public:
    explicit InchesTag(sdk::SDKTagModelC& model) : SDKTagRatC(model) {}
    const char* GetName() const override { return "Inches"; }
    std::uint16_t GetTagID() const override { return 2011; }
    // Each call makes a new choice and hands it to the returned pointer object. Its upper end,
    // 17/2, is the largest item from which an edit on this tag derives its text limit.
    sdk::SDKChoicePtrC GetChoice() const override {
        return sdk::SDKChoicePtrC(
            new sdk::SDKChoiceRangeC(0, sdk::SDKRatC(17, 2), sdk::SDKRatC(1, 2), 1));
    }
};

// Adds a rational tag to the driver's own. The loop completes the table entry that points at
// `inches`, and it has to run in this constructor's body: while the tag's base class is being
// constructed, a virtual call cannot yet reach InchesTag's GetTagID or GetChoice.
struct FormsDriver : DialogDriver {
    FormsDriver() : inches(*this) {
        for (auto& entry : m_Tags) {
            if (entry.tag != &inches) continue;
            inches.Initialize();
            entry.id = inches.GetTagID();
            inches.SetDefault();
        }
    }
    InchesTag inches;
};

LRESULT TextLimit(HWND dialog, int id) {
    return ::SendMessageA(Inner(dialog, id), EM_GETLIMITTEXT, 0, 0);
}

}  // namespace

// The limit is read after the focus has entered each edit, so a limit that was right at creation
// but lost or changed on focus fails as well.
TEST(Numeric, AnEditsTextLimitIsGivenOrTheLengthOfItsLargestItem) {
    const struct {
        int id;
        LRESULT limit;  // 0: the edit's own default, as an edit without a limit has it
    } cases[] = {
        {1101, 5},   // a LONG up to 40000
        {1102, 3},   // the templates' own spelling, "Limit:3"
        {1103, 6},   // a rational up to 17/2 is written "17.000"
        {1104, 80},  // a text tag
        {1105, 3},   // a properties block asking for the derived limit, -1
        {1106, 0},   // a properties block with limit 0 gives none
    };
    FormsDriver driver;
    std::vector<LRESULT> seen;
    LRESULT plain = -1;
    RunNumbers(driver, {[&] {
                   HWND dialog = FindDialog("Numeric forms");
                   // Control 1109 has no limit, and reading its value here avoids writing the edit
                   // control's default into the test. Cases with limit 0 are compared with it.
                   plain = TextLimit(dialog, 1109);
                   for (const auto& c : cases) {
                       ::SetFocus(Inner(dialog, c.id));  // the focus applies the limit again
                       seen.push_back(TextLimit(dialog, c.id));
                   }
                   Click(dialog, IDOK);
               }},
               "NUMERICFORMSDLG", "Numeric forms");
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(seen[i], cases[i].limit ? cases[i].limit : plain) << "control " << cases[i].id;
}

// The WM_CHAR goes directly to the edit, past the dialog's own keyboard handling, so the edit
// itself must turn the Tab into a move of the focus.
TEST(Numeric, TabLeavesAMultiLineEditAndAltDownOpensTheDropDownsSlider) {
    FormsDriver driver;
    struct {
        HWND afterTab = nullptr, afterShiftTab = nullptr;
        HWND next = nullptr, previous = nullptr;
        std::string textAfterTabs;
        bool popupOpened = false;
    } seen;
    RunNumbers(
        driver, {[&] {
            HWND dialog = FindDialog("Numeric forms");
            HWND multi = Inner(dialog, 1107);
            // The neighbours in both directions are noted while the dialog exists. After it has
            // closed, the handles serve only for comparison.
            seen.next = Inner(dialog, 1108);
            seen.previous = Inner(dialog, 1106);
            ::SetFocus(multi);
            ::SendMessageA(multi, WM_CHAR, VK_TAB, 1);
            seen.afterTab = ::GetFocus();
            ::SetFocus(multi);
            // A negative key state has its top bit set, which means that the key is down. Only
            // Shift is reported so, which turns the next Tab into a backward one.
            qx::SetKeyStateFn([](int key) -> SHORT { return key == VK_SHIFT ? SHORT(-32768) : 0; });
            ::SendMessageA(multi, WM_CHAR, VK_TAB, 1);
            // The replacement is withdrawn right after its one use, or later key handling would go
            // on seeing Shift held down.
            qx::SetKeyStateFn(nullptr);
            seen.afterShiftTab = ::GetFocus();
            seen.textAfterTabs = sdk::GetWindowTextString(multi, 64);
            // Alt+Down in the drop-down edit opens its popup slider.
            HWND drop = Inner(dialog, 1108);
            ::SetFocus(drop);
            ::SendMessageA(drop, WM_SYSKEYDOWN, VK_DOWN, sdk::kAltHeld | 1);
            OwnedPopup search{dialog, "SDKHSlider"};
            ::EnumThreadWindows(::GetCurrentThreadId(), FindOwnedPopup,
                                reinterpret_cast<LPARAM>(&search));
            seen.popupOpened = search.found != nullptr;
            // The popup is removed before the dialog is closed, so that OK is pressed with no
            // slider open.
            if (search.found) ::DestroyWindow(search.found);
            Click(dialog, IDOK);
        }},
        "NUMERICFORMSDLG", "Numeric forms");
    EXPECT_EQ(seen.afterTab, seen.next);
    EXPECT_EQ(seen.afterShiftTab, seen.previous);
    EXPECT_EQ(seen.textAfterTabs, "1") << "the Tab moves on and is not typed into the edit";
    EXPECT_TRUE(seen.popupOpened);
}

// Windows can disable a scroll bar separately from its window, so being enabled again is not
// enough: the control must also move the tag afterwards.
TEST(Numeric, AScrollBarOrSliderThatWasNotUsableComesBackAndMoves) {
    // Mode runs 1..3; each control is made unusable by its tag, then usable again, then moved one
    // item on.
    const struct {
        int id;
        UINT message;
    } cases[] = {{1110, WM_HSCROLL}, {1111, WM_VSCROLL}, {1112, WM_HSCROLL}};
    FormsDriver driver;
    struct Seen {
        bool whileDisabled = true, afterwards = false;
        std::int32_t moved = 0;
    };
    std::vector<Seen> seen;
    RunNumbers(driver, {[&] {
                   HWND dialog = FindDialog("Numeric forms");
                   for (const auto& c : cases) {
                       Seen row;
                       driver.mode.SetLong(0, 1);
                       // The flag on the tag reaches the windows through UpdateControls, so each
                       // change of it is followed by that call before the window is asked.
                       driver.mode.m_enabled = false;
                       driver.UpdateControls(1);
                       row.whileDisabled = ::IsWindowEnabled(Inner(dialog, c.id)) != 0;
                       driver.mode.m_enabled = true;
                       driver.UpdateControls(1);
                       row.afterwards = ::IsWindowEnabled(Inner(dialog, c.id)) != 0;
                       // SB_LINERIGHT and SB_LINEDOWN are the same number, so this also moves the
                       // vertical bar one item on, from 1 to 2.
                       Scroll(dialog, c.id, SB_LINERIGHT, c.message);
                       row.moved = driver.mode.GetLong(0);
                       seen.push_back(row);
                   }
                   Click(dialog, IDOK);
               }},
               "NUMERICFORMSDLG", "Numeric forms");
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_FALSE(seen[i].whileDisabled) << "control " << cases[i].id;
        EXPECT_TRUE(seen[i].afterwards) << "control " << cases[i].id;
        EXPECT_EQ(seen[i].moved, 2) << "control " << cases[i].id;
    }
}

// A line is one item and a page is 55, so 300 pages to 245 or 355. Moves past an end stop there:
// 80 - 55 = 25 becomes 50, and 580 + 55 = 635 becomes 600. SB_ENDSCROLL only reports that
// scrolling is over and leaves the value alone.
TEST(Numeric, AScrollBarMovesByItsCodeAndStaysWithinTheChoice) {
    // Resolution runs 50..600: 551 items, a page of 55.
    const struct {
        std::int32_t start;
        // `track` is the thumb position, an item counted from zero and not a value: position 10 is
        // 50 + 10 = 60. It is 0 for the codes that carry no position.
        int code, track;
        std::int32_t after;
    } cases[] = {
        {300, SB_LINELEFT, 0, 299},   {300, SB_LINERIGHT, 0, 301},
        {300, SB_PAGELEFT, 0, 245},   {300, SB_PAGERIGHT, 0, 355},
        {300, SB_LEFT, 0, 50},        {300, SB_RIGHT, 0, 600},
        {300, SB_THUMBTRACK, 10, 60}, {300, SB_THUMBPOSITION, 500, 550},
        {300, SB_ENDSCROLL, 0, 300},  {600, SB_LINERIGHT, 0, 600},
        {80, SB_PAGELEFT, 0, 50},     {580, SB_PAGERIGHT, 0, 600},
    };
    FormsDriver driver;
    std::vector<std::int32_t> after;
    RunNumbers(driver, {[&] {
                   HWND dialog = FindDialog("Numeric forms");
                   for (const auto& c : cases) {
                       driver.resolution.SetLong(0, c.start);
                       driver.UpdateControls(1);
                       ::SendMessageA(::GetDlgItem(dialog, 1113), WM_HSCROLL,
                                      MAKEWPARAM(c.code, c.track),
                                      reinterpret_cast<LPARAM>(Inner(dialog, 1113)));
                       after.push_back(driver.resolution.GetLong(0));
                   }
                   Click(dialog, IDOK);
               }},
               "NUMERICFORMSDLG", "Numeric forms");
    ASSERT_EQ(after.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(after[i], cases[i].after)
            << "code " << cases[i].code << " from " << cases[i].start;
}

// A refresh caused by another control must not overwrite a text that is still being typed, but the
// edit's own spin has to show its result at once, with the focus still in the edit.
TEST(Numeric, AnEditKeepsWhatTheUserTypesUntilItsOwnSpinChangesTheValue) {
    DialogDriver driver;
    struct {
        std::string focused, unfocused, afterSpin;
        std::int32_t committed = 0;
    } seen;
    RunNumbers(driver, {[&] {
                   HWND dialog = FindDialog("Numbers");
                   // Resolution: 302 has the focus and a text typed into it, 305 has not.
                   ::SetFocus(Inner(dialog, 302));
                   ::SetWindowTextA(Inner(dialog, 302), "450");
                   // The tag goes from 300 to 301. The unfocused 305 shows that, while 302 keeps
                   // its uncommitted "450".
                   Scroll(dialog, 301, SB_LINERIGHT);  // the slider changes the value
                   seen.focused = sdk::GetWindowTextString(Inner(dialog, 302), 32);
                   seen.unfocused = sdk::GetWindowTextString(Inner(dialog, 305), 32);
                   // Mode: its own spin shows the new value although the edit has the focus
                   // (leaving 302 commits its good text).
                   ::SetFocus(Inner(dialog, 303));
                   // The text kept in 302 wins over the slider's 301, because it is committed when
                   // the focus leaves, after the slider's move.
                   seen.committed = driver.resolution.GetLong(0);
                   Spin(dialog, 303, 1);
                   seen.afterSpin = sdk::GetWindowTextString(Inner(dialog, 303), 32);
                   // The values were read before this, so closing with Cancel has no effect on
                   // what is checked.
                   Click(dialog, IDCANCEL);
               }});
    EXPECT_EQ(seen.focused, "450");
    EXPECT_EQ(seen.unfocused, "301");
    EXPECT_EQ(seen.committed, 450);
    EXPECT_EQ(seen.afterSpin, "2");
}
