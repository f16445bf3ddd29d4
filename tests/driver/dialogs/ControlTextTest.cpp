#include <gtest/gtest.h>

#include "dialogs/ControlText.h"
#include "dialogs/Ratio.h"
#include "dialogs/Template.h"
#include "../sdk/TestTags.h"

using namespace sdk;

namespace {

std::string Or(const std::optional<std::string>& text, const char* none = "<none>") {
    return text ? *text : none;
}

class RatTag : public SDKTagRatC {
public:
    RatTag(SDKTagModelC& model, SDKRatC min, SDKRatC max, SDKRatC step)
        : SDKTagRatC(model), m_min(min), m_max(max), m_step(step) {}
    const char* GetName() const override { return "Ratio"; }
    std::uint16_t GetTagID() const override { return 3000; }
    SDKChoicePtrC GetChoice() const override {
        return SDKChoicePtrC(new SDKChoiceRangeC(m_min, m_max, m_step, m_min));
    }

private:
    SDKRatC m_min, m_max, m_step;
};

}  // namespace

TEST(ControlText, SplitsTagFlagsWindowIndexAndTexts) {
    const struct {
        const char* text;
        const char* tag;
        std::uint32_t flags;
        int window, index;
        const char *text1, *text2;
    } cases[] = {
        {"Tag|0x10,one,two,three", "Tag", 0x10, -1, -1, "one", "two,three"},
        {"%2%Tag%5", "Tag", 0, 2, 5, "<none>", "<none>"},
        {"Tag%5", "Tag", 0, -1, 5, "<none>", "<none>"},
        {"%-1%Tag", "Tag", 0, -1, -1, "<none>", "<none>"},
        {"Tag", "Tag", 0, -1, -1, "<none>", "<none>"},
        {"Tag|1F", "Tag", 0x1F, -1, -1, "<none>", "<none>"},
        {"Tag|x1F", "Tag", 0x1F, -1, -1, "<none>", "<none>"},
        {"Tag|01F", "Tag", 0x1F, -1, -1, "<none>", "<none>"},
        {"Tag,a|b%c%", "Tag", 0, -1, -1, "a|b%c%", "<none>"},
        {",&Imprinter~QX650", "", 0, -1, -1, "&Imprinter~QX650", "<none>"},
        {"EndorserIncStartDlg,<Limit:9>", "EndorserIncStartDlg", 0, -1, -1, "<Limit:9>", "<none>"},
        {"Tag,1,", "Tag", 0, -1, -1, "1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const SDKControlTextParts parts = SplitControlText(c.text);
        EXPECT_EQ(Or(parts.tag), c.tag);
        EXPECT_EQ(parts.flags, c.flags);
        EXPECT_EQ(parts.window, c.window);
        EXPECT_EQ(parts.index, c.index);
        EXPECT_EQ(Or(parts.text1), c.text1);
        EXPECT_EQ(Or(parts.text2), c.text2);
    }
}

TEST(Properties, ReadTheFirstPropertiesElementOfTheXmlBlock) {
    const struct {
        const char* text;
        const char* name;
        const char* value;  // null: no such property
        bool any;
    } cases[] = {
        {"Tag<?xml version='1.0'?><properties textcolor='red' />", "textcolor", "red", true},
        {"Tag<?XML?><PROPERTIES backcolor=\"a'b>/c\" />", "backcolor", "a'b>/c", true},
        {"Tag<?xml?><properties textcolorX='red' textcolor='blue'/>", "textcolor", "blue", true},
        {"Tag<?xml?><properties textcolor='' backcolor='red'/>", "textcolor", nullptr, true},
        {"Tag<?xml?><properties textcolor='red'>", "textcolor", nullptr, false},
        {"Tag<properties textcolor='red'/>", "textcolor", nullptr, false},
        {"Tag<?xml?><properties textcolor='red' =oops back='x'/>", "textcolor", "red", true},
        {"Tag<?xml?><properties a='1' b='2'/>", "b", "2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SDKControlProperties properties;
        EXPECT_EQ(properties.Parse(c.text), c.any);
        const SDKControlProperty* found = properties.Find(c.name);
        if (!c.value) {
            EXPECT_TRUE(!found || !found->Value());
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(Or(found->Value()), c.value);
        }
    }
}

TEST(Properties, ColourNamesMatchByTheirBeginning) {
    EXPECT_EQ(FindColorName("gr"), 0x00FF00u);
    EXPECT_EQ(FindColorName("YELLOW"), 0x00FFFFu);
    EXPECT_EQ(FindColorName("teal"), 0x808000u);
    EXPECT_FALSE(FindColorName("purple"));
    EXPECT_EQ(FindSystemColorName("COLOR_3D"), 21);  // COLOR_3DDKSHADOW comes first
    EXPECT_EQ(FindSystemColorName("color_window"), 5);
    EXPECT_EQ(ParseColorNumber("0X1f"), 31u);
    EXPECT_EQ(ParseColorNumber("255"), 255u);
    EXPECT_EQ(ParseColorNumber("none"), 0u);
}

TEST(Keywords, FindAnElementByItsExactName) {
    EXPECT_EQ(FindKeywordIn("Edit,<Limit:9>", "Limit", 0, ','), "<Limit:9");
    EXPECT_EQ(FindKeywordIn("<a:1><Limit:32>", "Limit", 0, ','), "<Limit:32");
    EXPECT_FALSE(FindKeywordIn("<limit:32>", "Limit", 0, ','));
    EXPECT_FALSE(FindKeywordIn("<Limit:32", "Limit", 0, ','));
    EXPECT_FALSE(FindKeywordIn("", "Limit", 0, ','));
    // Skipping separators: the block starts behind the second comma.
    EXPECT_EQ(FindKeywordIn("<Flag>,x,<Limit:4>", "Limit", 2, ','), "<Limit:4");
    EXPECT_FALSE(FindKeywordIn("<Flag>,x,<Limit:4>", "Flag", 2, ','));
    EXPECT_EQ(FindPropertyBlockIn("a,b", 5, ','), std::nullopt);
}

TEST(AllowedValues, FollowTheChoiceOfTheTag) {
    sdktest::Model model;
    sdktest::LongTag byFive(model, "ByFive", 1000, sdktest::Range(0, 100, 5, 0));
    sdktest::LongTag byOne(model, "ByOne", 1001, sdktest::Range(0, 100, 1, 0));
    sdktest::LongTag byNone(model, "ByNone", 1002, sdktest::Range(0, 100, 0, 0));
    static const SDKLongC kItems[] = {1, 2, 4};
    sdktest::LongTag list(model, "List", 1003, [](const sdktest::LongTag&) {
        return new SDKChoiceListLongC(kItems, 3);
    });
    RatTag halves(model, SDKRatC(0), SDKRatC(10), SDKRatC(1, 2));
    RatTag byTwo(model, SDKRatC(-10), SDKRatC(10), SDKRatC(2));
    model.Start();
    const struct {
        SDKTagBaseC* tag;
        const char* text;
        bool allowed;
    } cases[] = {
        {&byFive, "35", true},
        {&byFive, "36", false},
        {&byFive, "105", false},
        {&byFive, "-5", false},
        {&byOne, "37", true},
        {&byNone, "37", true},
        {&list, "4", true},
        {&list, "3", false},
        {&halves, "3/2", true},
        {&halves, "7", true},
        {&halves, "21/2", false},
        {&byTwo, "4", true},
        {&byTwo, "3", false},
        {&byTwo, "3/2", false},
        {&byTwo, "-1/2", false},
        // "-3/2" is -3 (a signed text has no denominator); -3/2 itself would be allowed.
        {&byTwo, "-3/2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag->GetName() << " " << c.text);
        EXPECT_EQ(IsAllowedValueText(*c.tag, 0, c.text), c.allowed);
    }
}

TEST(Templates, ReadTheCaptionOfBothForms) {
    // A classic template: style, extended style, 0 items, 10,20,30,40, no menu, no class, "Ab,c".
    const std::uint8_t classic[] = {0x00, 0x00, 0xC8, 0x80, 0,   0,  0,   0, 0, 0, 10,
                                    0,    20,   0,    30,   0,   40, 0,   0, 0, 0, 0,
                                    'A',  0,    'b',  0,    ',', 0,  'c', 0, 0, 0};
    const auto header = ReadTemplateHeader(classic);
    ASSERT_TRUE(header);
    EXPECT_FALSE(header->extended);
    EXPECT_EQ(header->style, 0x80C80000u);
    EXPECT_EQ(header->cx, 30);
    EXPECT_EQ(header->caption, u"Ab,c");
    // An extended one with a menu ordinal and a class name.
    const std::uint8_t extended[] = {1, 0, 0xFF, 0xFF, 0, 0, 0,   0, 0, 0, 0, 0,
                                     0, 0, 0,    0x80, 2, 0, 1,   0, 2, 0, 3, 0,
                                     4, 0, 0xFF, 0xFF, 7, 0, 'K', 0, 0, 0, 0, 0};
    const auto ex = ReadTemplateHeader(extended);
    ASSERT_TRUE(ex);
    EXPECT_TRUE(ex->extended);
    EXPECT_TRUE(ex->hasMenu);
    EXPECT_TRUE(ex->hasClass);
    EXPECT_EQ(ex->itemCount, 2);
    EXPECT_TRUE(ex->caption.empty());
    // Cut short: no header at all.
    EXPECT_FALSE(ReadTemplateHeader(std::span(classic, 20)));
}

TEST(TypedNumbers, NeverReachANumericTagUnchecked) {
    sdktest::Model model;
    sdktest::LongTag range(model, "Range", 1000, sdktest::Range(50, 600, 1, 300));
    RatTag measure(model, SDKRatC(0), SDKRatC(17), SDKRatC(0));
    model.Start();
    const struct {
        SDKTagBaseC* tag;
        const char* text;
        bool accepted;
    } cases[] = {
        {&range, "400", true},     {&range, " 400 ", true}, {&range, "abc", false},
        {&range, "", false},       {&range, "9999", false}, {&range, "49", false},
        {&range, "400x", false},   {&measure, "8.5", true}, {&measure, "8.5 in", true},
        {&measure, "inch", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsTypedNumberAcceptable(*c.tag, c.text), c.accepted);
    }
}

TEST(Ratio, PackRationalKeepsTwoFifteenBitParts) {
    const struct {
        std::uint32_t n, d;
        std::int32_t packed;
    } cases[] = {
        {300, 1, 0x00010000 + 300},
        {0, 5, 0x00050000},
        {100000, 0, 0x00007FFF},
        {60000, 30000, 0x00010002},
        {40000, 3, (2 << 16) | 32767},  // MulDiv(32767, 3, 40000) = 2
        {3, 40000, (32767 << 16) | 2},  // the nearest fraction on this side too
        {32767, 32767, (32767 << 16) | 32767},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << "/" << c.d);
        EXPECT_EQ(PackRational(c.n, c.d), c.packed);
    }
    EXPECT_EQ(GcdUnsigned(0, 7), 0u);
    EXPECT_EQ(GcdUnsigned(12, 18), 6u);
    EXPECT_STREQ(GetToolkitVersion(), "ZuvudUzidir Version DEBUG 1.0.10612.14001");
}
