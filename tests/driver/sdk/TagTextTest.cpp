/*
 * Checks how tag values become text and come back: list items through the model's translation,
 * numbers through their range, bit fields through a mask, and measures through rational inches.
 * The model is started before values are read, since that gives the tags their defaults.
 */
#include <gtest/gtest.h>

#include "TestTags.h"
#include "sdk/Errors.h"

using namespace sdk;
using sdktest::LongTag;
using sdktest::Model;
using sdktest::Range;

namespace {

const SDKAsciiChoiceItemC kSizes[] = {{"Letter", 1}, {"A4", 2}, {"Legal", 3}};

// A text tag whose list defaults to its second item, so a started model holds "A4" before any set.
class SizeTag : public SDKTagAsciiC {
public:
    using SDKTagAsciiC::SDKTagAsciiC;
    const char* GetName() const override { return "PaperName"; }
    std::uint16_t GetTagID() const override { return 1294; }
    SDKChoicePtrC GetChoice() const override {
        return SDKChoicePtrC(new SDKChoiceListAsciiC(kSizes, kSizes[1]));
    }
};

class Translated : public Model {
public:
    std::string Localize(const std::string& text) override {
        return text == "A4" ? "DIN A4" : text;
    }
};

}  // namespace

TEST(ValueText, ShowsListItemsByTheirTranslatedText) {
    Translated model;
    SizeTag size(model);
    model.Start();
    EXPECT_EQ(size.GetValueString(0, 0), "DIN A4");
    size.SetValueString("Legal", 0);
    EXPECT_EQ(size.GetAscii(), "Legal");
    size.SetValueString("DIN A4", 0);  // a translated item text sets its key
    EXPECT_EQ(size.GetAscii(), "A4");
}

TEST(ValueText, ReadsAndWritesBitFieldsWithinTheirMask) {
    Model model;
    LongTag packed(model, "Packed", 1000, Range(0, 0x7FFFFFFF, 1, 0));
    model.Start();
    packed.SetLong(0, 0x0308);
    // 0x0308 & 0xFF00 is 0x0300, shown shifted down by 8 as 3.
    EXPECT_EQ(packed.GetValueString(0, 0xFF00), "3");
    packed.SetValueString("300", 0xFF00);  // 300 does not fit 8 bits: only the field changes
    // 300 is 0x12C; shifted it is 0x12C00, masked 0x2C00, and the low byte 0x08 is kept, giving
    // 0x2C08.
    EXPECT_EQ(packed.GetLong(0), (300 << 8 & 0xFF00) | 0x08);
}

TEST(ValueText, RangesWithoutAStepShowTheNumber) {
    Model model;
    LongTag spread(model, "Spread", 1000, Range(0, 100, 0, 5));
    LongTag stepped(model, "Stepped", 1001, Range(10, 100, 10, 30));
    model.Start();
    EXPECT_EQ(spread.GetValueString(0, 0), "5");
    EXPECT_EQ(stepped.GetValueString(0, 0), "30");
    stepped.SetValueString("70", 0);
    EXPECT_EQ(stepped.GetLong(0), 70);
}

TEST(Measure, FormatsInchesCentimetresAndPoints) {
    EXPECT_EQ(SDKTagBaseC::FormatMeasure(SDKRatC(17, 2), 1), "8 1/2\"");
    EXPECT_EQ(SDKTagBaseC::FormatMeasure(SDKRatC(3, 4), 1), "3/4\"");
    EXPECT_EQ(SDKTagBaseC::FormatMeasure(SDKRatC(11), 1), "11\"");
    // A third is not shown as a fraction but as a decimal with six significant digits.
    EXPECT_EQ(SDKTagBaseC::FormatMeasure(SDKRatC(10, 3), 1), "3.33333\"");
    EXPECT_EQ(SDKTagBaseC::FormatMeasure(SDKRatC(1), 2), "2.54cm");
    EXPECT_EQ(SDKTagBaseC::FormatMeasure(SDKRatC(1), 3), "72pt");
    EXPECT_THROW(SDKTagBaseC::FormatMeasure(SDKRatC(1), 0), int);
}

TEST(Measure, ParsesEveryFormIntoInches) {
    const SDKRatC dpi(300);
    const struct {
        const char* text;
        int unit;
        SDKRatC inches;
    } cases[] = {
        {"8.5", 1, SDKRatC(17, 2)}, {"8 1/2\"", 2, SDKRatC(17, 2)},
        {"3/4", 1, SDKRatC(3, 4)},  {"2.54cm", 1, SDKRatC(1)},
        {"72pt", 1, SDKRatC(1)},    {"600pi", 1, SDKRatC(2)},
        {"600", 0, SDKRatC(2)},     {"999999999", 1, SDKRatC(200000000)},
    };
    // A unit written in the text beats the unit argument: "2.54cm" with unit 1 is one inch. Pixels
    // are divided by the resolution, 600 / 300 = 2, and 999999999 comes out capped at 200000000.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SDKTagBaseC::ParseMeasure(c.text, c.unit, dpi), c.inches);
    }
    // After a whole number and a blank, a full fraction is needed.
    EXPECT_THROW(SDKTagBaseC::ParseMeasure("8 1", 1, dpi), int);
}
