// The built-in tags' choices as a host meets them through VidOdez: the kind, the items and the
// default of each. A list of one value and a single value look alike until a host asks for the
// step or for an item past the end: a list refuses both, a single value answers every item.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "DriverRig.h"
#include "isis/Qd1.h"
#include "sdk/Errors.h"
#include "sdk/Isis.h"

using namespace sdktest;
using host::IsisHost;

namespace {

constexpr std::int32_t kList = 0x40000, kRange = 0x20000;
constexpr std::uint16_t kStep = 0xFFFD, kFirst = 0xFFFF, kLast = 0xFFFE;

std::int32_t Word(const void* p) {
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(p));
}

std::int32_t Param(std::uint16_t tag, std::uint16_t index) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(index) << 16 | tag);
}

/// A choice item as the host reads it: the value, or the driver error it answers.
struct Answer {
    std::optional<std::int32_t> value;
    std::int32_t error = 0;
    bool operator==(const Answer&) const = default;
};
Answer Value(std::int32_t v) { return {v, 0}; }
const Answer kRefused{std::nullopt, sdk::PIX_ERR_PARAM};

std::ostream& operator<<(std::ostream& out, const Answer& a) {
    return a.value ? out << *a.value : out << "error " << a.error;
}

Answer ChoiceLong(IsisHost& host, std::uint16_t tag, std::uint16_t item) {
    std::int32_t value = 0;
    const std::int32_t result =
        host.Send(sdk::PIX_DRV_GET_CHOICE_LONG, Param(tag, item), Word(&value));
    if (result < 0) return {std::nullopt, IsisHost::Code(result)};
    return Value(value);
}

}  // namespace

TEST(ChoiceKinds, EachBuiltInLongTagOffersItsKindItemsAndDefault) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    std::int32_t maxPages = 0;
    ASSERT_EQ(rig.host.GetLong(1284, maxPages), 0);
    const struct {
        std::uint16_t tag;
        const char* name;
        std::int32_t flags;
        std::int32_t count;
        Answer first, last, step, past;  // past: item 9, beyond every list below
        std::int32_t def;
    } rows[] = {
        // a list of one value refuses the step and the items past its one
        {1287, "Bufsize", kList, 1, Value(8192), Value(8192), kRefused, kRefused, 8192},
        {1284, "MaxPages", kList, 1, Value(maxPages), Value(maxPages), kRefused, kRefused,
         maxPages},
        {1709, "SubWindow", kList, 1, Value(0), Value(0), kRefused, kRefused, 0},
        // a single value answers every item with it
        {266, "FillOrder", kList, 1, Value(1), Value(1), Value(1), Value(1), 1},
        {1447, "DetectJobSep", kList, 1, Value(0), Value(0), Value(0), Value(0), 0},
        // lists and ranges
        {1293, "ScanAhead", kList, 2, Value(0), Value(1), kRefused, kRefused, 0},
        {5374, "UseOldAffects", kList, 2, Value(0), Value(1), kRefused, kRefused, 1},
        {5361, "NopageTimeout", kRange, 31901, Value(100), Value(32000), Value(1), Value(109), 250},
        {1404, "ScanAheadMaxPages", kRange, maxPages + 1, Value(0), Value(maxPages), Value(1),
         Value(9), 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::int32_t flags = 0;
        ASSERT_EQ(rig.host.Send(sdk::PIX_DRV_GET_CHOICE_FLAGS, row.tag, Word(&flags)), 0);
        EXPECT_EQ(flags, row.flags);
        std::uint16_t count = 0;
        ASSERT_EQ(rig.host.Send(sdk::PIX_DRV_GET_CHOICE_COUNT, row.tag, Word(&count)), 0);
        EXPECT_EQ(count, static_cast<std::uint16_t>(row.count));
        EXPECT_EQ(ChoiceLong(rig.host, row.tag, 0), row.first);
        EXPECT_EQ(ChoiceLong(rig.host, row.tag, kFirst), row.first);
        EXPECT_EQ(ChoiceLong(rig.host, row.tag, kLast), row.last);
        EXPECT_EQ(ChoiceLong(rig.host, row.tag, kStep), row.step);
        EXPECT_EQ(ChoiceLong(rig.host, row.tag, 9), row.past);
        std::int32_t def = -1;
        ASSERT_EQ(rig.host.Send(sdk::PIX_DRV_GET_LONG_DEFAULT, row.tag, Word(&def)), 0);
        EXPECT_EQ(def, row.def);
    }
}

// The feeder word is the one value of a list: the step and a second item are refused.
TEST(ChoiceKinds, FeederAndConfigurationsAreListsOfOne) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    std::int32_t feeder = 0;
    ASSERT_EQ(rig.host.GetLong(1283, feeder), 0);
    EXPECT_EQ(ChoiceLong(rig.host, 1283, 0), Value(feeder));
    EXPECT_EQ(ChoiceLong(rig.host, 1283, kStep), kRefused);
    EXPECT_EQ(ChoiceLong(rig.host, 1283, 1), kRefused);

    std::uint16_t count = 0;
    ASSERT_EQ(rig.host.Send(sdk::PIX_DRV_GET_CHOICE_COUNT, 1536, Word(&count)), 0);
    EXPECT_EQ(count, 1);
    char text[64] = {};
    ASSERT_EQ(rig.host.Send(sdk::PIX_DRV_GET_CHOICE_ASCII, 1536, Word(text)), 0);
    EXPECT_STREQ(text, "Select Device");
    EXPECT_EQ(
        IsisHost::Code(rig.host.Send(sdk::PIX_DRV_GET_CHOICE_ASCII, Param(1536, 1), Word(text))),
        sdk::PIX_ERR_PARAM);
}

// The format tags offer lists of what the model table gives, also where that comes to one value:
// planes only, 24-bit colour only, no compression but none for 4-bit gray, and the first mode
// alone in a dialog whose flags hold 0x1.
TEST(ChoiceKinds, FormatListsOfOneRefuseTheStep) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    const struct {
        const char* state;
        std::uint16_t tag;
        std::int32_t samples, bits;
        std::int32_t value;
    } rows[] = {
        {"planes", 284, 1, 1, 2},
        {"colour depths", 258, 3, 8, 8},
        {"4-bit gray compressions", 259, 1, 4, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.state);
        ASSERT_EQ(rig.host.SetLong(277, row.samples), 0);
        ASSERT_EQ(rig.host.SetLong(258, row.bits), 0);
        std::uint16_t count = 0;
        ASSERT_EQ(rig.host.Send(sdk::PIX_DRV_GET_CHOICE_COUNT, row.tag, Word(&count)), 0);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(ChoiceLong(rig.host, row.tag, 0), Value(row.value));
        EXPECT_EQ(ChoiceLong(rig.host, row.tag, kStep), kRefused);
        EXPECT_EQ(ChoiceLong(rig.host, row.tag, 1), kRefused);
    }

    sdk::SDKDriverBaseC& driver = rig.Driver();
    driver.m_Dialog.m_bDialogOpen = true;
    driver.m_Dialog.m_dwDialogFlags = 0x1;
    sdk::SDKChoicePtrC modes = driver.GetTagByName("Mode").GetChoice();
    driver.m_Dialog.m_bDialogOpen = false;
    driver.m_Dialog.m_dwDialogFlags = 0;
    ASSERT_EQ(modes->GetCount(), 1);
    EXPECT_EQ(modes->GetLong(0), 0x101);
    EXPECT_ANY_THROW(modes->GetLong(kStep));
}

// A page wider than the scanner, which cannot turn its data, leaves ScanOrientation and
// TotalOrientation the single value 1: a host that asks for the step is answered, not refused.
TEST(ChoiceKinds, ScanOrientationOfAPageTooWideIsTheSingleValuePortrait) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    sdk::SDKDriverBaseC& driver = rig.Driver();
    driver.m_Caps.m_bDataRotation = false;
    driver.GetTagByID(1294).SetAscii("Custom");
    driver.GetTagByName("CustomPageSizeWidthInch").SetRational(0, sdk::SDKRatC(9));
    ASSERT_FALSE(driver.IsPageSizeWithinMax());
    EXPECT_EQ(ChoiceLong(rig.host, 275, 0), Value(1));
    EXPECT_EQ(ChoiceLong(rig.host, 275, kStep), Value(1));
    // TotalOrientation, which has no id, is then the same single value.
    sdk::SDKChoicePtrC total = driver.GetTagByName("TotalOrientation").GetChoice();
    EXPECT_EQ(total->GetLong(kStep), 1);
}

// The toolkit's texts are single texts; the notice keeps its two signs except under the languages
// whose code pages have none. WiaDialog is 1: this program carries a "WIADIALOG" template.
TEST(ChoiceKinds, TheToolkitTextsAndWiaDialogAreSingleValues) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    sdk::SDKDriverBaseC& driver = rig.Driver();
    sdk::SDKTagBaseC& version = driver.GetTagByName("ToolkitVersion");
    EXPECT_EQ(version.GetAscii(), "ZuvudUzidir Version DEBUG 1.0.10612.14001");
    EXPECT_EQ(version.GetChoice()->GetCount(), 1);

    const struct {
        std::int32_t language;
        bool plain;
    } languages[] = {{1033, false}, {1031, false}, {1028, true},
                     {1041, true},  {1042, true},  {2052, true}};
    const std::int32_t before = QdGetLanguage();
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        QdSetLanguage(l.language);
        sdk::SDKChoicePtrC notice = driver.GetTagByName("LegalNotice").GetChoice();
        ASSERT_EQ(notice->GetCount(), 1);
        const std::string text = notice->GetAsciiDefault();
        EXPECT_NE(text.find("ZuvudUzidir"), std::string::npos);
        std::size_t signs = 0;
        for (const char c : text) signs += static_cast<unsigned char>(c) >= 0x80 ? 1 : 0;
        EXPECT_EQ(signs, l.plain ? 0u : 2u);
        EXPECT_EQ(text.find('\xA9') == std::string::npos, l.plain);
        EXPECT_EQ(text.find('\xAE') == std::string::npos, l.plain);
    }
    QdSetLanguage(before);

    EXPECT_EQ(ChoiceLong(rig.host, 1682, 0), Value(1));
    EXPECT_EQ(ChoiceLong(rig.host, 1682, kStep), Value(1));
    std::int32_t offered = 0;
    ASSERT_EQ(rig.host.GetLong(1682, offered), 0);
    EXPECT_EQ(offered, 1);
}
