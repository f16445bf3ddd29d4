// Scan settings through the client classes: the system's codes become the source's capabilities.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>

#include "ClientRig.h"
#include "enrollui/twain/ScanLog.h"
#include "enrollui/twain/Trace.h"
#include "enrollui/twain/TraceLog.h"
#include "testsupport/Watcher.h"

namespace {

using rig::Rig;

// Probe finds this name with the script just as ScannerScript leaves it; the test with an older
// model has to copy its own name into productName first.
constexpr const char* kName = "Velmo QX-410 TWAIN";

// The value is kept as raw 32 bits and read by its item type, so 0xFFFF given as TWTY_INT16 stands
// for -1. The braces zero the item list and its count.
ScriptedCap OneValue(TW_UINT16 cap, TW_UINT16 type, std::uint32_t value) {
    ScriptedCap c{};
    c.cap = cap;
    c.conType = TWON_ONEVALUE;
    c.itemType = type;
    c.current = value;
    return c;
}

// Here current is a position in items, not a value: five resolutions from 100 to 300 with current
// 3 mean 240 dpi. The list must fit the fixed items array of ScriptedCap.
ScriptedCap Enumeration(TW_UINT16 cap, TW_UINT16 type, std::initializer_list<std::int32_t> items,
                        std::uint32_t current) {
    ScriptedCap c{};
    c.cap = cap;
    c.conType = TWON_ENUMERATION;
    c.itemType = type;
    // The count starts at 0 from the braces above, so it serves as the write position and ends as
    // the number of items.
    for (std::int32_t item : items) c.items[c.count++] = item;
    c.current = current;
    return c;
}

/// A FIX32 as its raw bits: the whole part in the low 16 bits.
std::int32_t Fix(int whole) { return whole; }

/// The values the client set for `cap`, in order.
std::vector<std::int32_t> SetsOf(const Rig& rig, TW_UINT16 cap) {
    std::vector<std::int32_t> values;
    // Reads of the capability and sets of other ones are passed over. Sets made while the source
    // was being opened do count, which is why the tests note the list's size before the call they
    // examine.
    for (const ScriptedEvent& e : rig.Events())
        if (e.dat == DAT_CAPABILITY && e.msg == MSG_SET && e.cap == cap) values.push_back(e.value);
    return values;
}

// The baseline the tests start from: gray, one side, document place 2, unlimited transfers and
// auto-scan on. Expected values below rest on these, so a change here moves them; tests with
// special needs alter their own copy.
ScriptedScript ScannerScript() {
    ScriptedScript script = rig::EmptyScript();
    // Position 1 is pixel type 1, gray, which the client reports as image type 1800.
    rig::AddCap(script, Enumeration(ICAP_PIXELTYPE, TWTY_UINT16, {0, 1, 2}, 1));
    rig::AddCap(script, Enumeration(CAP_FEEDERENABLED, TWTY_BOOL, {1}, 0));
    rig::AddCap(script, OneValue(CAP_DUPLEX, TWTY_BOOL, 1));
    rig::AddCap(script, OneValue(CAP_DUPLEXENABLED, TWTY_BOOL, 0));
    rig::AddCap(script, OneValue(vlmcap::kDocumentPlace, TWTY_INT32, 2));
    // As a signed 16-bit value this is -1, which in TWAIN means no limit on the number of images.
    // The feeder and single-page tests expect it to be set as -1.
    rig::AddCap(script, OneValue(CAP_XFERCOUNT, TWTY_INT16, 0xFFFF));
    rig::AddCap(script, OneValue(CAP_AUTOSCAN, TWTY_BOOL, 1));
    rig::AddCap(script, OneValue(vlmcap::kDropOut, TWTY_INT32, 0));
    rig::AddCap(script, Enumeration(ICAP_COMPRESSION, TWTY_UINT16, {0}, 0));
    std::strcpy(script.halftones[0], "None");
    std::strcpy(script.halftones[1], "Dither 1");
    // Must match the number of names filled in above.
    script.halftoneCount = 2;
    return script;
}

// Compares the exact run of values each feeder code sends. Code 1 must send place 2, count -1 and
// duplex 1, once each; a repeated set would give {2, 2} and fail.
TEST(Feeder, EachCodeSetsItsCapabilities) {
    struct Case {
        int code;
        std::vector<std::int32_t> place, count, duplex;
    } cases[] = {
        {1, {2}, {-1}, {1}},
        {2, {1}, {-1}, {0}},
        {4, {0}, {}, {}},  // automatic: only the document place
        {0, {2}, {-1}, {0}},
    };
    // Each code gets a fresh rig, so the state left by one code can't change what the next one
    // sends.
    for (const Case& c : cases) {
        ScriptedScript script = ScannerScript();
        Rig rig(script);
        ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
        const std::size_t before = rig.Events().size();
        (void)before;
        // Probe may already have set these capabilities, so the sizes are noted after it and only
        // later values are compared.
        const auto placeBefore = SetsOf(rig, vlmcap::kDocumentPlace).size();
        const auto countBefore = SetsOf(rig, CAP_XFERCOUNT).size();
        const auto duplexBefore = SetsOf(rig, CAP_DUPLEXENABLED).size();
        EXPECT_TRUE(rig.Scan().SetFeeder(c.code));
        // Drops the first from values. That number was taken earlier from the same rig's events,
        // so it can't lie beyond the end.
        auto tail = [](std::vector<std::int32_t> all, std::size_t from) {
            return std::vector<std::int32_t>(all.begin() + static_cast<std::ptrdiff_t>(from),
                                             all.end());
        };
        EXPECT_EQ(tail(SetsOf(rig, vlmcap::kDocumentPlace), placeBefore), c.place) << c.code;
        EXPECT_EQ(tail(SetsOf(rig, CAP_XFERCOUNT), countBefore), c.count) << c.code;
        EXPECT_EQ(tail(SetsOf(rig, CAP_DUPLEXENABLED), duplexBefore), c.duplex) << c.code;
    }
}

// With duplex available but off in the script, the list offers codes 0 and 1 and the current one
// is 0, the one-sided code.
TEST(Feeder, ChoicesFollowTheSource) {
    ScriptedScript script = ScannerScript();
    Rig rig(script);
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    std::vector<int> feeders;
    rig.Scan().CopyList(lmr::CScan::List::Feeders, feeders);
    EXPECT_EQ(feeders, (std::vector<int>{0, 1}));
    // Starts at a value that is no feeder code, so a call that leaves the variable alone fails the
    // check.
    int current = -1;
    rig.Scan().GetFeeder(&current);
    EXPECT_EQ(current, 0);
}

/// The scanner's script with X resolutions from 75 to 600 dpi in steps of 1, at `current`.
ScriptedScript WithResolutionRange(int current) {
    ScriptedScript script = ScannerScript();
    ScriptedCap range{};
    range.cap = ICAP_XRESOLUTION;
    range.conType = TWON_RANGE;
    range.itemType = TWTY_FIX32;
    // For a range the items hold minimum, maximum and step in this order, and count stays 0.
    range.items[0] = Fix(75);
    range.items[1] = Fix(600);
    range.items[2] = Fix(1);
    // For a range the current entry is the value itself, not a position as in an enumeration.
    range.current = static_cast<std::uint32_t>(Fix(current));
    rig::AddCap(script, range);
    return script;
}

// The source allows each whole dpi from 75 to 600, yet the client offers 75, 125 and so on in
// steps of 50. The current 125 is therefore at position 1.
TEST(Resolution, ARangeListsStepsOfFiftyEndingWithItsMaximum) {
    ScriptedScript script = WithResolutionRange(125);
    Rig rig(script);
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    std::vector<int> values;
    const int current = rig.Scan().CopyList(lmr::CScan::List::Resolutions, values);
    std::vector<int> expected;
    // The loop ends with 575, the eleventh value. A further step would give 625, past the maximum,
    // so 600 is added by itself and lands at position 11.
    for (int v = 75; v < 600; v += 50) expected.push_back(v);
    expected.push_back(600);
    EXPECT_EQ(values, expected);
    EXPECT_EQ(current, 1);
}

// Two older models offer fixed resolutions per image type; the list of all of them keeps its own
// current index, the position within the current type's group, beside the source's own list.
TEST(Resolution, TheFixedListOfAllTypesKeepsItsOwnCurrentIndex) {
    constexpr const char* kOldModel = "Velmo QX-380 TWAIN";
    ScriptedScript script = ScannerScript();
    // The scripted source must carry the name that Probe asks for below, as the client picks the
    // fixed lists by model.
    std::strcpy(script.productName, kOldModel);
    // Position 3 is 240 dpi. The same resolution has to come out as position 1 in the fixed list
    // and as 3 in the source's own.
    rig::AddCap(script, Enumeration(ICAP_XRESOLUTION, TWTY_FIX32,
                                    {Fix(100), Fix(150), Fix(200), Fix(240), Fix(300)}, 3));
    Rig rig(script);
    ASSERT_TRUE(rig.Scan().Probe(kOldModel, FALSE));
    std::vector<int> all;
    // Four image types (1100, 1101, 1800, 3800); 1800 is current, and 240 dpi is second in its
    // group.
    EXPECT_EQ(rig.Scan().CopyList(lmr::CScan::List::ResolutionsAll, all), 1);
    // A 0 closes each type's group. 240 dpi for type 1800 is entry 9 of the flat list, but the
    // index answered above counts from the start of its group and is 1.
    EXPECT_EQ(
        all, (std::vector<int>{200, 240, 300, 0, 200, 240, 300, 0, 200, 240, 300, 0, 100, 200, 0}));
    std::vector<int> own;
    EXPECT_EQ(rig.Scan().CopyList(lmr::CScan::List::Resolutions, own), 3);
    EXPECT_EQ(own, (std::vector<int>{100, 150, 200, 240, 300}));
}

// The position of a setting's current value in its list is asked of the source each time, and a
// value the list lacks answers the first position.
TEST(Choices, TheCurrentValuesPositionComesFromTheSource) {
    ScriptedScript script = WithResolutionRange(175);
    Rig rig(script);
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    using List = lmr::CScan::List;
    // The list runs 75, 125, 175, so 175 is at position 2.
    EXPECT_EQ(rig.Scan().CurrentPosition(List::Resolutions), 2);
    // The set must succeed before the position means anything, hence the assertion. The image
    // types are listed as 1100, 1101, 1800, 3800, which puts 3800 at position 3.
    ASSERT_TRUE(rig.Scan().SetImageType(3800));
    EXPECT_EQ(rig.Scan().CurrentPosition(List::ImageTypes), 3);
    ASSERT_TRUE(rig.Scan().SetImageType(1101));
    EXPECT_EQ(rig.Scan().CurrentPosition(List::ImageTypes), 1);
    // The source's range of single steps takes 130, but the list of fifties has no such entry, so
    // the position falls back to 0. A caller can't tell this from a real 75 by the position alone.
    ASSERT_TRUE(rig.Scan().SetResolution(130));
    EXPECT_EQ(rig.Scan().CurrentPosition(List::Resolutions), 0);
    ASSERT_TRUE(rig.Scan().SetResolution(600));
    // The maximum is the list's last entry, after the eleven values from 75 to 575.
    EXPECT_EQ(rig.Scan().CurrentPosition(List::Resolutions), 11);
}

// Follows a code both ways: set as an image type it must reach the source as the right pixel type,
// and read back it must be the same code.
TEST(ImageType, CodesChoosePixelTypeDepthAndHalftone) {
    ScriptedScript script = ScannerScript();
    Rig rig(script);
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    std::vector<int> types;
    rig.Scan().CopyList(lmr::CScan::List::ImageTypes, types);
    EXPECT_EQ(types, (std::vector<int>{1100, 1101, 1800, 3800}));
    const struct {
        // 3800 is colour, 1800 gray and 1101 black and white, with the standard TWAIN pixel types
        // 2, 1 and 0.
        int code;
        int pixelType;
    } cases[] = {{3800, 2}, {1800, 1}, {1101, 0}};
    for (const auto& c : cases) {
        EXPECT_TRUE(rig.Scan().SetImageType(c.code));
        int read = 0;
        rig.Scan().GetImageType(&read);
        EXPECT_EQ(read, c.code);
        // Only the last set counts, since the client may set the pixel type more than once on the
        // way.
        EXPECT_EQ(SetsOf(rig, ICAP_PIXELTYPE).back(), c.pixelType);
    }
    // Probing the halftones leaves the pixel type as it was, not at its list index.
    rig.Scan().SetImageType(1800);
    std::vector<int> again;
    rig.Scan().Driver()->ResetSupportedItems();
    int dummy = 0;
    rig.Scan().GetImageType(&dummy);
    EXPECT_EQ(dummy, 1800);
}

// For a colour image the answer is TRUE with value 0, and no window may be chosen in the source to
// find that out.
TEST(DropOut, ColourAnswersNoneWithoutAskingTheSource) {
    ScriptedScript script = ScannerScript();
    Rig rig(script);
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    rig.Scan().SetImageType(3800);
    // Taken after the image type is set, so any window sets that step makes are not counted
    // against GetDropOut.
    const auto windowSets = SetsOf(rig, vlmcap::kWindow).size();
    int value = -1;
    EXPECT_TRUE(rig.Scan().GetDropOut(1, &value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(SetsOf(rig, vlmcap::kWindow).size(), windowSets);
}

/// Puts `cap` in place of the script's entry of that capability, or adds it.
void PutCap(ScriptedScript& script, const ScriptedCap& cap) {
    // ScannerScript already has a one-value drop-out entry. Adding a second entry for that
    // capability would leave two competing answers, so the existing one is overwritten in its
    // slot.
    for (std::uint32_t i = 0; i < script.capCount; ++i) {
        if (script.caps[i].cap != cap.cap) continue;
        script.caps[i] = cap;
        return;
    }
    rig::AddCap(script, cap);
}

// The drop-out list is the first capability's values and then the second's values 1 to 3 as
// codes 4 to 6; its current index points at the current choice in that list.
TEST(DropOut, TheListsCurrentIndexPointsAtTheCurrentChoice) {
    // The first capability wins when it isn't 0: with 2 in the first and 1 in the second, the
    // index is 2. When it is 0, the second's value counts, so 1 becomes code 4 and 3 becomes code
    // 6. With both at 0 the index is 0. In the last row the second's value 2 is code 5, which is
    // at position 2 of the shorter list, so a code can't be used as an index.
    const struct {
        std::initializer_list<std::int32_t> first;
        std::uint32_t firstCurrent;
        std::uint32_t secondCurrent;  // over the items 0, 1, 2, 3
        std::vector<int> list;
        int index;
    } cases[] = {
        {{0, 1, 2, 3}, 0, 1, {0, 1, 2, 3, 4, 5, 6}, 4},
        {{0, 1, 2, 3}, 0, 3, {0, 1, 2, 3, 4, 5, 6}, 6},
        {{0, 1, 2, 3}, 2, 1, {0, 1, 2, 3, 4, 5, 6}, 2},
        {{0, 1, 2, 3}, 0, 0, {0, 1, 2, 3, 4, 5, 6}, 0},
        {{0}, 0, 2, {0, 4, 5, 6}, 2},
    };
    for (const auto& c : cases) {
        ScriptedScript script = ScannerScript();
        PutCap(script, Enumeration(vlmcap::kDropOut, TWTY_INT32, c.first, c.firstCurrent));
        PutCap(script, Enumeration(vlmcap::kDropOut2, TWTY_INT32, {0, 1, 2, 3}, c.secondCurrent));
        Rig rig(script);
        ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
        std::vector<int> list;
        const int index = rig.Scan().CopyList(lmr::CScan::List::DropOuts, list);
        EXPECT_EQ(list, c.list) << c.index;
        EXPECT_EQ(index, c.index) << c.index;
        // The same choice as the source's current value names.
        EXPECT_EQ(rig.Scan().CurrentPosition(lmr::CScan::List::DropOuts), c.index) << c.index;
    }
}

// Two pages are waiting, but a single-page scan must take just one. It does so by changing
// transfer count, auto-scan and duplex for the time of the page, and the order of the recorded
// sets shows both the change and the return.
TEST(ScanPage, TakesOneSideAndPutsTheSettingsBack) {
    ScriptedScript script = ScannerScript();
    script.pageCount = 2;
    script.pages[0] = rig::MakePage(16, 8, TWPT_GRAY);
    script.pages[1] = rig::MakePage(16, 8, TWPT_GRAY);
    Rig rig(script);
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    rig.Scan().SetScanOptions(FALSE, TWSX_MEMORY);
    // Noted after the options are set and just before the scan starts, so the lists below begin
    // with the scan's own sets.
    const auto counts = SetsOf(rig, CAP_XFERCOUNT).size();
    const auto autoScans = SetsOf(rig, CAP_AUTOSCAN).size();
    const auto duplexes = SetsOf(rig, CAP_DUPLEXENABLED).size();
    rig.Scan().ScanPageStart(nullptr);
    // Waits for the scan to finish before pages and events are looked at; the settings are put
    // back as part of that run.
    EXPECT_EQ(rig.WaitForBatchEnd(), 0);
    EXPECT_EQ(rig.Pages().size(), 1u);
    auto after = [](std::vector<std::int32_t> all, std::size_t from) {
        return std::vector<std::int32_t>(all.begin() + static_cast<std::ptrdiff_t>(from),
                                         all.end());
    };
    // During the page: one transfer, no auto-scan, one side; afterwards the saved values again.
    const auto countSets = after(SetsOf(rig, CAP_XFERCOUNT), counts);
    // Stops the test before entries 0 and 1 are read from a list that is too short. Further sets
    // after these two are allowed.
    ASSERT_GE(countSets.size(), 2u);
    EXPECT_EQ(countSets[0], 1);
    // The script's 0xFFFF, read as a signed 16-bit value.
    EXPECT_EQ(countSets[1], -1);
    const auto autoScanSets = after(SetsOf(rig, CAP_AUTOSCAN), autoScans);
    ASSERT_GE(autoScanSets.size(), 2u);
    EXPECT_EQ(autoScanSets[0], 0);
    EXPECT_EQ(autoScanSets[1], 1);
    // Duplex is already off in the script, so the saved value equals the one used for the page.
    // Only the first set is checked.
    const auto duplexSets = after(SetsOf(rig, CAP_DUPLEXENABLED), duplexes);
    ASSERT_FALSE(duplexSets.empty());
    EXPECT_EQ(duplexSets.front(), 0);
}

TEST(PassThrough, ARefusedTripletAnswersAnErrorAndNoValue) {
    ScriptedScript script = ScannerScript();
    Rig rig(script);
    // No source of this name: the triplet never reaches one.
    rig.Scan().SetSourceName("Velmo QX-999 TWAIN");
    // Announced ahead of the call below, which can't open the source and brings up this message.
    testsupport::ExpectBox(L"isn't installed yet");
    // A value no answer would give: the failing call must overwrite it with 0, so a caller never
    // takes an old number for the tag's.
    std::int32_t value = 77;
    EXPECT_EQ(rig.Scan().GetTagLong(1691, 0, &value), -4523);
    EXPECT_EQ(value, 0);
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    EXPECT_EQ(rig.Scan().SetTagLong(300, 0, 5), 0);
    EXPECT_EQ(rig.Scan().GetTagLong(300, 0, &value), 0);
    EXPECT_EQ(value, 5);
}

// The settings that reach one capability or one driver tag open the source first, as every
// setting does: a closed source is no reason to refuse them.
TEST(PassThrough, SimpleSettingsOpenAClosedSourceAndReachIt) {
    // The driver messages as the source records them in an event's value; each row below names the
    // one its call must cause.
    constexpr TW_UINT16 kSetLong = 0x321, kGetLong = 0x310, kSetAscii = 0x320, kGetAscii = 0x312,
                        kSetDefault = 0x340;
    // The calls below capture these two by reference, so they have to outlive the table.
    std::int32_t number = 0;
    char text[32] = {};
    const struct {
        const char* name;
        std::function<LRESULT(lmr::CScan&)> call;
        LRESULT answer;
        TW_UINT16 dat;
        std::int32_t reached;  // the capability, or the driver message the source saw
    } cases[] = {
        {"SetCCapability", [](lmr::CScan& s) { return s.SetCCapability(vlmcap::kDropOut, 2); },
         TRUE, DAT_CAPABILITY, vlmcap::kDropOut},
        {"GetCCapability",
         [&](lmr::CScan& s) { return s.GetCCapability(vlmcap::kDropOut, &number); }, TRUE,
         DAT_CAPABILITY, vlmcap::kDropOut},
        {"SetJobControlDialog",
         [](lmr::CScan& s) { return LRESULT{s.SetJobControlDialog(s.ScanWindow(), "Job")}; }, TRUE,
         DAT_CAPABILITY, vlmcap::kJobControlDialog},
        {"SetTagLong", [](lmr::CScan& s) { return s.SetTagLong(300, 0, 5); }, 0,
         DAT_DRIVERPASSTHROUGH, kSetLong},
        {"GetTagLong", [&](lmr::CScan& s) { return s.GetTagLong(1691, 0, &number); }, 0,
         DAT_DRIVERPASSTHROUGH, kGetLong},
        // The scripted driver has no text tags: it refuses them itself.
        {"SetTagAscii", [](lmr::CScan& s) { return s.SetTagAscii(10, "x"); }, -4523,
         DAT_DRIVERPASSTHROUGH, kSetAscii},
        {"GetTagAscii", [&](lmr::CScan& s) { return s.GetTagAscii(10, 16, text); }, -4523,
         DAT_DRIVERPASSTHROUGH, kGetAscii},
        {"SetAllTagsDefault",
         [](lmr::CScan& s) { return LRESULT{s.Driver()->SetAllTagsDefault()}; }, 0,
         DAT_DRIVERPASSTHROUGH, kSetDefault},
    };
    // A new rig for each row, because a source opened by an earlier call would hide one that fails
    // to open it.
    for (const auto& c : cases) {
        ScriptedScript script = ScannerScript();
        script.extImageInfoTag = 1;
        // ScannerScript has no entry for this capability, which the job control dialog row sets
        // and expects to succeed.
        rig::AddCap(script, OneValue(vlmcap::kJobControlDialog, TWTY_UINT32, 0));
        Rig rig(script);
        rig.Scan().SetSourceName(kName);
        // Naming the source doesn't open it. Without this check a source already open would let
        // the row pass for the wrong reason.
        ASSERT_EQ(rig.Scan().Driver()->State(), lmr::kSourceManagerOpen) << c.name;
        EXPECT_EQ(c.call(rig.Scan()), c.answer) << c.name;
        // Holds for the refused text tags too: the source stays open although the driver said no.
        EXPECT_EQ(rig.Scan().Driver()->State(), lmr::kSourceOpen) << c.name;
        const auto events = rig.Events();
        // The answer alone isn't enough, as -4523 comes back both from a driver that refuses a tag
        // and from a source that can't be opened. The recorded event shows that the call got
        // through. Capability events are matched by capability, driver events by message.
        EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&](const ScriptedEvent& e) {
            return e.dat == c.dat && (c.dat == DAT_CAPABILITY ? e.cap : e.value) == c.reached;
        })) << c.name;
    }
}

TEST(DriverSettings, StoreAndRestoreRoundTripThroughAFile) {
    ScriptedScript script = ScannerScript();
    Rig rig(script);
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    // GetTempPathA ends its answer with a backslash, so the name can follow directly. The full
    // path matters: the profile functions look for a bare file name in the Windows folder.
    const std::string file = std::string(folder) + "job-settings.dat";
    // Neither opens the source: the owner opens it first.
    rig.Scan().SetSourceName(kName);
    rig.Scan().RestoreSetting(file.c_str());
    rig.Scan().StoreSetting(file.c_str());
    EXPECT_EQ(rig.Scan().Driver()->State(), lmr::kSourceManagerOpen);
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    rig.Scan().SetTagLong(277, 0, 2);
    rig.Scan().StoreSetting(file.c_str());
    char text[256] = {};
    ::GetPrivateProfileStringA("CustomDsData", "Tag277", "", text, sizeof text, file.c_str());
    // Settings are stored as profile text, one key per tag, with the number in decimal.
    EXPECT_STREQ(text, "2");
    // Changes the tag after storing, so the 2 read at the end can only have come from the file.
    rig.Scan().SetTagLong(277, 0, 0);
    rig.Scan().RestoreSetting(file.c_str());
    std::int32_t value = 0;
    rig.Scan().GetTagLong(277, 0, &value);
    EXPECT_EQ(value, 2);
}

TEST(ScanLog, RotatesOnceItGrowsPastHalfAMegabyte) {
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    const std::string current = std::string(folder) + "LmrScan.log";
    const std::string first = std::string(folder) + "LmrScan0.log";
    ::DeleteFileA(current.c_str());
    ::DeleteFileA(first.c_str());
    lmr::SetScanLogEnabled(true);
    const std::string line(1000, 'x');
    // Each line takes 1036 bytes: 1000 characters, a prefix of 34 and a line end of two. The 530
    // lines make 549080 bytes, enough to pass half a megabyte once and leave the new file well
    // under 40000.
    for (int i = 0; i < 530; ++i) lmr::ScanLogLine(line.c_str());
    lmr::SetScanLogEnabled(false);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(::GetFileAttributesExA(first.c_str(), GetFileExInfoStandard, &data));
    EXPECT_GT(data.nFileSizeLow, lmr::kScanLogRotateBytes);
    ASSERT_TRUE(::GetFileAttributesExA(current.c_str(), GetFileExInfoStandard, &data));
    EXPECT_LT(data.nFileSizeLow, 40000u);
}

// A negative generation names the file being written; 0 is the newest rotated file and 4 the
// oldest the tests look at.
std::string ScanLogPath(int generation) {
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    return std::string(folder) +
           (generation < 0 ? "LmrScan.log" : "LmrScan" + std::to_string(generation) + ".log");
}

// Reads in binary mode, so line ends stay two bytes and the length equals the file's size. A file
// that doesn't exist gives an empty string, which the filling loop below relies on for its first
// round.
std::string ReadAll(const std::string& path) {
    std::string all;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
            all.append(chunk, n);
        std::fclose(file);
    }
    return all;
}

// Asks for the attributes only, so the file isn't opened. A folder of that name would count as
// well.
bool Exists(const std::string& path) {
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The limit itself is still allowed: a file of exactly that size stays, and the next line, however
// short, is written to it and then moves each generation up by one.
TEST(ScanLog, ALineReachingTheLimitKeepsTheFileAndTheNextRotatesEveryGeneration) {
    for (int g = -1; g < 5; ++g) ::DeleteFileA(ScanLogPath(g).c_str());
    // Gives each old generation its own text, so the checks at the end can tell which file moved
    // where.
    for (int g = 0; g < 5; ++g) {
        std::FILE* file = std::fopen(ScanLogPath(g).c_str(), "wb");
        ASSERT_TRUE(file);
        std::fprintf(file, "generation %d", g);
        std::fclose(file);
    }
    lmr::SetScanLogEnabled(true);
    const std::string line(200, 'x');
    // A line of 200 characters takes 236 bytes in the file. The loop stops while between 237 and
    // 472 bytes are still free, so the last line can be cut to fit.
    while (ReadAll(ScanLogPath(-1)).size() + 236 + 236 < lmr::kScanLogRotateBytes)
        lmr::ScanLogLine(line.c_str());
    // A prefix of 34 characters and the line end: fill the file to the limit exactly.
    const std::size_t left = lmr::kScanLogRotateBytes - ReadAll(ScanLogPath(-1)).size();
    ASSERT_GT(left, 36u);
    // The 36 bytes taken off are the prefix and the line end, so the file ends exactly at the
    // limit.
    lmr::ScanLogLine(std::string(left - 36, 'y').c_str());
    EXPECT_EQ(ReadAll(ScanLogPath(-1)).size(), lmr::kScanLogRotateBytes);
    EXPECT_EQ(ReadAll(ScanLogPath(0)), "generation 0");

    // A null line writes the bare line end without a prefix. These two bytes push the file over
    // the limit, and they are found in generation 0 below.
    lmr::ScanLogLine(nullptr);
    lmr::SetScanLogEnabled(false);
    EXPECT_FALSE(Exists(ScanLogPath(-1))) << "the next line starts a new file";
    EXPECT_EQ(ReadAll(ScanLogPath(0)).size(), lmr::kScanLogRotateBytes + 2);
    EXPECT_EQ(ReadAll(ScanLogPath(1)), "generation 0");
    EXPECT_EQ(ReadAll(ScanLogPath(2)), "generation 1");
    EXPECT_EQ(ReadAll(ScanLogPath(4)), "generation 3") << "the oldest content is gone";
}

// Each settings operation writes a line with its own name.
TEST(ScanLog, EverySettingsOperationTracesItsName) {
    ::DeleteFileA(ScanLogPath(-1).c_str());
    ScriptedScript script = ScannerScript();
    {
        // The inner block ends the rig before the log is read, so the file is complete by then.
        Rig rig(script);
        ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
        // TRUE switches the scan log on, so it has to come before the calls below; FALSE at the
        // end of the block switches it off for later tests. The answers of the calls are ignored,
        // as only their trace lines matter.
        rig.Scan().SetScanOptions(TRUE, TWSX_MEMORY);
        lmr::CScan& s = rig.Scan();
        int number = 0;
        std::int32_t value = 0;
        char text[16] = {};
        std::vector<int> list;
        lmr::MultiStreamRecord streams{};
        s.GetResolution(&number);
        s.SetPageSize(1);
        s.GetPageSize(&number);
        s.GetEnumPageSize(&list);
        s.SetJobControl(0);
        s.GetJobControl(&number);
        s.GetEnumJobControl(&list);
        s.GetEnumJobControlAll(&list);
        s.SetJobControlDialog(s.ScanWindow(), "Job");
        s.SetFeedingOption(0);
        s.GetFeedingOption(&number);
        s.SetJobSeparator(0);
        s.GetJobSeparator(&number);
        s.SetJobSepType(0);
        s.GetJobSepType(&number);
        s.SetDropOut(1);
        s.GetDropOut(1, &number);
        s.SetMultiStream(&streams);
        s.SetDisableItem(1);
        s.SetCCapability(vlmcap::kDropOut, 0);
        s.GetCCapability(vlmcap::kDropOut, &value);
        s.SetTagLong(300, 0, 5);
        s.GetTagLong(300, 0, &value);
        s.SetTagAscii(10, "x");
        s.GetTagAscii(10, sizeof text, text);
        // The driver's own GetDropOut takes no window and traces a different line from the one of
        // CScan above, so both forms are called.
        lmr::CTwainDriver& d = *s.Driver();
        d.GetDropOut(&number);
        d.GetEnumDropOut(&list);
        d.SetAllTagsDefault();
        std::string halftone;
        // This one call must leave two lines, its own and that of GetEnumHalfToneString, which is
        // not called directly here.
        d.GetHalfToneString(&halftone, 1100);
        s.SetScanOptions(FALSE, TWSX_MEMORY);
    }
    const std::string log = ReadAll(ScanLogPath(-1));
    // The line end belongs to each text: without it GetDropOut would also be found in the line
    // with Window=1, and GetEnumJobControl in that of GetEnumJobControlAll.
    for (const char* text : {"CTwainDriver::GetResolution\r\n",
                             "CTwainDriver::SetPageSize = 1\r\n",
                             "CTwainDriver::GetPageSize\r\n",
                             "CTwainDriver::GetEnumPageSize\r\n",
                             "CTwainDriver::SetJobControl = 0\r\n",
                             "CTwainDriver::GetJobControl\r\n",
                             "CTwainDriver::GetEnumJobControl\r\n",
                             "CTwainDriver::GetEnumJobControlAll\r\n",
                             "CTwainDriver::SetJobControlDialog\r\n",
                             "CTwainDriver::SetFeedingOption = 0\r\n",
                             "CTwainDriver::GetFeedingOption\r\n",
                             "CTwainDriver::SetJobSeparator = 0\r\n",
                             "CTwainDriver::GetJobSeparator\r\n",
                             "CTwainDriver::SetJobSepType = 0\r\n",
                             "CTwainDriver::GetJobSepType\r\n",
                             "CTwainDriver::SetDropOut = 1\r\n",
                             "CTwainDriver::GetDropOut Window=1\r\n",
                             "CTwainDriver::GetDropOut\r\n",
                             "CTwainDriver::GetEnumDropOut\r\n",
                             "CTwainDriver::SetMultiStream\r\n",
                             "CTwainDriver::SetDisableItem = 1\r\n",
                             "CTwainDriver::SetCCapability 0x8008 = 0\r\n",
                             "CTwainDriver::GetCCapability 0x8008\r\n",
                             "CTwainDriver::SetAllTagsDefault\r\n",
                             "CTwainDriver::SetTagLongISISPath 300(0) = 5\r\n",
                             "CTwainDriver::GetTagLongISISPath 300(0)\r\n",
                             "CTwainDriver::SetTagASCIIISISPath 10\r\n",
                             "CTwainDriver::GetTagASCIIISISPath 10\r\n",
                             "CTwainDriver::GetHalfToneString = 1100\r\n",
                             "CTwainDriver::GetEnumHalfToneString\r\n"})
        EXPECT_NE(log.find(text), std::string::npos) << text;
}

// Guards the text below while trace lines may arrive from more than one thread. The test itself
// uses the text without the lock, but only before the writer is set and after it is removed.
std::mutex g_traceLock;
std::string g_traced;

// Lines arrive without a line end. The one added here lets a search text ending in a line feed
// match only at the end of a line.
void CaptureTrace(const char* line) {
    std::lock_guard<std::mutex> hold(g_traceLock);
    g_traced.append(line).append("\n");
}

// The scan log holds the triplets, before and after each call; the engine's own lines (the search,
// the return codes, the message hook, the chunk counts) go to the library's trace log.
TEST(ScanLog, EveryTripletOfABatchIsTracedBeforeAndAfterItsCallAndTheRestGoesToTheTraceLog) {
    ::DeleteFileA(ScanLogPath(-1).c_str());
    g_traced.clear();
    lmr::SetTraceWriter(CaptureTrace);
    ScriptedScript script = ScannerScript();
    script.pageCount = 1;
    script.pages[0] = rig::MakePage(16, 8, TWPT_GRAY);
    {
        Rig rig(script);
        ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
        rig.Scan().SetScanOptions(TRUE, TWSX_MEMORY);
        rig.Scan().ScanStart(nullptr);
        EXPECT_EQ(rig.WaitForBatchEnd(), 0);
        rig.Scan().SetScanOptions(FALSE, TWSX_MEMORY);
    }
    // Removed after the rig is gone, so closing the source is still captured, and before the text
    // is read, so nothing more is added to it.
    lmr::SetTraceWriter(nullptr);
    const std::string log = ReadAll(ScanLogPath(-1));
    // The numbers follow from the page and options: 16 gray pixels are 8 bits each and 16 bytes a
    // row, Item=2 is memory transfer, and no transfer is pending after the only page.
    for (const char* text :
         {"CTwainDriver::ScanThreadProgressMessage WM_MESSAGE = 32773",
          "CTwain:DS in/ DAT_CAPABILITY/ MSG_SET// ---ICAP_XFERMECH",
          "CTwain:DS OUT/ DAT_CAPABILITY/ MSG_SET// ---ICAP_XFERMECH  TW_ONEVALUE ItemType=4 "
          "Item=2",
          "CTwain:DS OUT/ DAT_USERINTERFACE/ MSG_ENABLEDS",
          "CTwain:DS OUT/ DAT_IMAGEINFO/ MSG_GET / --TW_IMAGEINFO\tBitsPerPixel=8",
          "/ DAT_IMAGEMEMXFER/ MSG_GET / --TW_IMAGEMEMXFER  BytesPerRow=16",
          "CTwain:DS OUT/ DAT_PENDINGXFERS/ MSG_ENDXFER// --TW_PENDINGXFERS Count=0"})
        EXPECT_NE(log.find(text), std::string::npos) << text;
    // These must be in the trace log and absent from the scan log. The row count of 8 is the
    // height of the scripted page.
    for (const char* text :
         {"Search Twain Driver start\n", "Search Twain Driver end --> find driver\n",
          "TWRC_SUCCESS\n", "TWRC_XFERDONE\n", "CTwain:TwainMessageHook::MSG_XFERREADY\n",
          "\tiRow=8 ImageLength=8\n", "\tiMemCounter=0 DataSize=0\n"}) {
        EXPECT_NE(g_traced.find(text), std::string::npos) << text;
        // Rebuilds the line as the scan log would hold it: the line feed becomes a two-byte line
        // end, and the search adds the two blanks that follow the prefix. The same words inside a
        // longer triplet line don't count.
        const std::string line = std::string(text, std::strlen(text) - 1) + "\r\n";
        EXPECT_EQ(log.find("  " + line), std::string::npos) << "in the scan log: " << text;
    }
}

}  // namespace

namespace {

// Also checks both ends of the log's life: lines traced before it is opened or after it is ended
// must not appear in the file.
TEST(TraceLog, LinesCarryTheirPrefixAndTheFileRotatesIntoGenerations) {
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    const std::string current = std::string(folder) + "client-trace.log";
    const std::string first = std::string(folder) + "client-trace0.log";
    ::DeleteFileA(current.c_str());
    ::DeleteFileA(first.c_str());
    lmr::Trace("not written: the log is off");
    // Only a bare name is given; the log is then found in the temporary folder, where the old
    // files were deleted above.
    lmr::OpenTraceLog("client-trace.log");
    const std::string text(1000, 't');
    // The text alone makes 530000 characters, already more than 524288, so the file has to rotate
    // whatever the prefix adds.
    for (int i = 0; i < 530; ++i) lmr::Trace("%s", text.c_str());
    lmr::Trace("last line");
    // Ends the logging but leaves the files in place, as the checks below read them.
    lmr::DeleteTraceLog();
    lmr::Trace("not written either");

    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(::GetFileAttributesExA(first.c_str(), GetFileExInfoStandard, &data));
    EXPECT_GT(data.nFileSizeLow, 524288u);
    char line[2048] = {};
    // Binary mode keeps the carriage return that the check for the last line looks for.
    std::FILE* file = std::fopen(current.c_str(), "rb");
    ASSERT_TRUE(file);
    std::string all;
    while (std::fgets(line, sizeof line, file)) all += line;
    std::fclose(file);
    EXPECT_NE(all.find("  [FENK    :"), std::string::npos);
    // The two blanks after the bracket separate prefix and text. The last line was traced after
    // the rotation, so it is in the current file.
    EXPECT_NE(all.find("]  last line\r\n"), std::string::npos);
    EXPECT_EQ(all.find("not written"), std::string::npos);
}

}  // namespace
