#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "common/CodePage.h"

// The whole text converts, embedded zeros too, and comes back as it went; a character the
// code page lacks comes back as the code page's default character.
TEST(CodePage, ConvertsTheWholeTextBothWays) {
    const std::string narrow("Page 1\0of 2", 11);
    const std::wstring wide(L"Page 1\0of 2", 11);
    EXPECT_EQ(qx::Widen(narrow), wide);
    EXPECT_EQ(qx::Narrow(wide), narrow);
    EXPECT_EQ(qx::Widen(""), L"");
    EXPECT_EQ(qx::Narrow(L""), "");
    CPINFO info{};
    ASSERT_TRUE(::GetCPInfo(CP_ACP, &info));
    if (info.MaxCharSize == 1) {
        EXPECT_EQ(qx::Narrow(L"\u4E2D"), std::string(1, static_cast<char>(info.DefaultChar[0])));
    }
}
