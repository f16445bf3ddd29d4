// DisableTags as a host uses it: the bits it sets grey their controls in the driver's settings
// sheet, and outside a dialog the same settings stay open to the host.

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <cstdint>
#include <string>

#include "Rig.h"
#include "testsupport/DialogScript.h"

namespace {

using testsupport::FindDialog;

constexpr const char* kSheetCaption = "Properties for Velmo QX-410 on ";

constexpr std::uint32_t kSetDialog = 288, kGetChoiceCount = 1040;
constexpr std::uint16_t kSamplesPerPixel = 277, kBitsPerSample = 258, kXResolution = 282;
constexpr std::uint16_t kModeEx = 1880, kDisableTags = 1890;
constexpr int kBasicPage = 0, kImageProcessingPage = 2;
// The controls of the pages that the bits grey.
constexpr int kModeControl = 1405, kResolutionControl = 1409, kColorEffectFrontControl = 1403;

HWND CurrentPage(HWND sheet) {
    return reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

/// Whether a bound control takes input: the control window and the window inside it.
bool Enabled(HWND page, int id) {
    HWND control = ::GetDlgItem(page, id);
    if (!control) return false;
    HWND inner = ::GetWindow(control, GW_CHILD);
    return ::IsWindowEnabled(control) && (!inner || ::IsWindowEnabled(inner));
}

struct Greyed {
    bool mode = false, resolution = false, effect = false;
    bool operator==(const Greyed& o) const {
        return mode == o.mode && resolution == o.resolution && effect == o.effect;
    }
};

std::string Describe(const Greyed& g) {
    return std::string("mode ") + (g.mode ? "grey" : "live") + ", resolution " +
           (g.resolution ? "grey" : "live") + ", colour effect " + (g.effect ? "grey" : "live");
}

std::uint16_t ChoiceCount(host::IsisHost& host, std::uint16_t tag) {
    std::uint16_t count = 0;
    EXPECT_GE(host.Send(kGetChoiceCount, tag,
                        static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(&count))),
              0)
        << "tag " << tag;
    return count;
}

}  // namespace

TEST(ModuleDisableTags, GreyModeResolutionAndColourEffectOnlyInAnOpenDialog) {
    systemtest::Scanner scanner;
    host::IsisHost& host = scanner.Host();
    ASSERT_TRUE(host.Loaded());
    // Black and white, where the colour effect is offered in the settings sheet.
    ASSERT_EQ(host.SetLong(kSamplesPerPixel, 1), 0);
    ASSERT_EQ(host.SetLong(kBitsPerSample, 1), 0);

    const struct {
        std::int32_t bits;
        Greyed greyed;
    } cases[] = {
        {0, {false, false, false}},
        {1, {true, false, false}},
        {2, {false, true, false}},
        {4, {false, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("DisableTags " + std::to_string(c.bits));
        ASSERT_EQ(host.SetLong(kDisableTags, c.bits), 0);
        std::int32_t stored = -1;
        ASSERT_EQ(host.GetLong(kDisableTags, stored), 0);
        EXPECT_EQ(stored, c.bits);
        // Outside a dialog the host still has every choice.
        EXPECT_GT(ChoiceCount(host, kModeEx), 1);
        EXPECT_GT(ChoiceCount(host, kXResolution), 1);

        Greyed seen;
        bool pagesFound = false;
        testsupport::DialogScript steps(
            {{kSheetCaption, [&](HWND sheet) {
                  ::SendMessageA(sheet, PSM_SETCURSEL, kBasicPage, 0);
                  HWND basic = CurrentPage(sheet);
                  ::SendMessageA(sheet, PSM_SETCURSEL, kImageProcessingPage, 0);
                  HWND processing = CurrentPage(sheet);
                  pagesFound = ::GetDlgItem(basic, kModeControl) &&
                               ::GetDlgItem(basic, kResolutionControl) &&
                               ::GetDlgItem(processing, kColorEffectFrontControl);
                  seen.mode = !Enabled(basic, kModeControl);
                  seen.resolution = !Enabled(basic, kResolutionControl);
                  seen.effect = !Enabled(processing, kColorEffectFrontControl);
                  ::PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
              }}});
        host.Send(kSetDialog, 0, 0);
        testsupport::PumpUntil([&] { return steps.Done() && !FindDialog(kSheetCaption); });
        ASSERT_TRUE(steps.Done()) << "no window " << steps.Waiting();
        ASSERT_TRUE(pagesFound) << "a page lacks one of the controls";
        EXPECT_TRUE(seen == c.greyed) << Describe(seen);

        // Once the dialog has gone the settings are the host's again.
        EXPECT_GT(ChoiceCount(host, kModeEx), 1);
        EXPECT_GT(ChoiceCount(host, kXResolution), 1);
    }
}
