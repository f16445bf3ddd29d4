/*
 * Checks tags from the values they store up to the references and lookups built on them. A tag can
 * keep values per window, here -1 to 2, and the Window tag then selects what a plain read or write
 * touches; a reference with a window list goes to that window and puts the Window tag back.
 * Starting the model fixes ids and fills in defaults, so it comes before most reads. Scan copies
 * and bulk work depend on the calling thread, hence the second threads.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "TestTags.h"
#include "sdk/Errors.h"
#include "sdk/TagRef.h"

using namespace sdk;
using sdktest::LongTag;
using sdktest::Model;
using sdktest::Range;

TEST(ValidatedRead, SnapsToARangeAndFallsBackToAListDefault) {
    Model model;
    LongTag byFour(model, "ByFour", 1000, Range(0, 100, 4, 0));
    LongTag byThree(model, "ByThree", 1001, Range(10, 20, 3, 10));
    LongTag byOne(model, "ByOne", 1002, Range(1, 10, 1, 1));
    LongTag byNone(model, "ByNone", 1003, Range(1, 10, 0, 1));
    static const SDKLongC kItems[] = {1, 2, 4};
    LongTag list(model, "List", 1004,
                 [](const LongTag&) { return new SDKChoiceListLongC(kItems, 2); });
    model.Start();
    const struct {
        LongTag* tag;
        int value, checked;
    } cases[] = {
        {&byFour, 9, 8},    {&byFour, 10, 12},   {&byFour, 11, 12},  {&byFour, 98, 100},
        {&byFour, -5, 0},   {&byFour, 150, 100}, {&byThree, 11, 10}, {&byThree, 12, 13},
        {&byThree, 14, 13}, {&byThree, 15, 16},  {&byThree, 20, 19}, {&byOne, 7, 7},
        {&byNone, 7, 7},    {&list, 4, 4},       {&list, 3, 2},
    };
    // SetLong stores the value as given and the checked read corrects it. A range clamps to its
    // ends and rounds to the nearest step counted from the minimum, halves upward: 10 by 4 is 2.5
    // steps and gives 12. From 10 by 3 the last step within 20 is 19. A step of 0 leaves 7 alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag->GetName() << " " << c.value);
        c.tag->SetLong(0, c.value);
        EXPECT_EQ(c.tag->GetLongCheck(0, false), c.checked);
    }
}

TEST(ValidatedRead, ADisabledTagAnswersItsDisabledValueExceptInBulkWork) {
    Model model;
    LongTag tag(model, "Off", 1000, Range(0, 100, 1, 40));
    model.Start();
    tag.m_enabled = false;
    EXPECT_EQ(tag.GetLongCheck(0, false), -99);
    {
        // The scope holds for this thread until the block ends; inside it the disabled tag answers
        // its stored 40.
        SDKTagModelC::AllTagsScope bulk(model);
        EXPECT_EQ(tag.GetLongCheck(0, false), 40);
        // Another thread's reads are not bulk work.
        std::int32_t seen = 0;
        std::thread([&] { seen = tag.GetLongCheck(0, false); }).join();
        EXPECT_EQ(seen, -99);
    }
    // A checked write to a disabled tag is dropped without a throw, so the default 40 remains.
    tag.SetLongCheck(0, 10);
    EXPECT_EQ(tag.GetLong(0), 40);
}

TEST(AllWindows, AWriteLandsInWindowsOneAndMinusOne) {
    Model model;
    LongTag brightness(model, "Brightness", 1282, Range(0, 255, 1, 128), true);
    model.Start();
    // Window 0 means all windows here: the checked write goes to windows 1 and -1, leaves window 2
    // at its default 128 and does not move the Window tag.
    model.window.SetLong(0, 0);
    brightness.SetLongCheck(0, 77);
    EXPECT_EQ(model.window.GetLong(0), 0);
    EXPECT_EQ(SDKTagRefC(brightness, 0, {1}).GetLong(0), 77);
    EXPECT_EQ(SDKTagRefC(brightness, 0, {-1}).GetLong(0), 77);
    EXPECT_EQ(SDKTagRefC(brightness, 0, {2}).GetLong(0), 128);
    // Makes windows 1 and -1 differ, 5 against 77, so the read below tells which of them answers.
    SDKTagRefC(brightness, 0, {1}).SetLong(0, 5);
    EXPECT_EQ(brightness.GetLongCheck(0, false), 5);  // reads window 1
    EXPECT_EQ(model.window.GetLong(0), 0);
}

TEST(Storage, PositionsOutsideTheVectorAndBadLengthsAreRefused) {
    Model model;
    LongTag tag(model, "Tag", 1000, Range(0, 10, 1, 3));
    LongTag never(model, "Never", 1001, Range(0, 10, 1, 3));
    // Starts the tags by hand rather than with Start, so that one of them can stay without values.
    model.SetWindowTag(&model.window);
    model.window.Initialize();
    tag.Initialize();
    EXPECT_THROW(tag.GetLong(1), int);
    EXPECT_THROW(tag.SetLong(-1, 0), int);
    for (int length : {-1, 65537}) {
        try {
            tag.SetLength(length);
            ADD_FAILURE() << length;
        } catch (int code) {
            EXPECT_EQ(code, PIX_ERR_PARAM);
        }
    }
    EXPECT_EQ(tag.GetLength(), 1);
    tag.SetLength(3);
    EXPECT_EQ(tag.GetLength(), 3);
    // A tag that was never initialised has no values.
    try {
        never.GetLong(0);
        ADD_FAILURE();
    } catch (int code) {
        EXPECT_EQ(code, PIX_ERR_NOTAG);
    }
}

TEST(SaveStack, RestoresEveryCombinationAndRefusesAnEmptyStack) {
    Model model;
    LongTag tag(model, "Tag", 1000, Range(0, 100, 1, 1), true);
    model.Start();
    EXPECT_THROW(tag.RestoreValue(), int);
    tag.SaveValue();
    // Stores 49 to 52 in windows -1 to 2, so a window missed by the restore would show.
    for (int w = -1; w <= 2; ++w) SDKTagRefC(tag, 0, {w}).SetLong(0, 50 + w);
    tag.RestoreValue();
    for (int w = -1; w <= 2; ++w) EXPECT_EQ(SDKTagRefC(tag, 0, {w}).GetLong(0), 1);
    EXPECT_THROW(tag.FlushValue(), int);
}

TEST(ScanCopy, TheScanThreadKeepsTheValuesOfItsStart) {
    Model model;
    LongTag tag(model, "Tag", 1000, Range(0, 100, 1, 10));
    model.Start();
    // BeginScan makes the calling thread the scan thread: its reads come from a copy until
    // EndScan, while other threads write the live values.
    model.BeginScan();
    std::thread([&] { tag.SetLong(0, 90); }).join();  // the host changes it meanwhile
    EXPECT_EQ(tag.GetLong(0), 10);
    model.EndScan();
    EXPECT_EQ(tag.GetLong(0), 90);
}

TEST(ScanCopy, AHostSetDefaultDoesNotUnlockAScansDisabledTags) {
    Model model;
    LongTag tag(model, "Tag", 1000, Range(0, 100, 1, 10));
    model.Start();
    tag.m_enabled = false;
    model.BeginScan();
    std::int32_t during = 0;
    // SetDefault may run before, during or after the read below; the answer must be -99 each time.
    std::thread host([&] { tag.SetDefault(); });
    during = tag.GetLongCheck(0, true);
    host.join();
    EXPECT_EQ(during, -99);
    model.EndScan();
}

TEST(Initialize, ASecondStartBeginsAnew) {
    Model model;
    LongTag tag(model, "Tag", 1000, Range(0, 100, 1, 1), true);
    model.Start();
    tag.SaveValue();
    // One element in each of four windows; a second start must not add to them.
    EXPECT_EQ(tag.IndexMax(), 4);
    model.Start();
    EXPECT_EQ(tag.IndexMax(), 4);
    EXPECT_THROW(tag.RestoreValue(), int);
}

namespace {

// Maps key to text for Write and Read. It outlives a test, so each test that compares or reads it
// sets it afresh.
std::map<std::string, std::string> g_file;

std::int32_t Write(void*, const char* key, const char* value, std::int32_t) {
    g_file[key] = value;
    return 0;
}

std::int32_t Read(void*, const char* key, const char* def, char* buffer, std::int32_t size,
                  std::int32_t) {
    auto it = g_file.find(key);
    const std::string text = it == g_file.end() ? def : it->second;
    // One place of the buffer is kept for the closing null, so size must be at least 1. The count
    // returned excludes the null; a count of size - 1 means the text may have been cut.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    text.copy(buffer, n);
    buffer[n] = '\0';
    return static_cast<std::int32_t>(n);
}

// A negative answer makes the save throw.
std::int32_t Refuse(void*, const char*, const char*, std::int32_t) { return -4512; }

}  // namespace

TEST(TagReference, SavesAndRestoresEveryWindowAndPutsWindowBack) {
    Model model;
    LongTag tag(model, "Name", 1000, Range(0, 1000, 1, 0), true);
    model.Start();
    for (int w = -1; w <= 2; ++w) SDKTagRefC(tag, 0, {w}).SetLong(0, 10 + w);
    SDKTagRefC(tag, 0, {2}).SetLength(3);
    // Element -1 stands for all elements, so window 2 becomes 7 7 7.
    SDKTagRefC(tag, -1, {2}).SetLong(-1, 7);
    model.window.SetLong(0, 1);
    g_file.clear();
    SDKTagRefC(tag, -1).SaveToFile(Write, nullptr, 0);
    EXPECT_EQ(model.window.GetLong(0), 1);
    // Each window has its own key, and a length is written only for window 2, the one whose length
    // is not 1.
    const std::map<std::string, std::string> want = {{"Name(-1)", "9"},
                                                     {"Name(0)", "10"},
                                                     {"Name(1)", "11"},
                                                     {"Name(2)", "7 7 7"},
                                                     {"Name(2).Length", "3"}};
    EXPECT_EQ(g_file, want);

    Model other;
    LongTag copy(other, "Name", 1000, Range(0, 1000, 1, 0), true);
    other.Start();
    SDKTagRefC(copy, -1).RestoreFromFile(Read, nullptr, 0);
    EXPECT_EQ(SDKTagRefC(copy, 0, {-1}).GetLong(0), 9);
    EXPECT_EQ(SDKTagRefC(copy, 0, {2}).GetLength(), 3);
    EXPECT_EQ(SDKTagRefC(copy, 0, {2}).GetLong(2), 7);
}

TEST(TagReference, AFailedWriteLeavesTheWindowWhereItWas) {
    Model model;
    LongTag tag(model, "Name", 1000, Range(0, 1000, 1, 0), true);
    model.Start();
    model.window.SetLong(0, 2);
    // The save moves the Window tag while it walks the windows, so it must put back 2 even when it
    // leaves by a throw.
    EXPECT_THROW(SDKTagRefC(tag, -1).SaveToFile(Refuse, nullptr, 0), int);
    EXPECT_EQ(model.window.GetLong(0), 2);
}

TEST(TagReference, ReadsLongValuesFromTheirText) {
    Model model;
    LongTag tag(model, "Name", 1000, Range(0, 1000, 1, 0));
    model.Start();
    tag.SetLength(3);
    g_file = {{"Name", "5 7"}};
    SDKTagRefC(tag, -1).RestoreFromFile(Read, nullptr, 0);
    EXPECT_EQ(tag.GetLong(0), 5);
    EXPECT_EQ(tag.GetLong(1), 7);
    EXPECT_EQ(tag.GetLong(2), 0);
    // A text of 200 characters is read whole once the buffer has grown.
    std::string text;
    for (int i = 0; i < 100; ++i) text += i % 2 ? "2 " : "1 ";
    text.pop_back();
    g_file = {{"Name", text}};
    tag.SetLength(100);
    SDKTagRefC(tag, -1).RestoreFromFile(Read, nullptr, 0);
    // Odd places hold 2, so the last element is right only if the end of the text was read.
    EXPECT_EQ(tag.GetLong(99), 2);
}

TEST(TagReference, TheTagsFormsAddressElementsAndWindows) {
    Model model;
    LongTag tag(model, "Name", 1000, Range(0, 1000, 1, 0), true);
    model.Start();
    SDKTagRefC(tag, 0, {2}).SetLength(2);
    tag(2) = 7;  // every element of window 2
    EXPECT_EQ(SDKTagRefC(tag, 0, {2}).GetLong(1), 7);
    tag.AllElements() = 5;  // every element of every window
    for (int w = -1; w <= 2; ++w) EXPECT_EQ(static_cast<std::int32_t>(tag(w)), 5) << w;
    model.window.SetLong(0, 1);
    tag.At(0) = 9;  // the current window only
    EXPECT_EQ(static_cast<std::int32_t>(tag(1)), 9);
    EXPECT_EQ(static_cast<std::int32_t>(tag(2)[1]), 5);
    tag(-1) = tag(1);  // a reference's value, not the reference
    EXPECT_EQ(static_cast<std::int32_t>(tag(-1)), 9);
    // A failed read through a window form puts the Window tag and the caches back.
    model.ResumeTagCaches();
    // Window 2 has two elements, so index 3 throws while the reference has the Window tag moved.
    EXPECT_THROW(std::int32_t v = tag(2)[3]; (void)v, int);
    EXPECT_TRUE(model.TagCachesOn());
    EXPECT_EQ(model.window.GetLong(0), 1);
}

TEST(TagTable, FindsByNameBeforeIdsAreFixedAndByIdAfter) {
    Model model;
    LongTag tag(model, "Resolution", 282, Range(0, 10, 1, 0));
    EXPECT_EQ(model.FindTagByName("RESOLUTION"), &tag);
    EXPECT_EQ(model.FindTagByID(282), nullptr);
    model.Start();
    EXPECT_EQ(&model.GetTagByID(282), &tag);
    EXPECT_THROW(model.GetTagByID(283), int);

    Model longer;  // the remembered index of another table is only a hint
    LongTag a(longer, "A", 1, Range(0, 1, 1, 0)), b(longer, "B", 2, Range(0, 1, 1, 0));
    longer.Start();
    EXPECT_EQ(&longer.GetTagByID(2), &b);
    // The lookup in the other table may have changed the remembered index, so it must be checked
    // against this table before use.
    EXPECT_EQ(&model.GetTagByID(282), &tag);
}

TEST(TagTable, SortedNamesFindWhatTheWalkFinds) {
    Model model;
    LongTag first(model, "Gamma", 1, Range(0, 1, 1, 0)), twin(model, "GAMMA", 2, Range(0, 1, 1, 0));
    // An underscore lies between the upper and lower case letters in ASCII, so sorting and
    // searching must fold case the same way.
    LongTag tail(model, "Gammas", 3, Range(0, 1, 1, 0)), under(model, "a_b", 4, Range(0, 1, 1, 0));
    const char* const names[] = {"gamma", "GaMmAs", "A_B", "Gamm", "Gammass", "", "zz", nullptr};
    std::vector<SDKTagBaseC*> walked;
    for (const char* name : names) walked.push_back(model.FindTagByName(name));
    EXPECT_EQ(walked[0], &first);  // of two tags of one name, the first in the table
    model.IndexTagNames();
    for (std::size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(model.FindTagByName(names[i]), walked[i]) << (names[i] ? names[i] : "null");
    // A tag added afterwards is found all the same.
    LongTag late(model, "Late", 5, Range(0, 1, 1, 0));
    EXPECT_EQ(model.FindTagByName("late"), &late);
    EXPECT_EQ(model.FindTagByName("gammas"), &tail);
}
