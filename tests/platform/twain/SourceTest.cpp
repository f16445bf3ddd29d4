// The scanner's TWAIN source over a driver module: the framework's test driver, laid beside the
// installed source under the driver's name, scanned through the client classes.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "ClientRig.h"
#include "TestDriverSource.h"

namespace {

constexpr const char* kName = twaintest::kSourceName;
constexpr int kTagSheets = 1800;  // the test driver's sheets in the feeder

/// The test driver's byte at `offset` of page `page`.
std::uint8_t PageByte(std::int32_t page, std::int64_t offset) {
    return static_cast<std::uint8_t>((offset * 7 + page * 31 + (offset >> 8)) & 0xFF);
}

/// The test driver numbers the pages of each of its scans from 0; a scan may hold one side.
bool IsPageByte(std::uint8_t byte, int page, std::int64_t offset) {
    return byte == PageByte(page, offset) || byte == PageByte(0, offset);
}

std::string Folder(const char* path) {
    const std::string text(path);
    return text.substr(0, text.find_last_of('\\') + 1);
}

/// The test driver beside the installed source.
bool InstallTestDriver() {
    char self[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    return twaintest::UseTestDriverForSource(Folder(self) + "SDKTest.pxn");
}

/// A rig whose scripted source goes by another name, so that the real one is opened.
ScriptedScript OtherScript() {
    ScriptedScript script = rig::EmptyScript();
    std::strcpy(script.productName, "Scripted, not used");
    return script;
}

constexpr long kTagBitsPerSample = 258, kTagPhotometric = 262;

class RealSource : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InstallTestDriver()); }
};

TEST_F(RealSource, ABatchDeliversTheDriversPagesAndEndsOnce) {
    // One session: the second batch follows the first.
    rig::Rig rig(OtherScript());
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    EXPECT_EQ(rig.Scan().GetSourceName(), kName);
    const struct { int mechanism; } cases[] = {{TWSX_MEMORY}, {TWSX_NATIVE}};
    for (const auto& c : cases) {
        rig.Pages().clear();
        ASSERT_EQ(rig.Scan().SetTagLong(kTagSheets, 0, 3), 0);
        // The driver starts at black and white; take 8-bit grey, black is zero.
        ASSERT_EQ(rig.Scan().SetTagLong(kTagBitsPerSample, 0, 8), 0);
        ASSERT_EQ(rig.Scan().SetTagLong(kTagPhotometric, 0, 1), 0);
        rig.Scan().SetScanOptions(FALSE, c.mechanism);
        rig.Scan().ScanStart(nullptr);
        EXPECT_EQ(rig.WaitForBatchEnd(), 0) << c.mechanism;
        ASSERT_EQ(rig.Pages().size(), 3u) << c.mechanism;
        for (int p = 0; p < 3; ++p) {
            const rig::Delivered& page = rig.Pages()[p];
            if (c.mechanism == TWSX_MEMORY) {
                EXPECT_EQ(page.record.image.width, 64);
                EXPECT_EQ(page.record.image.height, 48);
                EXPECT_EQ(page.record.image.sync, 64);
                for (int r = 0; r < 48; r += 7)
                    for (int x = 0; x < 64; x += 5)
                        ASSERT_TRUE(IsPageByte(page.pixels[r * 64 + x], p, r * 64 + x))
                            << p << " " << r << " " << x;
            } else {
                ASSERT_GE(page.dib.size(), sizeof(BITMAPINFOHEADER) + 1024 + 64 * 48);
                const std::uint8_t* rows = page.dib.data() + sizeof(BITMAPINFOHEADER) + 1024;
                for (int r = 0; r < 48; r += 7)
                    ASSERT_TRUE(IsPageByte(rows[(47 - r) * 64 + 3], p, r * 64 + 3))
                        << p << " " << r;
            }
        }
        std::int32_t left = -1;
        rig.Scan().GetTagLong(kTagSheets, 0, &left);
        EXPECT_EQ(left, 0);
    }
}

TEST_F(RealSource, RowsGetTheirFillBytesAndWhiteIsZeroComesInverted) {
    // The test card at 200 dpi is 42 pixels wide: 42 bytes a grey row, 44 with the fill bytes.
    rig::Rig rig(OtherScript());
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    ASSERT_EQ(rig.Scan().SetTagLong(kTagSheets, 0, 2), 0);
    ASSERT_EQ(rig.Scan().SetTagLong(kTagBitsPerSample, 0, 8), 0);
    ASSERT_EQ(rig.Scan().SetTagLong(kTagPhotometric, 0, 0), 0);
    ASSERT_TRUE(rig.Scan().SetResolution(200));
    rig.Scan().SetScanOptions(FALSE, TWSX_MEMORY);
    rig.Scan().ScanStart(nullptr);
    EXPECT_EQ(rig.WaitForBatchEnd(), 0);
    ASSERT_EQ(rig.Pages().size(), 2u);
    for (int p = 0; p < 2; ++p) {
        const rig::Delivered& page = rig.Pages()[p];
        const int width = page.record.image.width;
        const int height = page.record.image.height;
        ASSERT_EQ(width, 42);
        ASSERT_EQ(page.record.image.sync, 44);
        ASSERT_EQ(page.pixels.size(), 44u * height);
        for (int r = 0; r < height; ++r) {
            for (int x = 0; x < width; ++x)
                ASSERT_TRUE(IsPageByte(static_cast<std::uint8_t>(~page.pixels[r * 44 + x]), p,
                                       r * width + x))
                    << p << " " << r << " " << x;
            EXPECT_EQ(page.pixels[r * 44 + 42], 0);
            EXPECT_EQ(page.pixels[r * 44 + 43], 0);
        }
    }
}

TEST_F(RealSource, AnEmptyFeederEndsTheBatchWithTheDriversError) {
    rig::Rig rig(OtherScript());
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    rig.Scan().SetScanOptions(FALSE, TWSX_MEMORY);
    rig.Scan().ScanStart(nullptr);
    EXPECT_EQ(rig.WaitForBatchEnd(), 1);
    std::string text;
    int code = 0;
    rig.Scan().Driver()->GetCustomError(text, code);
    EXPECT_EQ(code, -4401);
    EXPECT_TRUE(rig.Pages().empty());
    // The next batch works.
    rig.Scan().SetTagLong(kTagSheets, 0, 1);
    rig.Scan().ScanStart(nullptr);
    EXPECT_EQ(rig.WaitForBatchEnd(), 0);
    EXPECT_EQ(rig.Pages().size(), 1u);
}

TEST_F(RealSource, ADriverErrorOfAPassThroughComesBackInItsResult) {
    rig::Rig rig(OtherScript());
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    std::int32_t value = 5;
    EXPECT_LT(rig.Scan().GetTagLong(1691, 0, &value), 0) << "the driver has no tag 1691";
    EXPECT_EQ(value, 0);
    int resolution = 0;
    EXPECT_TRUE(rig.Scan().GetResolution(&resolution));
    EXPECT_EQ(resolution, 300);
    EXPECT_TRUE(rig.Scan().SetResolution(200));
    rig.Scan().GetResolution(&resolution);
    EXPECT_EQ(resolution, 200);
}

TEST_F(RealSource, ProbingListsTheDriversResolutionsAndChangesNothing) {
    rig::Rig rig(OtherScript());
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    std::vector<int> resolutions;
    const int current = rig.Scan().CopyList(lmr::CScan::List::Resolutions, resolutions);
    ASSERT_GT(resolutions.size(), 1u) << "the driver's choices, not the current value alone";
    ASSERT_GE(current, 0);
    ASSERT_LT(static_cast<std::size_t>(current), resolutions.size());
    EXPECT_EQ(resolutions[current], 300);
    int resolution = 0;
    EXPECT_TRUE(rig.Scan().GetResolution(&resolution));
    EXPECT_EQ(resolution, 300);
}

TEST_F(RealSource, ADriverWithoutASettingsSheetRefusesTheWindowAndScansOn) {
    rig::Rig rig(OtherScript());
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    EXPECT_EQ(rig.Scan().ScannerSetting(rig.Window(), 0), 0);
    EXPECT_FALSE(rig.Scan().Driver()->SettingOpened());
    rig.Pump(100);
    EXPECT_EQ(rig.CloseWParam(), -1);
    rig.Scan().SetTagLong(kTagSheets, 0, 1);
    rig.Scan().SetScanOptions(FALSE, TWSX_MEMORY);
    rig.Scan().ScanStart(nullptr);
    EXPECT_EQ(rig.WaitForBatchEnd(), 0);
    EXPECT_EQ(rig.Pages().size(), 1u);
}

}  // namespace
