// With every debug switch at its default, a scan leaves no page on the disk: no file that holds
// an image appears or grows anywhere on the system drive, also where a page was large enough for
// the virtual scanner to keep its pieces in temporary files.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdint>
#include <string>

#include "Rig.h"

namespace systemtest {
namespace {

// A file this large could hold a band of a page; settings, logs and traces stay far below it.
constexpr std::uint64_t kPageSized = 64 * 1024;

Files SystemDrive() { return FilesUnder("C:"); }

bool IsImageName(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* ext : {".bmp", ".tif", ".tiff", ".png", ".jpg", ".jpeg"})
        if (name.size() > std::strlen(ext) && name.ends_with(ext)) return true;
    return false;
}

/// The files that appeared or changed between `before` and `after` and could hold a page.
std::string PagesLeft(const Files& before, const Files& after) {
    std::string out;
    for (const std::string& path : Changed(before, after)) {
        if (path.find("\\QX410Sim\\") != std::string::npos) continue;  // the device's own state
        const std::uint64_t size = after.at(path).size;
        if (size >= kPageSized || IsImageName(path))
            out += path + " (" + std::to_string(size) + " bytes); ";
    }
    return out;
}

struct Case {
    const char* what;
    ScanSetup setup;
    int sheets;
};

TEST(NothingLost, NoScannedPageStaysOnTheDisk) {
    const Case cases[] = {
        {"grey, two-sided, 100 dpi", {1, 8, 100, true, true}, 2},
        {"colour, two-sided, 300 dpi, no scan-ahead", {3, 8, 300, true, false}, 1},
        // Over 64 MiB a page's pieces go to temporary files in the virtual scanner.
        {"colour, one-sided, 600 dpi", {3, 8, 600, false, true}, 1},
    };
    Scanner scanner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scanner.Restart();
        ASSERT_TRUE(scanner.Configure(c.setup));
        ASSERT_TRUE(scanner.Load(c.sheets));
        const Files before = SystemDrive();
        const Batch batch = scanner.Read();
        EXPECT_EQ(batch.Code(), kNoPage);
        EXPECT_EQ(batch.pages.size(),
                  static_cast<std::size_t>(c.sheets * (c.setup.duplex ? 2 : 1)));
        EXPECT_EQ(PagesLeft(before, SystemDrive()), "") << "while the driver runs";
        scanner.Unload();
        EXPECT_EQ(PagesLeft(before, SystemDrive()), "") << "after the driver ended";
    }
}

}  // namespace
}  // namespace systemtest
