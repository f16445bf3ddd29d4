/*
 * Checks the command-line parser on its own, then runs whole scans and judges them by exit code,
 * printed lines and files written. The scan tests fill an Options value directly, without the
 * parser, and pass RunScan a temporary stream that they rewind and read back. Two of them name the
 * SDKTest.pxn driver; the others leave the driver at its default. The last test feeds a page from
 * one scan into another, so its first scan has to succeed before the cases can run.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Options.h"
#include "Scan.h"

using scanhost::Options;
using scanhost::ParseOptions;

namespace {

// Passes on whatever text ParseOptions left in the error string, on success as well as on failure.
std::optional<Options> Parse(std::vector<std::wstring> args, std::string* error = nullptr) {
    std::string e;
    auto o = ParseOptions(args, e);
    if (error) *error = e;
    return o;
}

// The temp path already ends in a backslash, but the result does not, so callers append names such
// as "\\page-0001.png". A folder that already exists is reused with its contents.
std::wstring TempDir(const wchar_t* name) {
    wchar_t base[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, base);
    const std::wstring dir = std::wstring(base) + name;
    ::CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

}  // namespace

TEST(Options, ReadTheDocumentedForms) {
    auto o = Parse({L"--mode", L"gray", L"--dpi", L"200", L"--set", L"1800=3", L"--sheet",
                    L"a.png,b.png", L"--duplex", L"--out", L"pages"});
    ASSERT_TRUE(o);
    EXPECT_EQ(*o->mode, "gray");
    EXPECT_EQ(*o->dpi, 200);
    ASSERT_EQ(o->sets.size(), 1u);
    EXPECT_EQ(o->sets[0].first, 1800);
    EXPECT_EQ(o->sets[0].second, 3);
    // The comma splits one --sheet value into a front and a back file, here a.png and b.png.
    EXPECT_EQ(o->sheets[0].second, L"b.png");
    EXPECT_TRUE(o->duplex);
    EXPECT_EQ(o->out, L"pages");
}

TEST(Options, RefuseWhatTheyDoNotKnow) {
    // "1800" lacks the "=value" part that the test above supplies; "99999=1" has the right form,
    // so it is the number itself that must be refused.
    const std::vector<std::vector<std::wstring>> bad = {
        {L"--mode", L"sepia"},  {L"--dpi", L"x"},  {L"--set", L"1800"},
        {L"--set", L"99999=1"}, {L"--frobnicate"}, {L"--out"}};
    for (const auto& args : bad) {
        std::string error;
        EXPECT_FALSE(Parse(args, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(Scan, WritesOnePngPerPageOfTheTestDriver) {
    Options o;
    o.driver = L"SDKTest.pxn";
    o.out = TempDir(L"scanhost-pages");
    o.sets = {{1800, 2}};
    o.mode = "color";
    std::FILE* out = std::tmpfile();
    ASSERT_EQ(scanhost::RunScan(o, out, stderr), 0);
    for (const wchar_t* name : {L"\\page-0001.png", L"\\page-0002.png"}) {
        const DWORD attributes = ::GetFileAttributesW((o.out + name).c_str());
        EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    }
    // Proves that the scan stopped after two pages.
    EXPECT_EQ(::GetFileAttributesW((o.out + L"\\page-0003.png").c_str()), INVALID_FILE_ATTRIBUTES);
    std::fclose(out);
}

TEST(Scan, FailsWithTheDriversTextWhenTheFeederIsEmpty) {
    Options o;
    o.driver = L"SDKTest.pxn";
    o.out = TempDir(L"scanhost-empty");
    std::FILE* err = std::tmpfile();
    // With no sets given, unlike the test above, the run must end with exit code 1 and name the
    // driver's code -4401 in the first line of its error stream.
    EXPECT_EQ(scanhost::RunScan(o, stdout, err), 1);
    std::rewind(err);
    char text[256] = {};
    std::fgets(text, sizeof text, err);
    EXPECT_NE(std::string(text).find("-4401"), std::string::npos) << text;
    std::fclose(err);
}

TEST(Scan, TheSampleSheetsComeWholeThroughTheScannersDriver) {
    Options o;
    o.out = TempDir(L"scanhost-samples");
    o.mode = "gray";
    o.dpi = 100;
    std::FILE* out = std::tmpfile();
    ASSERT_EQ(scanhost::RunScan(o, out, stderr), 0);
    std::rewind(out);
    // The samples' own sizes at 100 dpi: a letter, an A4 form, a receipt, a punched letter.
    const struct {
        // Inches times 100: a letter of 8.5 x 11 gives 850 x 1100, and A4 of 210 x 297 mm gives
        // 827 x 1169.
        int width, length;
    } sheets[] = {{850, 1100}, {827, 1169}, {315, 630}, {850, 1100}};
    char line[256] = {};
    std::size_t page = 0;
    while (std::fgets(line, sizeof line, out)) {
        int number = 0, width = 0, length = 0;
        // Lines of any other form are skipped and not counted as pages.
        if (std::sscanf(line, "page-%d.png %d x %d", &number, &width, &length) != 3) continue;
        // Stops the test at a surplus page before it can index past the table; the check after the
        // loop catches missing pages.
        ASSERT_LT(page, std::size(sheets)) << line;
        // 12 pixels are 0.12 inch at 100 dpi.
        EXPECT_NEAR(width, sheets[page].width, 12) << line;
        EXPECT_NEAR(length, sheets[page].length, 12) << line;
        ++page;
    }
    EXPECT_EQ(page, std::size(sheets));
    std::fclose(out);
}

namespace {

/// The pages that a scan printed: their width and length in pixels.
std::vector<std::pair<int, int>> PageSizes(std::FILE* out) {
    // RunScan leaves the stream at its end, so reading has to start over from the beginning.
    std::rewind(out);
    std::vector<std::pair<int, int>> sizes;
    char line[256] = {};
    while (std::fgets(line, sizeof line, out)) {
        int number = 0, width = 0, length = 0;
        if (std::sscanf(line, "page-%d.png %d x %d", &number, &width, &length) == 3)
            sizes.emplace_back(width, length);
    }
    return sizes;
}

// Turns a Unix path into one on drive Z:, which Wine maps to the root folder by default. Just the
// folder's slashes are converted; the slash that starts the name stays, and Windows file calls
// accept both.
std::wstring SheetFile(const char* name) {
    std::wstring path = L"Z:";
    for (const char* c = QX_SHEETS_DIR; *c; ++c) path += *c == '/' ? L'\\' : wchar_t(*c);
    for (const char* c = name; *c; ++c) path += wchar_t(*c);
    return path;
}

}  // namespace

TEST(Scan, EveryCommonPageFormatIsASheetAndSoIsAPageItWrote) {
    // A page of our own: the sample letter in black and white, a 1-bit PNG.
    Options first;
    // Kept apart from the folder the later scans write to, so that they don't overwrite the page
    // they read.
    first.out = TempDir(L"scanhost-own");
    first.mode = "bw";
    first.dpi = 100;
    std::FILE* written = std::tmpfile();
    ASSERT_EQ(scanhost::RunScan(first, written, stderr), 0);
    const auto own = PageSizes(written);
    std::fclose(written);
    // own.front() below needs at least one page.
    ASSERT_FALSE(own.empty());

    // The pictures of tests/sim/shared/sheets are 45 x 30 pixels: at 10 dpi a sheet of
    // 4.5 x 3 inches, 450 x 300 pixels at 100 dpi.
    const struct {
        std::wstring file;
        int dpi;
        std::pair<int, int> size;
    } cases[] = {
        {first.out + L"\\page-0001.png", 100, own.front()},
        {SheetFile("/bw.png"), 10, {450, 300}},
        {SheetFile("/grey.png"), 10, {450, 300}},
        {SheetFile("/palette.png"), 10, {450, 300}},
        {SheetFile("/g4.tif"), 10, {450, 300}},
        {SheetFile("/bw.bmp"), 10, {450, 300}},
    };
    for (const auto& c : cases) {
        Options o;
        o.out = TempDir(L"scanhost-again");
        o.mode = "bw";
        o.dpi = 100;
        // The empty second name means a sheet without a back file, and one page is expected from
        // it.
        o.sheets = {{c.file, L""}};
        o.sheetDpi = c.dpi;
        std::FILE* out = std::tmpfile();
        EXPECT_EQ(scanhost::RunScan(o, out, stderr), 0) << testing::PrintToString(c.file);
        const auto pages = PageSizes(out);
        std::fclose(out);
        ASSERT_EQ(pages.size(), 1u) << testing::PrintToString(c.file);
        EXPECT_NEAR(pages[0].first, c.size.first, 12) << testing::PrintToString(c.file);
        EXPECT_NEAR(pages[0].second, c.size.second, 12) << testing::PrintToString(c.file);
    }
}
