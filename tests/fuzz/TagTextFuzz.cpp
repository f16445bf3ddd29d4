// Tag values as texts: what a settings file, a job's stored driver settings or a dialog's edit
// field hands to a tag. The first bytes choose the tag, the element, the bit mask and the unit.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "TestTags.h"
#include "sdk/Choices.h"
#include "sdk/Tags.h"
#include "sdk/Values.h"

using namespace sdk;

namespace {

const SDKAsciiChoiceItemC kSizes[] = {{"Letter", 1}, {"A4", 2}, {"Legal", 3}};
// The values leave a gap at 3, so a number can lie between the first and last entry and still not
// be in the list.
const SDKLongC kModes[] = {0, 1, 2, 4, 5};

class SizeTag : public SDKTagAsciiC {
public:
    using SDKTagAsciiC::SDKTagAsciiC;
    const char* GetName() const override { return "PaperName"; }
    std::uint16_t GetTagID() const override { return 1294; }
    SDKChoicePtrC GetChoice() const override {
        return SDKChoicePtrC(new SDKChoiceListAsciiC(kSizes, kSizes[1]));
    }
};

class NameTag : public SDKTagAsciiC {
public:
    using SDKTagAsciiC::SDKTagAsciiC;
    const char* GetName() const override { return "JobName"; }
    std::uint16_t GetTagID() const override { return 1295; }
    SDKChoicePtrC GetChoice() const override {
        return SDKChoicePtrC(new SDKChoiceAnyAsciiC(this, SDKAsciiC("Default")));
    }
};

class ResolutionTag : public SDKTagRatC {
public:
    using SDKTagRatC::SDKTagRatC;
    const char* GetName() const override { return "XResolution"; }
    std::uint16_t GetTagID() const override { return 282; }
    SDKChoicePtrC GetChoice() const override {
        return SDKChoicePtrC(
            new SDKChoiceRangeC(SDKRatC(50), SDKRatC(1200), SDKRatC(1, 2), SDKRatC(300)));
    }
};

/// One driver's worth of tags of every kind, started as the driver starts them.
struct Tags {
    // Stays the first member: the tags below take it in their initialisers, and members are built
    // in declaration order and destroyed in reverse.
    sdktest::Model model;
    sdktest::LongTag level{model, "Brightness", 1000, sdktest::Range(-1000, 1000, 5, 0), true};
    // The upper bound is the largest signed 32-bit value, so arithmetic near it has no room above.
    sdktest::LongTag spread{model, "Spread", 1001, sdktest::Range(0, 0x7FFFFFFF, 0, 5)};
    sdktest::LongTag mode{model, "Mode", 1002, [](const sdktest::LongTag&) {
                              return new SDKChoiceListLongC(kModes, SDKLongC(2));
                          }};
    SizeTag size{model};
    NameTag name{model};
    ResolutionTag resolution{model};
    // Runs once all members are built, so each tag exists before the model starts.
    Tags() { model.Start(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    Tags tags;
    // The entry count must match the Pick below; a tag added only to the struct is never chosen.
    SDKTagBaseC* const all[] = {&tags.level, &tags.spread, &tags.mode,
                                &tags.size,  &tags.name,   &tags.resolution};
    SDKTagBaseC& tag = *all[in.Pick(6)];
    const std::int32_t element = in.Pick(4);
    const std::uint32_t masks[] = {0, 0xFF, 0xFF00, 0x80000001};
    const std::uint32_t mask = masks[in.Pick(4)];
    const std::int32_t unit = in.Pick(5);
    const std::int32_t count = in.Pick(4);
    // Taken after all the picks, since it uses up the input; reordering the picks changes what
    // saved inputs mean.
    const auto rest = in.Rest();
    // The copy supplies the terminating zero that c_str() needs. A zero byte inside ends the text
    // early: '3', '0', 0, '5' is read as "30".
    const std::string text(rest.begin(), rest.end());
    // Each step has its own try, so a refused value skips only the rest of its block. Exceptions
    // other than int still escape.
    try {
        tag.SetValueStringAt(element, text.c_str(), mask);
        tag.GetValueString(element, mask);
    } catch (int) {
        // a value the tag refuses
    }
    try {
        // Works on the same tag, in whatever state the calls above left it.
        tag.StoreValueText(text.c_str(), count);
        tag.StoredValueText();
    } catch (int) {
    }
    try {
        const SDKRatC inches = SDKTagBaseC::ParseMeasure(text.c_str(), unit, SDKRatC(300));
        SDKTagBaseC::FormatMeasure(inches, unit);
    } catch (int) {
    }
    // Outside any try, so parsing must cope with every text without throwing.
    SDKRatC::Parse(text.c_str()).ToDisplayText();
    return 0;
}
