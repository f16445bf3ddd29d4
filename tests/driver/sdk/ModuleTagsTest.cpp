// The standard tags as a host meets them in the driver module itself, over the simulated scanner:
// the choices that its model table gives, the scan area held in inches, the levels and the
// configuration list, and a gamma file picked in the file dialog.

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <string>
#include <vector>

#include "host/IsisHost.h"
#include "testsupport/FileDialogAnswer.h"
#include "testsupport/TestFiles.h"

namespace {

// The numbers of this first group go to Send as the message; those of the second group name a tag,
// which goes in the argument after it.
constexpr std::uint32_t kSaveFile = 838;
constexpr std::uint32_t kGetChoiceCount = 1040;
constexpr std::uint32_t kGetChoiceLong = 1041;
constexpr std::uint32_t kGetChoiceRational = 1042;
constexpr std::uint32_t kGetChoiceAscii = 1043;
constexpr std::uint32_t kReadGammaFile = 1545;

constexpr std::uint16_t kImageWidth = 256;
constexpr std::uint16_t kBitsPerSample = 258;
constexpr std::uint16_t kPhotoMetric = 262;
constexpr std::uint16_t kSamplesPerPixel = 277;
constexpr std::uint16_t kXResolution = 282;
constexpr std::uint16_t kYResolution = 283;
constexpr std::uint16_t kBrightness = 1282;
constexpr std::uint16_t kPageSize = 1294;
constexpr std::uint16_t kConfig = 1537;
constexpr std::uint16_t kUseOldAffects = 5374;
constexpr std::uint16_t kGammaGray = 1387;
constexpr std::uint16_t kExtendedDialog = 1680;

// Creates the folder as a side effect, because writing a profile string makes a missing file but
// not a missing folder. The result is ignored, since the folder is often there already.
std::string UserSetscan() {
    char folder[MAX_PATH] = {};
    ::SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
    const std::string dir = std::string(folder) + "\\ISIS Drivers";
    ::CreateDirectoryA(dir.c_str(), nullptr);
    return dir + "\\setscan.ini";
}

// A missing key reads as an empty text, and a value is cut at 127 characters.
std::string Remembered(const char* key) {
    char text[128] = {};
    ::GetPrivateProfileStringA("QX410", key, "", text, sizeof text, UserSetscan().c_str());
    return text;
}

using testsupport::FileDialogAnswer;
using testsupport::WriteTemp;

// Holds one open and started host per test: GoogleTest builds a new fixture for each case, so tag
// values set in one test come from that test's own start. The settings file, in contrast, is
// shared on disk, which is why SetUp writes both keys anew.
class ModuleTags : public ::testing::Test {
protected:
    // The member host is constructed before this runs, so the module is loaded first and the
    // settings are in place before Open and Start. A failed ASSERT here keeps the test body from
    // running against a driver that did not start.
    void SetUp() override {
        // The driver's settings name the simulated scanner, so that the start asks nothing.
        const std::string file = UserSetscan();
        ASSERT_TRUE(::WritePrivateProfileStringA("QX410", "Model", "Velmo QX-410", file.c_str()));
        ASSERT_TRUE(
            ::WritePrivateProfileStringA("QX410", "Connection", "STI - 0001", file.c_str()));
        ASSERT_TRUE(m_host.Loaded());
        ASSERT_GE(m_host.Open(), 0);
        ASSERT_GE(m_host.Start(), 0);
    }

    // A failed read is recorded with its tag number and the test goes on, so one run can show
    // several wrong tags.
    std::int32_t Long(std::uint16_t tag) {
        std::int32_t value = -1;
        EXPECT_GE(m_host.GetLong(tag, value), 0) << "tag " << tag;
        return value;
    }

    // The address of the 16-bit counter travels as an integer in the last argument. The counter
    // starts at 0, so if nothing is written to it the list helpers below return an empty list.
    std::uint16_t ChoiceCount(std::uint16_t tag) {
        std::uint16_t count = 0;
        EXPECT_GE(m_host.Send(kGetChoiceCount, tag, reinterpret_cast<std::intptr_t>(&count)), 0);
        return count;
    }

    std::vector<std::int32_t> LongChoice(std::uint16_t tag) {
        std::vector<std::int32_t> items;
        for (std::int32_t i = 0, n = ChoiceCount(tag); i < n; ++i) {
            std::int32_t value = 0;
            // The item's index goes in the upper 16 bits and the tag in the lower ones; the shift
            // binds tighter than the OR. Item 1 of tag 258 is 65536 + 258 = 65794.
            m_host.Send(kGetChoiceLong, tag | i << 16, reinterpret_cast<std::intptr_t>(&value));
            items.push_back(value);
        }
        return items;
    }

    /// The whole-number dots per inch of a rational choice.
    std::vector<std::int32_t> ResolutionChoice(std::uint16_t tag) {
        std::vector<std::int32_t> items;
        for (std::int32_t i = 0, n = ChoiceCount(tag); i < n; ++i) {
            std::int32_t value[2] = {0, 1};
            m_host.Send(kGetChoiceRational, tag | i << 16, reinterpret_cast<std::intptr_t>(value));
            // The pair is numerator and denominator, so {300, 1} gives 300 and a fraction is
            // dropped. A zero denominator yields 0 instead of a division fault, and then fails the
            // comparison in the test.
            items.push_back(value[1] ? value[0] / value[1] : 0);
        }
        return items;
    }

    host::IsisHost m_host{L"QX410.pxn"};
};

using Items = std::vector<std::int32_t>;

TEST_F(ModuleTags, ResolutionsAndDepthsFollowTheModelTable) {
    EXPECT_EQ(ResolutionChoice(kXResolution), (Items{100, 150, 200, 240, 300, 400, 600}));
    EXPECT_EQ(LongChoice(kSamplesPerPixel), (Items{1, 3}));
    // The depths on offer depend on the samples per pixel, so that tag is set before the depth is
    // set and before the list is read: one sample offers 1 and 8 bits, three samples offer 8
    // alone.
    ASSERT_EQ(m_host.SetLong(kSamplesPerPixel, 1), 0);
    ASSERT_EQ(m_host.SetLong(kBitsPerSample, 8), 0);
    EXPECT_EQ(LongChoice(kBitsPerSample), (Items{1, 8}));
    EXPECT_EQ(Long(kPhotoMetric), 0);

    // Colour takes the colour depths, and its photometric; the gray value is not offered there.
    ASSERT_EQ(m_host.SetLong(kSamplesPerPixel, 3), 0);
    EXPECT_EQ(LongChoice(kBitsPerSample), (Items{8}));
    EXPECT_EQ(Long(kBitsPerSample), 8);
    EXPECT_EQ(Long(kPhotoMetric), 2);
}

TEST_F(ModuleTags, TheAreaIsHeldInInches) {
    ASSERT_EQ(m_host.SetRational(kXResolution, 300, 1), 0);
    // The width before the test narrows it is the reference for both resets below. It counts
    // pixels at 300 dots per inch, so the resolution must be back at 300 whenever it is compared.
    const std::int32_t page = Long(kImageWidth);

    // UseOldAffects 0: a change of resolution keeps the area on the paper, the pixels rescale.
    ASSERT_EQ(m_host.SetLong(kUseOldAffects, 0), 0);
    // 600 pixels at 300 dots per inch are 2 inches; at 150 the same 2 inches are 300 pixels.
    ASSERT_EQ(m_host.SetLong(kImageWidth, 600), 0);
    ASSERT_EQ(m_host.SetRational(kXResolution, 150, 1), 0);
    EXPECT_EQ(Long(kImageWidth), 300);
    std::int32_t n = 0, d = 0;
    m_host.GetRational(kYResolution, n, d);
    EXPECT_EQ(n / (d ? d : 1), 150);  // X also set Y

    // UseOldAffects 1: the change resets the area to the page.
    ASSERT_EQ(m_host.SetRational(kXResolution, 300, 1), 0);
    ASSERT_EQ(m_host.SetLong(kUseOldAffects, 1), 0);
    ASSERT_EQ(m_host.SetLong(kImageWidth, 600), 0);
    // Going to 150 and back to 300 makes the result comparable with the reference. Had the area
    // been kept, the width would come back as 600 by way of 300.
    ASSERT_EQ(m_host.SetRational(kXResolution, 150, 1), 0);
    ASSERT_EQ(m_host.SetRational(kXResolution, 300, 1), 0);
    EXPECT_EQ(Long(kImageWidth), page);

    // So does a page size.
    ASSERT_EQ(m_host.SetLong(kUseOldAffects, 0), 0);
    ASSERT_EQ(m_host.SetLong(kImageWidth, 600), 0);
    std::string size;
    ASSERT_EQ(m_host.GetText(kPageSize, size), 0);
    // The page size is set to the text it already has: setting it is enough to reset the area,
    // even with no change of size.
    ASSERT_EQ(m_host.SetText(kPageSize, size.c_str()), 0);
    EXPECT_EQ(Long(kImageWidth), page);
}

TEST_F(ModuleTags, TheManualBrightnessSurvivesAutomatic) {
    ASSERT_EQ(m_host.SetLong(kSamplesPerPixel, 1), 0);
    ASSERT_EQ(m_host.SetLong(kBitsPerSample, 1), 0);
    ASSERT_EQ(m_host.SetLong(kBrightness, 100), 0);
    EXPECT_EQ(Long(kBrightness), 100);
    // The value -3 switches to automatic and reads back as itself, so the 100 set before is no
    // longer visible through this tag. The saved file is where both can be seen.
    ASSERT_EQ(m_host.SetLong(kBrightness, -3), 0);
    EXPECT_EQ(Long(kBrightness), -3);

    // The saved settings still carry the manual value beside the automatic switch.
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    // The file is deleted before the save, so that keys left by an earlier run cannot satisfy the
    // checks.
    const std::string file = std::string(folder) + "qx-module-levels.ini";
    ::DeleteFileA(file.c_str());
    ASSERT_EQ(m_host.Send(kSaveFile, reinterpret_cast<std::intptr_t>("Levels"),
                          reinterpret_cast<std::intptr_t>(file.c_str())),
              0);
    // The section arrives as "key=value" texts, each closed by a null, with one more null after
    // the last.
    std::vector<char> section(32768);
    const DWORD length = ::GetPrivateProfileSectionA(
        "Levels", section.data(), static_cast<DWORD>(section.size()), file.c_str());
    bool manual = false, automatic = false;
    // Each step skips a text and its null: "BrightnessAuto=1" has 16 characters, so the next pair
    // starts 17 further on. The walk ends at the empty text or at the returned length.
    for (const char* line = section.data(); line < section.data() + length && *line;
         line += std::string(line).size() + 1) {
        const std::string pair = line;
        // The key is matched by its beginning and the value exactly, from the equals sign on, so
        // "=1000" does not pass for "=100". The value is cut out only after the key matched,
        // because substr throws when the text has no equals sign.
        manual |= pair.rfind("BrightnessManual", 0) == 0 && pair.substr(pair.find('=')) == "=100";
        automatic |= pair.rfind("BrightnessAuto", 0) == 0 && pair.substr(pair.find('=')) == "=1";
    }
    EXPECT_TRUE(manual);
    EXPECT_TRUE(automatic);
    ::DeleteFileA(file.c_str());
}

TEST_F(ModuleTags, TheConfigurationListsTheAttachedScannerAndKeepsTheChoice) {
    ASSERT_GE(ChoiceCount(kConfig), 1);
    char item[128] = {};
    // With nothing in the upper 16 bits the tag alone asks for item 0, the first configuration.
    ASSERT_EQ(m_host.Send(kGetChoiceAscii, kConfig, reinterpret_cast<std::intptr_t>(item)), 0);
    // The item joins the model and the connection with " on ", the same two values that SetUp
    // stored under separate keys.
    EXPECT_STREQ(item, "Velmo QX-410 on STI - 0001");
    ASSERT_EQ(m_host.SetText(kConfig, item), 0);
    std::string text;
    m_host.GetText(kConfig, text);
    EXPECT_EQ(text, item);
    EXPECT_EQ(Remembered("Model"), "Velmo QX-410");
    EXPECT_EQ(Remembered("Connection"), "STI - 0001");
}

TEST_F(ModuleTags, TheExtendedDialogIsAnnouncedByItsTemplate) {
    EXPECT_EQ(Long(kExtendedDialog), 1);  // the module holds "EXTENDEDDIALOG" in US English
}

TEST_F(ModuleTags, APickedGammaFileIsReadAndADamagedOneRefused) {
    std::string good = "curve\r\n256\r\n";
    // The good file is a heading, the count 256 and then one value per line, falling from 255 to
    // 0.
    for (int i = 0; i < 256; ++i) good += std::to_string(255 - i) + "\r\n";
    {
        // The block limits the prepared answer to one request, so that the first file's answer is
        // gone before the second is set up.
        FileDialogAnswer answer(WriteTemp(L"module-good.pxg", good));
        EXPECT_EQ(m_host.Send(kReadGammaFile, kGammaGray, 0), 0);
        EXPECT_TRUE(answer.Answered());
    }
    {
        // This file announces 256 values but holds two lines, and the second is not a number.
        FileDialogAnswer answer(WriteTemp(L"module-bad.pxg", "curve\r\n256\r\n1\r\n x\r\n"));
        EXPECT_EQ(host::IsisHost::Code(m_host.Send(kReadGammaFile, kGammaGray, 0)), -4501);
        // The refusal counts only if the file was really picked, so the test also asks whether the
        // dialog's answer was used.
        EXPECT_TRUE(answer.Answered());
    }
}

}  // namespace
