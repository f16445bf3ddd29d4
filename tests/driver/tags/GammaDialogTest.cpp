#include <gtest/gtest.h>

#include <vector>

#include "../../platform/vlmdlg/DialogScript.h"
#include "TagRig.h"
#include "sdk/Errors.h"
#include "tags/DropOutTags.h"
#include "tags/GammaTags.h"
#include "testsupport/Picture.h"
#include "vlmdlg/Controls.h"

using namespace tagtest;
using dialogscript::ClickIn;
using dialogscript::DialogScript;
using dialogscript::Press;

namespace {

std::vector<std::int32_t> Curve(sdk::SDKTagBaseC& curve) {
    std::vector<std::int32_t> points;
    for (std::int32_t i = 0; i < 256; ++i) points.push_back(curve.GetLong(i));
    return points;
}

}  // namespace

TEST(GammaDialog, TheLibraryEditsEveryCurveAndOkWritesThemBack) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    t.m_Gamma.SetLong(0, 0);
    int curves = 0;
    DialogScript script([&](HWND dialog) {
        curves = static_cast<int>(::SendDlgItemMessageA(dialog, IDC_CURVE_LIST, CB_GETCOUNT, 0, 0));
        testsupport::SavePicture(dialog, L"gamma-dialog");
        Press(dialog, IDC_DRAWN);
        ClickIn(dialog, IDC_CURVE_AREA, 0.0, 0.0);  // level 0 to the top
        ::CheckDlgButton(dialog, IDC_GAMMA_ON, BST_CHECKED);
        Press(dialog, IDOK);
    });
    EXPECT_EQ(tags::ShowGammaDialog(rig.Driver(), nullptr), 0);
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_EQ(curves, 8);  // grey and three colours, front and back
    EXPECT_EQ(t.m_Gamma.GetLong(0), 1);
    EXPECT_EQ(t.m_GammaModeGrayFront.GetLong(0), 0);
    EXPECT_GT(t.m_GammaGrayFront.GetLong(0), 200);
    EXPECT_EQ(t.m_GammaGrayFront.GetLong(128), 128);
    EXPECT_EQ(t.m_GammaModeRedFront.GetLong(0), 1);  // the others stay generated
}

TEST(GammaDialog, CancelChangesNoCurve) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_Gamma.SetLong(0, 1);
    t.m_GammaColor.SetLong(0, 2);
    t.m_GammaMode.SetLong(0, 0);
    t.m_GammaRedFront.SetLong(10, 99);
    const std::vector<std::int32_t> red = Curve(t.m_GammaRedFront);
    t.m_GammaColor.SetLong(0, 1);
    DialogScript script([](HWND dialog) {
        Press(dialog, IDC_STRAIGHT);
        Press(dialog, IDC_FACTOR_MODE);
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(tags::ShowGammaDialog(rig.Driver(), nullptr), sdk::PIX_ERR_CANCEL);
    EXPECT_EQ(Curve(t.m_GammaRedFront), red);
    EXPECT_EQ(t.m_GammaModeRedFront.GetLong(0), 0);
    EXPECT_EQ(t.m_GammaColor.GetLong(0), 1);
    EXPECT_EQ(t.m_Gamma.GetLong(0), 1);
}

// The dialogs' error box takes its texts in the system code page; without a caption it is the
// driver's name.
TEST(GammaDialog, ItsErrorBoxShowsTextsOfTheSystemCodePage) {
    Rig rig;
    AnsweredBoxes boxes(IDOK);
    rig.Driver().ShowErrorBox(nullptr, sdk::PIX_ERR_NOMEM, "Caf\xE9 \x80", MB_ICONEXCLAMATION);
    rig.Driver().ShowErrorBox(nullptr, sdk::PIX_ERR_NOMEM, nullptr, MB_ICONEXCLAMATION);
    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_EQ(boxes.seen[0].caption, L"Caf\u00E9 \u20AC");  // as code page 1252 reads them
    EXPECT_EQ(boxes.seen[1].caption, L"QX-410");
    EXPECT_FALSE(boxes.seen[0].text.empty());
    EXPECT_EQ(boxes.seen[0].text, boxes.seen[1].text);
}

// A clock a second ahead of the system's, for the colour dialog's repeat guard.
static DWORD g_later = 0;
static DWORD __stdcall Later() { return g_later; }

TEST(ColorDialog, TheCustomColourOfASideAndTheRepeatGuard) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    model::DriverMembersC& m = rig.Driver().m_members;
    m.m_bCustomDropOut = true;
    t.m_Mode.SetLong(0, 264);

    // A custom drop-out chosen in an open dialog asks for the colour; a cancel fails the set
    // with the dialog's answer and changes nothing.
    t.m_ColorEffect.SetLong(0, 0x10582);
    rig.Driver().m_Dialog.m_bDialogOpen = true;
    {
        DialogScript script([](HWND dialog) { Press(dialog, IDCANCEL); });
        std::int32_t error = 0;
        try {
            t.m_ColorEffect.SetLong(0, 0x40582);
        } catch (int code) {
            error = code;
        }
        EXPECT_EQ(error, sdk::PIX_ERR_CANCEL);
        EXPECT_EQ(script.Runs(), 1);
    }
    EXPECT_EQ(t.m_Window.GetLong(0), 0);
    for (std::int32_t w : {-2, -1, 1, 2}) {
        t.m_Window.SetLong(0, w);
        EXPECT_EQ(t.m_DropOut.GetLong(0), 1) << w;  // no window of the fan-out changed
    }
    t.m_Window.SetLong(0, 0);
    rig.Driver().m_Dialog.m_bDialogOpen = false;

    // The Setting button of the back side edits window -1 and leaves Window as it was. With the
    // colour chosen by button the dialog has no repeat guard.
    m.m_bCustomColorByButton = true;
    t.m_Window.SetLong(0, 1);
    {
        DialogScript script([](HWND dialog) {
            testsupport::SavePicture(dialog, L"color-dialog");
            ::SetDlgItemInt(dialog, IDC_RED, 200, FALSE);
            ::SetDlgItemInt(dialog, IDC_GREEN, 10, FALSE);
            ::SetDlgItemInt(dialog, IDC_BLUE, 20, FALSE);
            ::SetDlgItemInt(dialog, IDC_RANGE, 1000, FALSE);  // held to the largest width
            Press(dialog, IDOK);
        });
        EXPECT_EQ(SDKCustomDropoutBackFunc(&rig.Driver(), nullptr), 0);
        EXPECT_EQ(script.Runs(), 1);
    }
    EXPECT_EQ(t.m_Window.GetLong(0), 1);
    t.m_Window.SetLong(0, -1);
    EXPECT_EQ(t.m_DropOutRGB.GetLong(0), 0x140AC8);
    EXPECT_EQ(t.m_DropOutRange.GetLong(0), 358);
    t.m_Window.SetLong(0, 1);
    EXPECT_EQ(t.m_DropOutRGB.GetLong(0), 0);

    // Otherwise a second opening within a second is refused without a dialog.
    m.m_bCustomColorByButton = false;
    DialogScript none([](HWND dialog) { Press(dialog, IDCANCEL); });
    EXPECT_EQ(SDKCustomDropoutFrontFunc(&rig.Driver(), nullptr), sdk::PIX_ERR_CANCEL);
    EXPECT_EQ(none.Runs(), 0);

    // In an open dialog an OK gives every window of the set the custom drop-out and the chosen
    // colour, asked once.
    // A second later, past the guard against a second dialog within a second.
    g_later = ::GetTickCount() + 1100;
    const tags::ColorDialogClock system = tags::SetColorDialogClock(Later);
    t.m_Window.SetLong(0, 0);
    rig.Driver().m_Dialog.m_bDialogOpen = true;
    {
        DialogScript script([](HWND dialog) {
            ::SetDlgItemInt(dialog, IDC_RED, 30, FALSE);
            ::SetDlgItemInt(dialog, IDC_GREEN, 20, FALSE);
            ::SetDlgItemInt(dialog, IDC_BLUE, 10, FALSE);
            Press(dialog, IDOK);
        });
        t.m_ColorEffect.SetLong(0, 0x40582);
        EXPECT_EQ(script.Runs(), 1);
    }
    for (std::int32_t w : {-2, -1, 1, 2}) {
        t.m_Window.SetLong(0, w);
        EXPECT_EQ(t.m_DropOut.GetLong(0), 4) << w;
        EXPECT_EQ(t.m_DropOutRGB.GetLong(0), 0x0A141E) << w;
    }
    t.m_Window.SetLong(0, 0);
    rig.Driver().m_Dialog.m_bDialogOpen = false;
    tags::SetColorDialogClock(system);
}

TEST(ColorDialog, AHostsRequestOpensItUnderTheRequestsCaptionAndOkSetsEveryWindow) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    model::DriverMembersC& m = rig.Driver().m_members;
    m.m_bCustomDropOut = true;
    m.m_bCustomColorByButton = true;  // no repeat guard between the two requests
    static const char title[] = "Drop-out colour";
    static tags::CustomDialogC::Request request{20, 0, 0, tags::CustomDialogC::kDropOutColor, 0};
    const auto address = reinterpret_cast<std::uintptr_t>(&request);
    if (address > 0xFFFFFFFFu || reinterpret_cast<std::uintptr_t>(title) > 0xFFFFFFFFu)
        GTEST_SKIP() << "the records lie above 4 GiB";
    request.caption = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(title));
    {
        DialogScript script([](HWND dialog) { Press(dialog, IDCANCEL); });
        t.m_CustomDialog.SetLong(0, static_cast<std::int32_t>(address));
        EXPECT_EQ(script.Runs(), 1);
    }
    EXPECT_EQ(t.m_CustomDialog.GetLong(0), sdk::PIX_ERR_CANCEL);
    EXPECT_EQ(t.m_DropOutRGB.GetLong(0), 0);

    char caption[64] = {};
    {
        DialogScript script([&](HWND dialog) {
            ::GetWindowTextA(dialog, caption, sizeof caption);
            ::SetDlgItemInt(dialog, IDC_RED, 10, FALSE);
            ::SetDlgItemInt(dialog, IDC_GREEN, 20, FALSE);
            ::SetDlgItemInt(dialog, IDC_BLUE, 30, FALSE);
            ::SetDlgItemInt(dialog, IDC_RANGE, 100, FALSE);
            Press(dialog, IDOK);
        });
        t.m_CustomDialog.SetLong(0, static_cast<std::int32_t>(address));
        EXPECT_EQ(script.Runs(), 1);
    }
    EXPECT_EQ(t.m_CustomDialog.GetLong(0), 0);
    EXPECT_STREQ(caption, title);
    for (std::int32_t w : {-2, -1, 1, 2}) {
        t.m_Window.SetLong(0, w);
        EXPECT_EQ(t.m_DropOutRGB.GetLong(0), 0x1E140A) << w;
        EXPECT_EQ(t.m_DropOutRange.GetLong(0), 100) << w;
    }
}
