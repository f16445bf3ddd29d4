#include <gtest/gtest.h>

#include <array>
#include <string>

#include "common/Format.h"
#include "common/ScopeGuard.h"

TEST(BoundedFormatting, TruncatesTerminatesAndLeavesEmptyBuffersAlone) {
    std::array<char, 6> small;
    small.fill('x');
    EXPECT_EQ(qx::FormatInto(small, "%s-%d", "abc", 12345), 5);
    EXPECT_STREQ(small.data(), "abc-1");

    char untouched = 'x';
    EXPECT_EQ(qx::FormatInto({&untouched, 0}, "%d", 7), 0);
    EXPECT_EQ(untouched, 'x');
    EXPECT_EQ(qx::CopyText({&untouched, 0}, "text"), 0u);
    EXPECT_EQ(untouched, 'x');

    std::array<char, 4> copy;
    EXPECT_EQ(qx::CopyText(copy, "longer"), 3u);
    EXPECT_STREQ(copy.data(), "lon");
    EXPECT_EQ(qx::CopyText(copy, nullptr), 0u);
    EXPECT_STREQ(copy.data(), "");
}

TEST(BoundedFormatting, GrowsAStringToAnyLength) {
    const std::string long_text(5000, 'a');
    EXPECT_EQ(qx::Format("[%s]", long_text.c_str()).size(), 5002u);
    EXPECT_EQ(qx::Format("%d/%d", 3, 4), "3/4");
}

// A translated format may move words and widths, never the arguments it reads.
TEST(TranslatedFormats, AreAlikeWhenTheyReadTheSameArgumentsInOrder) {
    const struct {
        const char* english;
        const char* translated;
        bool alike;
    } cases[] = {
        {"Save &to %s folder", "Im Ordner %s &speichern", true},
        {"%4.1f %%", "%.2f%%", true},
        {"%s Job Enrollment Tool", "100% %s", false},  // "% %" reads an argument of its own
        {"(Code %d)", "(Code %s)", false},
        {"%s (1 - %d)", "%d - %s", false},
        {"%*d", "%d", false},
        {"%ld", "%d", false},
        {"no argument", "kein %", true},  // a lone % at the end reads nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(qx::SameConversions(c.english, c.translated), c.alike) << c.translated;
}

TEST(ScopeGuard, RunsOnEveryExitUnlessDismissed) {
    int runs = 0;
    try {
        auto guard = qx::ScopeExit([&] { ++runs; });
        throw 1;
    } catch (int) {
    }
    {
        auto guard = qx::ScopeExit([&] { ++runs; });
        guard.Dismiss();
    }
    EXPECT_EQ(runs, 1);
}
