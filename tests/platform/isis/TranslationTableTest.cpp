/*
 * Checks the parsing of translation files, the cutting of key suffixes and the splitting of error
 * codes directly on the functions, without the library's exports.
 */
#include <gtest/gtest.h>

#include "ErrorTexts.h"
#include "TranslationTable.h"

TEST(TranslationFile, ReadsEntriesAndSkipsWhatIsNotOne) {
    const auto table = isis::TranslationTable::Parse(
        "; comment\r\nScan\tScannen\r\n\r\nno tab here\n\tempty source\nTab\\there\tTab\\nneu\n"
        "Last\tLetzte");
    // Of the lines above, three count: the comment, the blank line, the line without a tab and the
    // one with an empty source are skipped. The last entry needs no line end.
    EXPECT_EQ(table.Size(), 3u);
    ASSERT_NE(table.Find("Scan"), nullptr);
    EXPECT_EQ(*table.Find("Scan"), "Scannen");
    ASSERT_NE(table.Find("Tab\there"), nullptr);
    EXPECT_EQ(*table.Find("Tab\there"), "Tab\nneu");
    ASSERT_NE(table.Find("Last"), nullptr);
    EXPECT_EQ(table.Find("no tab here"), nullptr);
}

TEST(TranslationFile, CutBytesNeverReadPastTheEnd) {
    const std::string text = "Alpha\tBeta\\";
    // Tries each length from 0 to the full text, including cuts before the tab and after the lone
    // backslash. No result is compared; reaching the end is the test.
    for (std::size_t n = 0; n <= text.size(); ++n) isis::TranslationTable::Parse({text.data(), n});
}

TEST(TranslationFile, VisiblePartEndsAtTheSuffix) {
    EXPECT_EQ(isis::VisiblePart("Brightness~2"), "Brightness");
    EXPECT_EQ(isis::VisiblePart("Plain"), "Plain");
}

TEST(ErrorCodes, PlainAndPackedFormsNameTheSameError) {
    const struct {
        std::int32_t code;
        std::int16_t error;
        bool detail;
    } cases[] = {
        {-4401, -4401, false},
        {static_cast<std::int32_t>((0xEECFu << 16) | 5u), -4401, false},
        {static_cast<std::int32_t>(0xFF800000u | 0x1234u), -128, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isis::ErrorOfCode(c.code), c.error) << c.code;
        EXPECT_EQ(isis::IsDetailCode(c.code), c.detail) << c.code;
    }
    EXPECT_STRNE(isis::GeneralErrorText(-4401), isis::GeneralErrorText(-4522));
}
