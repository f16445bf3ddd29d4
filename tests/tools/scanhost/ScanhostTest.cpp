#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <iterator>
#include <string>

#include "Options.h"
#include "Scan.h"

using scanhost::Options;
using scanhost::ParseOptions;

namespace {

std::optional<Options> Parse(std::vector<std::wstring> args, std::string* error = nullptr) {
    std::string e;
    auto o = ParseOptions(args, e);
    if (error) *error = e;
    return o;
}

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
    EXPECT_EQ(o->sheets[0].second, L"b.png");
    EXPECT_TRUE(o->duplex);
    EXPECT_EQ(o->out, L"pages");
}

TEST(Options, RefuseWhatTheyDoNotKnow) {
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
    EXPECT_EQ(::GetFileAttributesW((o.out + L"\\page-0003.png").c_str()), INVALID_FILE_ATTRIBUTES);
    std::fclose(out);
}

TEST(Scan, FailsWithTheDriversTextWhenTheFeederIsEmpty) {
    Options o;
    o.driver = L"SDKTest.pxn";
    o.out = TempDir(L"scanhost-empty");
    std::FILE* err = std::tmpfile();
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
        int width, length;
    } sheets[] = {{850, 1100}, {827, 1169}, {315, 630}, {850, 1100}};
    char line[256] = {};
    std::size_t page = 0;
    while (std::fgets(line, sizeof line, out)) {
        int number = 0, width = 0, length = 0;
        if (std::sscanf(line, "page-%d.png %d x %d", &number, &width, &length) != 3) continue;
        ASSERT_LT(page, std::size(sheets)) << line;
        EXPECT_NEAR(width, sheets[page].width, 12) << line;
        EXPECT_NEAR(length, sheets[page].length, 12) << line;
        ++page;
    }
    EXPECT_EQ(page, std::size(sheets));
    std::fclose(out);
}
