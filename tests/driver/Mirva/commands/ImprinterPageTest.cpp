// The imprinter page and the GET SCAN MODE block that asks for it, byte by byte.

#include <gtest/gtest.h>

#include <string>

#include "Mirva/ImprinterPage.h"

namespace {

TEST(ImprinterPage, BlocksHaveTheirDefaultsInPlace) {
    mirva::GetImprinterModeCDB command;
    ASSERT_EQ(command.GetSize(), 6);
    const std::uint8_t* c = command.GetBuffer();
    EXPECT_EQ(c[0], 0xD5);
    EXPECT_EQ(c[1], 0x10);  // page format
    EXPECT_EQ(c[2], 0x34);
    EXPECT_EQ(c[4], 90);

    mirva::ImprinterPageData page;
    ASSERT_EQ(page.GetSize(), 90);
    EXPECT_EQ(page.GetBuffer()[4], 0x34);
    // Byte 5 counts only the bytes that follow it: 90 in the page less the 6 up to and including
    // it makes 84.
    EXPECT_EQ(page.GetBuffer()[5], 84);
    page.XoffsetPrintPosition.SetWord(0x1234);
    page.Font.SetBits(2);
    page.CharacterRotation.SetBits(3);
    page.ResetValueCounter2.SetByte(9);
    // Words go high byte first, so 0x1234 puts 0x12 at the lower offset.
    EXPECT_EQ(page.GetBuffer()[70], 0x12);
    EXPECT_EQ(page.GetBuffer()[71], 0x34);
    // Font and CharacterRotation share byte 75: the 2 lands in the top bits as 0x80, the 3 in the
    // lowest as 0x03.
    EXPECT_EQ(page.GetBuffer()[75], 0x83);
    EXPECT_EQ(page.GetBuffer()[85], 9);
}

TEST(ImprinterPage, TheTextIsEndedOnlyWhenItIsShorterThanItsField) {
    mirva::ImprinterPageData page;
    page.SetText(std::string(63, 'a').c_str());
    EXPECT_EQ(page.GetBuffer()[6 + 62], 'a');
    EXPECT_EQ(page.GetBuffer()[6 + 63], 0);
    // The text field is bytes 6 to 69, 64 characters. Here 70 are given, so the last six are
    // dropped and no room is left for an ending zero.
    page.SetText(std::string(70, 'b').c_str());
    EXPECT_EQ(page.GetBuffer()[6 + 63], 'b');
    EXPECT_EQ(page.GetBuffer()[70], 0);  // the field ends there
    page.SetText("x");
    EXPECT_EQ(page.GetBuffer()[7], 0);
    // This byte held 'b' from the text before, so a shorter text must not leave the old tail in
    // place.
    EXPECT_EQ(page.GetBuffer()[6 + 63], 0);
}

}  // namespace
