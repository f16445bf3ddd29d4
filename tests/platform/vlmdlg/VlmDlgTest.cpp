/*
 * Loads vlmdlg.dll at run time and calls its gamma, colour and colour conversion entries through
 * pointers looked up by name. Each dialog test fills a parameter record and sets up a DialogScript
 * before the show call, because the script has to act on the dialog while that call is still
 * running. The tests then compare the return code and the record: OK must write the edits back,
 * Cancel must leave the record as it was, and a spoiled record must be refused without a dialog.
 * The conversion test uses no dialog and sends known colours to HSV and back.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <vector>

#include "DialogScript.h"
#include "testsupport/Picture.h"
#include "vlmdlg/Controls.h"
#include "vlmdlg/VlmDlg.h"

using dialogscript::ClickIn;
using dialogscript::DialogScript;
using dialogscript::Press;

namespace {

// The pointers that Entry returns are valid only while this object lives, since its destructor
// unloads the module. The tests declare it first, so it is destroyed last, after the scripts and
// records.
struct Library {
    Library() : module(::LoadLibraryA("vlmdlg.dll")) {}
    ~Library() {
        if (module) ::FreeLibrary(module);
    }
    template <typename F>
    F Entry(const char* name) const {
        // GetProcAddress gives null for an unknown name and the casts keep it null, so a test can
        // check the typed pointer directly.
        return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
    }
    HMODULE module;
};

// Counts over the whole process and is not reset between tests, so the expected count of 1 holds
// only while a single script presses the help button.
int g_helpCalls = 0;
LRESULT __stdcall Init(HWND, UINT, WPARAM, LPARAM) { return 0; }
std::int32_t __stdcall Text(const char*, char*, std::int32_t, void*) { return 0; }
std::int32_t __stdcall Help(HWND, void*) {
    ++g_helpCalls;
    return 0;
}

/// Two curves of 256 levels: an identity drawn by hand and one of factor 2.
struct GammaRecord {
    GammaRecord() {
        // The first table maps each level to itself, so an untouched entry is easy to recognise
        // later: first[10] is 10 and first[200] is 200. The second falls, so second[10] is 245.
        for (int i = 0; i < 256; ++i) first[i] = i, second[i] = 255 - i;
        header = {32, Init, Text, Help, nullptr, 15, 1033, "Gamma Settings"};
        info.size = 56;
        // The record points at members of this same object here and in the lines below. A copy
        // would still point into the original, so build a new GammaRecord instead of copying one.
        info.header = &header;
        info.count = 2;
        info.lplpCurveName = names;
        info.points = 256;
        info.lplpGamma = tables;
        info.maximum = 255;
        info.lpfGammaParameter = factors;
        info.factorMaximum = 5.0f;
        info.factorMinimum = 0.2f;
        info.gammaOn = 0;
        info.lpnGammaMode = modes;
        info.lpGammaColor = colours;
    }
    std::int32_t first[256], second[256];
    std::int32_t* tables[2] = {first, second};
    const char* names[2] = {"Front - Gray", "Front - Red"};
    float factors[2] = {1.0f, 2.0f};
    std::int32_t modes[2] = {1, 0};
    COLORREF colours[2] = {0xFFFFFF, 0x0000FF};
    vlmdlg::DialogLibraryHeader header;
    vlmdlg::GammaDialogInfo info{};
};

}  // namespace

TEST(GammaDialog, OkWritesTheEditedCurvesFactorsModesAndSwitch) {
    Library library;
    ASSERT_NE(library.module, nullptr);
    auto show = library.Entry<vlmdlg::ShowGammaDialogFn>("ShowGammaDialogA");
    ASSERT_NE(show, nullptr);
    GammaRecord r;
    DialogScript script([](HWND dialog) {
        testsupport::SavePicture(dialog, L"vlmdlg-gamma");
        // CB_SETCURSEL changes the selection without raising CBN_SELCHANGE, so the script sends
        // that notification itself. Without it the dialog would not learn that the second curve is
        // chosen before the factor is typed.
        ClickIn(dialog, IDC_CURVE_AREA, 0.5, 0.0);  // the middle level to the top
        ::SendDlgItemMessageA(dialog, IDC_CURVE_LIST, CB_SETCURSEL, 1, 0);
        ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_CURVE_LIST, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDC_CURVE_LIST)));
        ::SetDlgItemTextA(dialog, IDC_FACTOR, "9,5");  // held to the largest factor
        Press(dialog, IDC_HELP_BUTTON);
        ::CheckDlgButton(dialog, IDC_GAMMA_ON, BST_CHECKED);
        Press(dialog, IDOK);
    });
    EXPECT_EQ(show(nullptr, &r.info, "MS Sans Serif", 8), 0u);
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_EQ(g_helpCalls, 1);
    // The click lands on a pixel, not on an exact level, so levels 120 to 135 are searched.
    // Untouched, the identity would reach only 135 there, so a value above 250 must come from the
    // click.
    EXPECT_GT(*std::max_element(r.first + 120, r.first + 136), 250);
    // A level far from the click keeps its value, so the edit has to stay local.
    EXPECT_EQ(r.first[10], 10);
    // The typed number is above factorMaximum, so 5.0 comes back, and it lands in entry 1 because
    // the list was switched to the second curve first.
    EXPECT_EQ(r.factors[1], 5.0f);
    EXPECT_EQ(r.modes[1], 0);
    EXPECT_EQ(r.info.gammaOn, 1);
}

TEST(GammaDialog, CancelAndBadRecordsChangeNothing) {
    Library library;
    auto show = library.Entry<vlmdlg::ShowGammaDialogFn>("ShowGammaDialogA");
    GammaRecord r;
    DialogScript script([](HWND dialog) {
        // Two real edits come before Cancel, so an unchanged table shows that the dialog did not
        // write them into the caller's record.
        Press(dialog, IDC_STRAIGHT);
        ClickIn(dialog, IDC_CURVE_AREA, 0.5, 0.5);
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(show(nullptr, &r.info, "", 0), static_cast<std::uint32_t>(ERROR_CANCELLED));
    EXPECT_EQ(r.first[200], 200);
    EXPECT_EQ(r.info.gammaOn, 0);

    struct Case {
        const char* what;
        void (*spoil)(GammaRecord&);
    };
    // Each case breaks one field and leaves the others valid. For example, "no table" clears the
    // second table while count stays 2, and "factors" lifts the minimum to 6.0, above the maximum
    // of 5.0.
    const Case cases[] = {
        {"size", [](GammaRecord& g) { g.info.size = 40; }},
        {"header", [](GammaRecord& g) { g.header.size = 28; }},
        {"no curves", [](GammaRecord& g) { g.info.count = 0; }},
        {"no table", [](GammaRecord& g) { g.tables[1] = nullptr; }},
        {"factors", [](GammaRecord& g) { g.info.factorMinimum = 6.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new record for each case keeps one spoiled field from hiding the next.
        GammaRecord bad;
        c.spoil(bad);
        EXPECT_EQ(show(nullptr, &bad.info, "", 0),
                  static_cast<std::uint32_t>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(show(nullptr, nullptr, "", 0), static_cast<std::uint32_t>(ERROR_INVALID_PARAMETER));
    // A record that runs into memory that may not be read is refused before it is read.
    auto* pages = static_cast<std::uint8_t*>(
        ::VirtualAlloc(nullptr, 2 * 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(pages, nullptr);
    DWORD old = 0;
    ASSERT_TRUE(::VirtualProtect(pages + 4096, 4096, PAGE_NOACCESS, &old));
    // The record starts at offset 4088, so its first 8 bytes are readable and everything from
    // offset 4096 on lies in the page without access.
    auto* straddling = reinterpret_cast<vlmdlg::GammaDialogInfo*>(pages + 4096 - 8);
    EXPECT_EQ(show(nullptr, straddling, "", 0),
              static_cast<std::uint32_t>(ERROR_INVALID_PARAMETER));
    ::VirtualFree(pages, 0, MEM_RELEASE);
    // The script is still installed here, so a count that stays at 1 shows that none of the
    // refused calls opened a dialog.
    EXPECT_EQ(script.Runs(), 1);
}

TEST(ColorDialog, OkWritesTheColourAndTheRangeWithinItsLimits) {
    Library library;
    auto show = library.Entry<vlmdlg::ShowColorDialogFn>("ShowColorDialogA");
    ASSERT_NE(show, nullptr);
    vlmdlg::DialogLibraryHeader header{32, Init, Text, Help, nullptr, 1, 1033, "Color Settings"};
    vlmdlg::ColorDialogInfo info{32, &header, 0x0000FF, 3, 36, 3, 0, 40, 6, 358, 0};
    DialogScript script([](HWND dialog) {
        testsupport::SavePicture(dialog, L"vlmdlg-color");
        ::SetDlgItemInt(dialog, IDC_GREEN, 128, FALSE);
        ::SetDlgItemInt(dialog, IDC_RANGE, 2, FALSE);
        Press(dialog, IDOK);
    });
    EXPECT_EQ(show(nullptr, &info, "MS Sans Serif", 8), 0u);
    // A COLORREF keeps red in its lowest byte and green in the next, so red 255 with the typed
    // green of 128 (0x80) gives 0x0080FF.
    EXPECT_EQ(info.colour, 0x0080FF);
    // The typed range of 2 is below the limit and is raised to 6 rather than refused.
    EXPECT_EQ(info.range, 6);

    DialogScript cancel([](HWND dialog) {
        ::SetDlgItemInt(dialog, IDC_RED, 1, FALSE);
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(show(nullptr, &info, "", 0), static_cast<std::uint32_t>(ERROR_CANCELLED));
    EXPECT_EQ(info.colour, 0x0080FF);
    // A typed value out of range is adjusted, but a record whose own limit is out of order is
    // refused.
    info.rangeMinimum = 400;
    EXPECT_EQ(show(nullptr, &info, "", 0), static_cast<std::uint32_t>(ERROR_INVALID_PARAMETER));
}

TEST(ColorConversion, HueInDegreesSaturationAndValueOnTheByteScale) {
    Library library;
    using Convert = int(__stdcall*)(const void*, void*);
    auto toHsv = library.Entry<Convert>("ColorRGBtoHSV");
    auto toRgb = library.Entry<Convert>("ColorHSVtoRGB");
    ASSERT_NE(toHsv, nullptr);
    ASSERT_NE(toRgb, nullptr);
    struct Case {
        std::uint32_t colour;
        vlmdlg::Hsv hsv;
    };
    // The colours are COLORREF values, so 0x00FFFF is red plus green, which is yellow at 60
    // degrees. Grey has no hue or saturation and expects 0 for both, with its level 0x80 as the
    // value 128.
    const Case cases[] = {
        {0x0000FF, {0, 255, 255}},   {0x00FF00, {120, 255, 255}}, {0xFF0000, {240, 255, 255}},
        {0x00FFFF, {60, 255, 255}},  {0x808080, {0, 0, 128}},     {0x000000, {0, 0, 0}},
        {0xFF00FF, {300, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        // None of the expected results is negative, so a field that the conversion leaves
        // unwritten fails the comparison.
        vlmdlg::Hsv hsv{-1, -1, -1};
        EXPECT_EQ(toHsv(&c.colour, &hsv), 0);
        EXPECT_EQ(hsv.hue, c.hsv.hue);
        EXPECT_EQ(hsv.saturation, c.hsv.saturation);
        EXPECT_EQ(hsv.value, c.hsv.value);
        std::uint32_t back = 0;
        // The way back starts from the HSV just computed, so both conversions have to agree
        // exactly for these colours.
        EXPECT_EQ(toRgb(&hsv, &back), 0);
        EXPECT_EQ(back, c.colour);
    }
}
