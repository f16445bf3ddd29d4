#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <new>
#include <thread>

#include "DriverRig.h"
#include "common/CodePage.h"
#include "common/Interaction.h"
#include "isis/Qd1.h"
#include "sdk/Errors.h"
#include "sdk/Settings.h"
#include "sdk/StandardTags.h"
#include "sdk/TagRef.h"
#include "sdk/Trace.h"
#include "sdk/engine/IPManager.h"
#include "testsupport/TestFiles.h"

using namespace sdktest;
using host::IsisHost;
using host::Page;
using host::PageEnd;
using testsupport::WriteTemp;

sdk::SDKDriverBaseC* sdk::CreateDriver() { return new SDKTestDriverC; }

namespace {

std::vector<std::uint8_t> Expected(std::int32_t page, std::size_t bytes) {
    std::vector<std::uint8_t> expected(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        expected[i] = PageByte(page, static_cast<std::int64_t>(i));
    return expected;
}

}  // namespace

TEST(Instance, HoldsTheHostRecordAndItsOwnAddress) {
    Configure();
    IsisHost host(InProcessVidOdez);
    ASSERT_EQ(host.Open(), 0);
    auto* block = static_cast<sdk::InstanceBlock*>(host.Block());
    EXPECT_EQ(block->size, 540);
    EXPECT_EQ(block->callback.block, block);
    EXPECT_NE(block->driver, nullptr);
    EXPECT_EQ(host.End(), 0);
}

TEST(Instance, TwoInstancesKeepTheirOwnValues) {
    Rig a, b;
    ASSERT_EQ(a.started, 0);
    ASSERT_EQ(b.started, 0);
    EXPECT_EQ(a.host.SetLong(1282, 40), 0);
    EXPECT_EQ(b.host.SetLong(1282, 200), 0);
    std::int32_t va = 0, vb = 0;
    a.host.GetLong(1282, va);
    b.host.GetLong(1282, vb);
    EXPECT_EQ(va, 40);
    EXPECT_EQ(vb, 200);
}

TEST(Instance, EveryFailedAllocationShowsTheOutOfMemoryBoxAndFails) {
    std::vector<std::wstring> boxes;
    qx::SetMessageBoxFn([&](HWND, const wchar_t* text, const wchar_t* caption, UINT) {
        boxes.push_back(std::wstring(caption) + L": " + text);
        return IDOK;
    });
    Configure();
    IsisHost host(InProcessVidOdez);
    ASSERT_EQ(host.Open(), 0);
    const std::new_handler handler = std::get_new_handler();
    ASSERT_NE(handler, nullptr);
    // The handler stays installed for the whole process: the second failure, like the first,
    // is shown and lets the allocation fail.
    for (int failure = 0; failure < 2; ++failure) {
        EXPECT_THROW(handler(), std::bad_alloc);
        EXPECT_EQ(std::get_new_handler(), handler) << failure;
    }
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].rfind(L"RIRAZ Error: RIRAZ: Out of Memory (allocation size ", 0), 0u)
        << qx::Narrow(boxes[1]);
    std::set_new_handler(nullptr);
    qx::SetMessageBoxFn({});
    EXPECT_EQ(host.End(), 0);
}

TEST(Messages, ErrorsComePackedWithTheHostsCode) {
    Rig rig;
    std::int32_t value = 0;
    const std::int32_t unknown = rig.host.GetLong(4242, value);
    EXPECT_EQ(IsisHost::Code(unknown), sdk::PIX_ERR_NOTAG);
    EXPECT_EQ(unknown & 0xFFFF, 7);
    EXPECT_EQ(rig.host.SetLong(4242, 1), 0);  // a set of an unknown tag changes nothing
    // Outside the stored values of a tag.
    EXPECT_EQ(IsisHost::Code(rig.host.GetLong(1282, value, 3)), sdk::PIX_ERR_PARAM);
    EXPECT_EQ(IsisHost::Code(rig.host.Send(sdk::PIX_DRV_SET_LENGTH, 1282, 70000)),
              sdk::PIX_ERR_PARAM);
    EXPECT_EQ(IsisHost::Code(rig.host.Send(sdk::PIX_DRV_GET_LONG, 1282, 0)), sdk::PIX_ERR_PARAM);
    // While the stack is shared most messages are refused, the end still works.
    auto* block = static_cast<sdk::InstanceBlock*>(rig.host.Block());
    block->stackState = sdk::kStackShared;
    const std::int32_t refused = rig.host.GetLong(1282, value);
    EXPECT_EQ(IsisHost::Code(refused), sdk::PIX_ERR_STACKSHARED);
    EXPECT_EQ(refused & 0xFFFF, 7);
    EXPECT_EQ(rig.host.End(), 0);
}

TEST(Messages, ATranslatedErrorTextLongerThanTheHostsBufferIsCutToIt) {
    // The host gives 128 characters for the text of message 544; a translation file is outside
    // the driver's hands and may hold a longer one.
    Rig rig;
    const auto ask = [&](char* text) {
        return rig.host.Send(sdk::PIX_DRV_GETSTRING, sdk::PIX_ERR_NOMEM,
                             static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(text)));
    };
    char english[512] = {};
    ASSERT_GE(ask(english), 0);
    ASSERT_NE(english[0], '\0');
    const std::string file =
        testsupport::TemporaryPath(sdk::SDKDriverBaseC::GetModuleBaseName() + ".loc");
    testsupport::WriteFileBytes(file, std::string(english) + "\t" + std::string(300, 'W') + "\r\n");
    ASSERT_GE(QdLoadTranslations(file.c_str()), 0);
    constexpr std::size_t kHostText = 128, kGuard = 64;
    char text[kHostText + kGuard];
    std::fill(std::begin(text), std::end(text), 'g');
    const std::int32_t answer = ask(text);
    // The translations go back before anything is checked, so that no later test sees them.
    testsupport::WriteFileBytes(file, "");
    QdLoadTranslations(file.c_str());
    ASSERT_GE(answer, 0);
    EXPECT_EQ(std::string(text), std::string(kHostText - 1, 'W'));
    EXPECT_EQ(std::string(text + kHostText, kGuard), std::string(kGuard, 'g'));
}

TEST(Messages, EnumerateTheTagsThatHaveIds) {
    Rig rig;
    std::int32_t count = 0;
    ASSERT_EQ(rig.host.Send(sdk::PIX_DRV_GET_LENGTH, 0, reinterpret_cast<std::intptr_t>(&count)),
              0);
    EXPECT_GT(count, 20);
    std::int32_t id = 0;
    EXPECT_EQ(rig.host.GetLong(0, id, 0), 0);
    EXPECT_EQ(id, 1690);
    EXPECT_EQ(IsisHost::Code(rig.host.GetLong(0, id, static_cast<std::uint16_t>(count))),
              sdk::PIX_ERR_PARAM);
}

TEST(Messages, BeforeTheStartOnlyConfigurationTagsAnswer) {
    Configure();
    IsisHost host(InProcessVidOdez);
    ASSERT_EQ(host.Open(), 0);
    std::int32_t value = 0;
    EXPECT_EQ(IsisHost::Code(host.GetLong(1282, value)), sdk::PIX_ERR_NOTAG);
    std::string id;
    EXPECT_EQ(host.GetText(1290, id), 0);
    std::int32_t count = -1;
    host.Send(sdk::PIX_DRV_GET_LENGTH, 0, reinterpret_cast<std::intptr_t>(&count));
    EXPECT_EQ(count, 4);  // ScannerID, Configurations, Config_1 and DefaultPageSize
    Page page;
    std::int32_t result = 0;
    EXPECT_EQ(host.ReadPage(page, 4096, result), PageEnd::kError);
    EXPECT_EQ(IsisHost::Code(result), sdk::PIX_ERR_NODEVICE);
}

TEST(Start, TakesTheModelFromTheSettingsFile) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    std::string id;
    rig.host.GetText(1290, id);
    EXPECT_EQ(id, "Velmo QX-TEST");
    EXPECT_EQ(rig.Driver().LockCount(), 0);  // the start's lock was released after the message
}

TEST(Start, GivesTheImageProcessingManagerTheModelsSettings) {
    struct Case {
        std::int32_t bitsA, bitsB, mode, engine;
        bool on;
        std::int32_t barcodeVersion;
        bool reduced;
    };
    const Case cases[] = {
        {0, 0, 2, 1, false, 1, false},  // no processing bits: the manager keeps its defaults
        {1, 0, 2, 1, true, 1, false},   // bits A alone switch it on; the mode needs bits B
        {0, 3, 2, 1, true, 2, true},    // bits B give the mode, and 0x2 among them the flag
        {0, 1, 2, 2, false, 2, false},  // another engine leaves it off
    };
    const auto supported = [](const sdk::CIPManager& manager) {
        std::size_t count = 0;
        for (const std::int32_t* type = manager.SupportedBarcodeTypes(); *type; ++type) ++count;
        return count;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bits A " << c.bitsA << ", B " << c.bitsB);
        Configure();
        IsisHost host(InProcessVidOdez);
        ASSERT_EQ(host.Open(7), 0);
        auto& driver =
            *static_cast<SDKTestDriverC*>(static_cast<sdk::InstanceBlock*>(host.Block())->driver);
        std::vector<sdk::SDKModelEntry> table;
        for (const sdk::SDKModelEntry* entry = driver.m_pModelTable; entry->key != 0; ++entry)
            table.push_back(*entry);
        table.insert(
            table.end(),
            {{13100, c.bitsA}, {13200, c.bitsB}, {13150, c.mode}, {12050, c.engine}, {0, 0}});
        driver.m_pModelTable = table.data();
        ASSERT_EQ(host.Start(), 0);
        ASSERT_NE(driver.m_pIPManager, nullptr);
        EXPECT_EQ(driver.m_pIPManager->m_bPassCallsOff, c.on);
        EXPECT_EQ(driver.m_pIPManager->m_lBarcodeVersion, c.barcodeVersion);
        sdk::CIPManager plain(&driver);
        EXPECT_EQ(supported(*driver.m_pIPManager) < supported(plain), c.reduced);
        EXPECT_EQ(host.End(), 0);
    }
}

TEST(ImageType, APaletteImageIsColourOnlyWhereTheModelMakesPalettes) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    auto& driver = rig.Driver();
    driver.m_Caps.m_Format.m_bPalette8 = true;
    driver.m_Caps.m_Format.m_dwPaletteFlags = 0x1;
    ASSERT_EQ(rig.host.SetLong(277, 1), 0);
    ASSERT_EQ(rig.host.SetLong(258, 8), 0);
    ASSERT_EQ(rig.host.SetLong(262, 3), 0);
    ASSERT_EQ(driver.m_Std.pPhotoMetric->GetLong(0), 3);
    EXPECT_TRUE(driver.IsImageType(2));
    EXPECT_FALSE(driver.IsImageType(1));
    EXPECT_EQ(driver.GetImageType(), 2);
    driver.m_Caps.m_Format.m_dwPaletteFlags = 0;  // no palette output: a gray image
    EXPECT_FALSE(driver.IsImageType(2));
    EXPECT_TRUE(driver.IsImageType(1));
    EXPECT_EQ(driver.GetImageType(), 1);
}

TEST(Pages, HandTheSameBytesForAnyRequestSize) {
    const std::size_t kBytes = 64 * 48;  // the default window at 8 bits
    for (std::int32_t request : {1, 7, 4096, 65535}) {
        SCOPED_TRACE(request);
        Rig rig(1);
        rig.host.SetLong(258, 8);
        Page page;
        std::int32_t result = 0;
        ASSERT_EQ(rig.host.ReadPage(page, request, result), PageEnd::kPage) << result;
        EXPECT_EQ(page.bytes, Expected(0, kBytes));
        // The next driver heard the format tags.
        EXPECT_EQ(page.Long(256), 64);
        EXPECT_EQ(page.Long(257), 48);
        EXPECT_EQ(page.Long(258), 8);
        EXPECT_EQ(page.Long(277), 1);
        ASSERT_EQ(page.rationals.count(282), 1u);
        EXPECT_EQ(page.rationals[282].first, 300);
    }
}

TEST(Pages, AJamIsTheErrorOfTheMessageThatReadsIt) {
    Rig rig(3);
    rig.host.SetLong(kTagTestFaultPage, 2);
    rig.host.SetLong(kTagTestFaultCode, -4426);
    rig.host.SetLong(1293, 1);  // scan ahead, all pages
    Page page;
    std::int32_t result = 0;
    ASSERT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kPage);
    EXPECT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kError);
    EXPECT_EQ(IsisHost::Code(result), -4426);
    EXPECT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kNoPage);
}

TEST(Pages, AnEmptyFeederSaysNoPage) {
    Rig rig(0);
    std::int32_t waiting = -1;
    EXPECT_EQ(rig.host.PageWaiting(waiting), 0);
    EXPECT_EQ(waiting, sdk::PIX_DRV_STACKNOPAGE);
    Page page;
    std::int32_t result = 0;
    EXPECT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kNoPage);
}

TEST(Pages, EndingInMidPageCancelsAndTheNextScanWorks) {
    Rig rig(20);  // pages scanned ahead leave the feeder too
    rig.host.SetLong(1293, 1);
    std::uint8_t record[16] = {};
    std::uint8_t buffer[100] = {};
    ASSERT_EQ(rig.host.Send(1297, 0, reinterpret_cast<std::intptr_t>(record)), 0);
    ASSERT_EQ(rig.host.Send(1298, 0, reinterpret_cast<std::intptr_t>(record)), 0);
    ASSERT_EQ(rig.host.Send(1299, 0, reinterpret_cast<std::intptr_t>(record)), 0);
    ASSERT_EQ(rig.host.Send(1538, 100, reinterpret_cast<std::intptr_t>(buffer)), 100);
    EXPECT_EQ(rig.host.AbandonBatch(), 0);
    EXPECT_EQ(rig.Driver().m_Scan.m_iScanState, sdk::kScanIdle);
    EXPECT_EQ(rig.Driver().m_Scan.m_hScanThread, nullptr);
    EXPECT_EQ(rig.Driver().LockCount(), 0);
    rig.host.Send(1331, 0, 0);
    rig.host.Send(1330, 0, 0);
    rig.host.Send(1329, 0, 0);
    Page page;
    std::int32_t result = 0;
    EXPECT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kPage) << result;
}

TEST(Pages, EndingTheDriverInMidPageJoinsTheThreads) {
    Rig rig(5);
    rig.host.SetLong(1293, 1);
    std::uint8_t record[16] = {};
    rig.host.Send(1297, 0, reinterpret_cast<std::intptr_t>(record));
    rig.host.Send(1298, 0, reinterpret_cast<std::intptr_t>(record));
    EXPECT_EQ(rig.host.End(), 0);  // would hang or leave a thread behind otherwise
}

TEST(ScanAhead, AtMostFivePagesWaitForTheHost) {
    Rig rig(20);
    rig.host.SetLong(1293, 1);
    std::uint8_t record[16] = {};
    rig.host.Send(1297, 0, reinterpret_cast<std::intptr_t>(record));
    rig.host.Send(1298, 0, reinterpret_cast<std::intptr_t>(record));
    rig.host.SetLong(1282, 10);  // a set during the batch
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_LE(rig.Driver().m_DriverQueue.GetPagesScannedAhead(), 5);
    EXPECT_GE(rig.Driver().m_sheets.load(), 14);
    EXPECT_EQ(rig.host.AbandonBatch(), 0);
}

TEST(Resolution, XSetsYAndResetsTheAreaWhenAsked) {
    Rig rig;
    sdk::SDKTagBaseC& width = rig.Driver().GetTagByName("ImageWidthInch");
    for (int useOld : {1, 0}) {
        SCOPED_TRACE(useOld);
        ASSERT_EQ(rig.host.SetLong(5374, useOld), 0);
        width.SetRational(0, sdk::SDKRatC(5));
        ASSERT_EQ(rig.host.SetRational(282, 200, 1), 0);
        std::int32_t n = 0, d = 0;
        rig.host.GetRational(283, n, d);
        EXPECT_EQ(n, 200);
        EXPECT_EQ(d, 1);
        EXPECT_EQ(width.GetRational(0), useOld ? sdk::SDKRatC(16, 75) : sdk::SDKRatC(5));
    }
    std::int32_t flags = 0;
    rig.host.Send(sdk::PIX_DRV_GET_CHOICE_FLAGS, 282, reinterpret_cast<std::intptr_t>(&flags));
    EXPECT_EQ(flags, sdk::kChoiceList);
}

TEST(Resolution, ASetThatFailsLeavesLaterSetsWorking) {
    Rig rig;
    sdk::SDKTagBaseC& x = rig.Driver().GetTagByID(282);
    std::int32_t code = 0;
    try {
        x.SetRational(99, sdk::SDKRatC(200));  // no such element
    } catch (int thrown) {
        code = thrown;
    }
    EXPECT_EQ(code, sdk::PIX_ERR_PARAM);
    ASSERT_EQ(rig.host.SetRational(282, 150, 1), 0);
    std::int32_t n = 0, d = 0;
    rig.host.GetRational(282, n, d);
    EXPECT_EQ(n, 150);
    rig.host.GetRational(283, n, d);
    EXPECT_EQ(n, 150);
}

namespace {

std::map<std::string, std::string> g_saved;
std::vector<std::string> g_savedOrder;

std::int32_t __stdcall SaveSetting(const char*, const char* key, const char* value, void*) {
    g_saved[key] = value;
    g_savedOrder.push_back(key);
    return 0;
}

std::string g_trace;

void CaptureTrace(const char* line, bool) { g_trace += line; }

/// Collects the ISIS message lines of the framework's trace for a scope. Make the driver first:
/// the first instance of the process sets the trace up from the settings file.
class TraceCapture {
public:
    explicit TraceCapture(std::int32_t category = sdk::kTraceIsisMsg)
        : m_mask(sdk::g_traceMask.load()) {
        g_trace.clear();
        sdk::SetTraceSink(CaptureTrace);
        sdk::g_traceMask = category;
    }
    ~TraceCapture() { sdk::g_traceMask = m_mask; }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

private:
    std::int32_t m_mask;
};

std::int32_t __stdcall ReadSetting(const char*, const char* key, const char* def, char* buffer,
                                   std::int32_t size, void*) {
    auto it = g_saved.find(key);
    const std::string text = it == g_saved.end() ? def : it->second;
    const auto n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
    text.copy(buffer, n);
    buffer[n] = '\0';
    return static_cast<std::int32_t>(n);
}

std::intptr_t Fn(const void* f) { return reinterpret_cast<std::intptr_t>(f); }

}  // namespace

TEST(Instance, TheEndMessageReachesTheDriverWithTheHostsParameters) {
    Configure();
    isis::StackRecord record{};
    ASSERT_EQ(sdk::VidOdezEntry(nullptr, sdk::PIX_DRV_NDRIVER, 0, Fn(&record)), 0);
    ASSERT_NE(record.block, nullptr);
    TraceCapture trace(sdk::kTraceDefault);
    EXPECT_EQ(sdk::VidOdezEntry(record.block, sdk::PIX_DRV_EDRIVER, 0x11, 0x22), 0);
    EXPECT_NE(g_trace.find("in handlemessage"), std::string::npos) << g_trace;
    EXPECT_NE(g_trace.find(", 0530, 00000011, 00000022"), std::string::npos) << g_trace;
}

TEST(Settings, SaveAndRestoreRoundTripEveryWindow) {
    Rig rig;
    sdk::SDKDriverBaseC& driver = rig.Driver();
    for (std::int32_t w : {-1, 0, 1}) {
        driver.TagSetLong(sdk::kTagWindow, 0, w);
        driver.GetTagByID(1282).SetLong(0, 100 + w);
    }
    driver.TagSetLong(sdk::kTagWindow, 0, 0);
    rig.host.SetRational(282, 400, 1);
    g_saved.clear();
    ASSERT_EQ(rig.host.Send(sdk::PIX_DRV_SAVE_FILE_EX,
                            Fn(reinterpret_cast<const void*>(&SaveSetting)), 0),
              0);
    EXPECT_EQ(g_saved["BrightnessManual(-1)"], "99");
    EXPECT_EQ(g_saved["BrightnessManual(1)"], "101");
    EXPECT_EQ(g_saved.count("Brightness"), 0u);
    EXPECT_EQ(g_saved["XResolution"], "400");
    EXPECT_EQ(g_saved.count("ScannerID"), 0u);

    rig.host.Send(sdk::PIX_DRV_SET_DEFAULT, 0, 0);
    driver.TagSetLong(sdk::kTagWindow, 0, 1);
    EXPECT_EQ(driver.GetTagByID(1282).GetLong(0), -3);  // automatic, the default of this model
    ASSERT_EQ(rig.host.Send(sdk::PIX_DRV_RESTORE_FILE_EX,
                            Fn(reinterpret_cast<const void*>(&ReadSetting)), 0),
              0);
    for (std::int32_t w : {-1, 0, 1}) {
        driver.TagSetLong(sdk::kTagWindow, 0, w);
        EXPECT_EQ(driver.GetTagByID(1282).GetLong(0), 100 + w);
    }
    std::int32_t n = 0, d = 0;
    rig.host.GetRational(282, n, d);
    EXPECT_EQ(n, 400);
}

TEST(Settings, ADamagedLengthIsRefusedBeforeAnyTagChanges) {
    Rig rig;
    rig.host.SetRational(282, 400, 1);
    g_saved.clear();
    g_savedOrder.clear();
    ASSERT_EQ(rig.host.Send(sdk::PIX_DRV_SAVE_FILE_EX,
                            Fn(reinterpret_cast<const void*>(&SaveSetting)), 0),
              0);
    // Every tag saved after the resolution gets a length that no tag takes.
    const auto resolution = std::find(g_savedOrder.begin(), g_savedOrder.end(), "XResolution");
    ASSERT_NE(resolution, g_savedOrder.end());
    ASSERT_GT(g_savedOrder.end() - resolution, 2);
    rig.host.SetRational(282, 150, 1);
    for (const char* length : {"70000", "-1"}) {
        SCOPED_TRACE(length);
        for (auto key = resolution + 1; key != g_savedOrder.end(); ++key) {
            if (key->find(".Length") == std::string::npos) g_saved[*key + ".Length"] = length;
        }
        EXPECT_EQ(IsisHost::Code(rig.host.Send(sdk::PIX_DRV_RESTORE_FILE_EX,
                                               Fn(reinterpret_cast<const void*>(&ReadSetting)), 0)),
                  sdk::PIX_ERR_PARAM);
        std::int32_t n = 0, d = 0;
        rig.host.GetRational(282, n, d);
        EXPECT_EQ(n, 150);
    }
}

namespace {

// A store that can no longer be read where it keeps the lengths.
std::int32_t __stdcall ReadFailingLengths(const char* section, const char* key, const char* def,
                                          char* buffer, std::int32_t size, void* data) {
    if (std::string(key).ends_with(".Length")) return sdk::PIX_ERR_WRITE;
    return ReadSetting(section, key, def, buffer, size, data);
}

}  // namespace

// The read callback's negative answer ends the restore, also when it comes for a length key.
TEST(Settings, AFailedReadOfALengthEndsTheRestore) {
    Rig rig;
    rig.host.SetRational(282, 400, 1);
    g_saved.clear();
    ASSERT_EQ(rig.host.Send(sdk::PIX_DRV_SAVE_FILE_EX,
                            Fn(reinterpret_cast<const void*>(&SaveSetting)), 0),
              0);
    rig.host.SetRational(282, 150, 1);
    EXPECT_EQ(
        IsisHost::Code(rig.host.Send(sdk::PIX_DRV_RESTORE_FILE_EX,
                                     Fn(reinterpret_cast<const void*>(&ReadFailingLengths)), 0)),
        sdk::PIX_ERR_WRITE);
}

TEST(Settings, TheTraceShowsTheCallerDataAsTextOnlyWhenItIsTheFileName) {
    Rig rig;
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    const std::string file = std::string(temp) + "traced.ini";
    TraceCapture capture;
    rig.Driver().TagSaveFile("Preset", file.c_str());
    rig.Driver().TagRestoreFile("Preset", file.c_str());
    EXPECT_NE(g_trace.find("TagSaveFileEx: (" + file + ") section=[Preset]"), std::string::npos)
        << g_trace;
    EXPECT_NE(g_trace.find("TagRestoreFileEx (" + file + ") section=[Preset]"), std::string::npos);
    // A host's data is opaque, here bytes without an end: only its address is shown.
    static char opaque[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    char address[16];
    std::snprintf(address, sizeof address, "0x%08x",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(opaque)));
    g_trace.clear();
    rig.host.Send(sdk::PIX_DRV_SAVE_FILE_EX, Fn(reinterpret_cast<const void*>(&SaveSetting)),
                  reinterpret_cast<std::intptr_t>(opaque));
    rig.host.Send(sdk::PIX_DRV_RESTORE_FILE_EX, Fn(reinterpret_cast<const void*>(&ReadSetting)), 0);
    EXPECT_NE(g_trace.find(std::string("TagSaveFileEx: (") + address + ") section=[null]"),
              std::string::npos)
        << g_trace;
    EXPECT_NE(g_trace.find("TagRestoreFileEx (null) section=[null]"), std::string::npos);
    ::DeleteFileA(file.c_str());
}

TEST(Settings, ASectionComesFromTheFirstFileThatHasIt) {
    Configure();
    const std::string common = sdk::GetCommonSetscanPath();
    ::WritePrivateProfileStringA("SectionTest", "Common", "1", common.c_str());
    char buffer[256] = {};
    std::int32_t got = sdk::GetSetscanSection("SectionTest", buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)), std::string("Common=1\0", 9));
    ASSERT_TRUE(sdk::WriteSetscanString("SectionTest", "User", "2"));
    got = sdk::GetSetscanSection("SectionTest", buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)), std::string("User=2\0", 7));
    EXPECT_EQ(sdk::GetSetscanSection("NoSuchSection", buffer, sizeof buffer), 0);
    ::WritePrivateProfileStringA("SectionTest", nullptr, nullptr, common.c_str());
    sdk::WriteSetscanString("SectionTest", nullptr, nullptr);
}

TEST(Settings, SaveAllAndRestoreAllPutsEveryTagBack) {
    Rig rig;
    ASSERT_EQ(rig.host.Send(sdk::PIX_DRV_SAVE_VALUE, 0, 0), 0);
    rig.host.SetLong(1282, 3);
    rig.host.SetRational(282, 150, 1);
    ASSERT_EQ(rig.host.Send(sdk::PIX_DRV_RESTORE_VALUE, 0, 0), 0);
    std::int32_t v = 0, d = 0;
    rig.host.GetLong(1282, v);
    EXPECT_EQ(v, -3);
    rig.host.GetRational(282, v, d);
    EXPECT_EQ(v, 300);
    // Nothing is left to restore: every tag refuses alone, all at once answers success.
    EXPECT_EQ(IsisHost::Code(rig.host.Send(sdk::PIX_DRV_RESTORE_VALUE, 1282, 0)),
              sdk::PIX_ERR_PARAM);
    EXPECT_EQ(rig.host.Send(sdk::PIX_DRV_RESTORE_VALUE, 0, 0), 0);
}

TEST(Stack, AFourthLevelIsRefusedBeforeAnyCallback) {
    Rig rig(10);
    std::uint8_t record[16] = {};
    EXPECT_EQ(rig.host.Send(1297, 0, reinterpret_cast<std::intptr_t>(record)), 0);
    EXPECT_EQ(rig.host.Send(1297, 0, reinterpret_cast<std::intptr_t>(record)), 0);
    EXPECT_EQ(rig.host.Send(1297, 0, reinterpret_cast<std::intptr_t>(record)), 0);
    EXPECT_EQ(IsisHost::Code(rig.host.Send(1297, 0, reinterpret_cast<std::intptr_t>(record))),
              sdk::PIX_ERR_SOFTWARE);
    for (int i = 0; i < 3; ++i) rig.host.Send(1329, 0, 0);
}

namespace {

int g_levelsToFill = 0;

/// A next driver that fills the level above it for the first pushes only.
std::int32_t __stdcall FillingLevels(void* block, std::uint32_t message, std::int32_t,
                                     std::int32_t l2) {
    if (message >= 1297 && message <= 1299 && g_levelsToFill-- > 0) {
        *reinterpret_cast<isis::StackRecord*>(l2) = {&FillingLevels, 0, block, 0};
    }
    return 0;
}

}  // namespace

TEST(Stack, AnEmptyFourthLevelStillStartsItsStack) {
    Rig rig(10);
    g_levelsToFill = 2;
    isis::StackRecord next{&FillingLevels, 0, &g_levelsToFill, 0};
    ASSERT_EQ(rig.host.Send(sdk::PIX_DRV_SETNEXT, reinterpret_cast<std::intptr_t>(&next), 0), 0);
    std::uint8_t record[16] = {};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rig.host.Send(1297, 0, reinterpret_cast<std::intptr_t>(record)), 0) << i;
    }
    for (int i = 0; i < 3; ++i) rig.host.Send(1329, 0, 0);
}

namespace {

std::uint32_t g_heard = 0;

std::int32_t __stdcall Recorder(void*, std::uint32_t message, std::int32_t, std::int32_t) {
    g_heard = message;
    return 5;
}

}  // namespace

TEST(Messages, TheDefaultPathAnswersWithTheNextLevelsAnswer) {
    Rig rig;
    isis::StackRecord next{&Recorder, 0, &g_heard, 0};
    ASSERT_EQ(rig.host.Send(sdk::PIX_DRV_SETNEXT, reinterpret_cast<std::intptr_t>(&next), 0), 0);
    const struct {
        std::uint32_t message;
        std::int32_t l1;
        std::uint32_t heard;
        std::int32_t result;
    } cases[] = {
        {sdk::PIX_DRV_SET_LONG, 1800, 0, 0},  // a set of the model's own tags stays here
        {sdk::PIX_DRV_SET_LONG, 1000, sdk::PIX_DRV_SET_LONG, 5},
        {0x1234, 0, 0x234, 5},  // the top four bits of the code are cleared
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        g_heard = 0;
        EXPECT_EQ(rig.host.Send(c.message, c.l1, 0), c.result);
        EXPECT_EQ(g_heard, c.heard);
    }
    ASSERT_EQ(rig.host.Send(sdk::PIX_DRV_SETNEXT, 0, 0), 0);  // an empty level answers 0
    g_heard = 0;
    EXPECT_EQ(rig.host.Send(0x1234, 0, 0), 0);
    EXPECT_EQ(g_heard, 0u);
}

TEST(Messages, NetworkAndEndorserMessagesAreTracedOnBothSides) {
    Rig rig;
    const struct {
        std::uint32_t message;
        const char* name;
    } cases[] = {
        {1640, "Network Respond"}, {1641, "Network Open"}, {1642, "Endorser Print String"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TraceCapture capture;
        EXPECT_EQ(rig.host.Send(c.message, 0, 0), 0);
        const std::size_t enter = g_trace.find(std::string("Enter ") + c.name + " message.");
        const std::size_t exit = g_trace.find(std::string("Exit ") + c.name + " message.");
        ASSERT_NE(enter, std::string::npos) << g_trace;
        ASSERT_NE(exit, std::string::npos) << g_trace;
        EXPECT_LT(enter, exit);
    }
}

TEST(Messages, SaveRestoreAndFlushOfOneTagAreTracedWithItsName) {
    Rig rig;
    const struct {
        std::uint32_t message;
        const char* name;
    } cases[] = {{sdk::PIX_DRV_SAVE_VALUE, "TagSaveValue"},
                 {sdk::PIX_DRV_RESTORE_VALUE, "TagRestoreValue"},
                 {sdk::PIX_DRV_SAVE_VALUE, "TagSaveValue"},
                 {sdk::PIX_DRV_FLUSH_VALUE, "TagFlushValue"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TraceCapture capture;
        EXPECT_EQ(rig.host.Send(c.message, 282, 0), 0);
        EXPECT_NE(g_trace.find(std::string(c.name) + "(wTagID=282)"), std::string::npos) << g_trace;
        EXPECT_NE(g_trace.find(std::string(c.name) + "(   XResolution)"), std::string::npos);
        // The window tag's own save, which the dialogs make all the time, names no tag.
        g_trace.clear();
        rig.host.Send(c.message, sdk::kTagWindow, 0);
        EXPECT_NE(g_trace.find(std::string(c.name) + "(wTagID=1690)"), std::string::npos)
            << g_trace;
        EXPECT_EQ(g_trace.find("(   Window)"), std::string::npos) << g_trace;
    }
}

TEST(Messages, TheAffectsTableAndTextReadsOfLongTags) {
    Rig rig;
    std::uint16_t affect = 0;
    rig.host.Send(sdk::PIX_DRV_GET_AFFECT, 277 | 1 << 16, reinterpret_cast<std::intptr_t>(&affect));
    EXPECT_EQ(affect, 259);
    rig.host.Send(sdk::PIX_DRV_GET_AFFECT, 258 | 1 << 16, reinterpret_cast<std::intptr_t>(&affect));
    EXPECT_EQ(affect, 262);
    rig.host.Send(sdk::PIX_DRV_GET_AFFECT_COUNT, 282, reinterpret_cast<std::intptr_t>(&affect));
    EXPECT_EQ(affect, 0);
    std::string text;
    rig.host.GetText(1281, text);
    EXPECT_EQ(text, "128");
    rig.host.GetText(1281, text, 3);
    EXPECT_EQ(text, "12");
    rig.host.GetText(1281, text, 1);
    EXPECT_EQ(text, "");
}

TEST(GammaFile, APickedFileFillsTheCurveAndADamagedOneChangesNothing) {
    Rig rig;
    int dialogs = 0;
    std::wstring chosen;
    qx::SetOpenFileFn([&](HWND, const wchar_t*, std::wstring& path) {
        ++dialogs;
        path = chosen;
        return !chosen.empty();
    });
    std::string good = "curve\r\n256\r\n";
    for (int i = 0; i < 256; ++i) good += std::to_string(i * 2) + "\r\n";
    chosen = WriteTemp(L"good.pxg", good);
    ASSERT_EQ(rig.host.Send(sdk::PIX_DRV_READ_GAMMA_FILE, 4200, 0), 0);
    std::int32_t length = 0, value = 0;
    rig.host.Send(sdk::PIX_DRV_GET_LENGTH, 4200, reinterpret_cast<std::intptr_t>(&length));
    EXPECT_EQ(length, 256);
    rig.host.GetLong(4200, value, 255);
    EXPECT_EQ(value, 510);

    chosen = WriteTemp(L"bad.pxg", "curve\r\n256\r\n1\r\n x\r\n");
    EXPECT_EQ(IsisHost::Code(rig.host.Send(sdk::PIX_DRV_READ_GAMMA_FILE, 4200, 0)),
              sdk::PIX_ERR_PARAM);
    rig.host.GetLong(4200, value, 255);
    EXPECT_EQ(value, 510);
    chosen =
        WriteTemp(L"odd.pxg", "curve\r\n3\r\n1\r\n2\r\n3\r\n");  // 3 is not a count the tag takes
    EXPECT_EQ(IsisHost::Code(rig.host.Send(sdk::PIX_DRV_READ_GAMMA_FILE, 4200, 0)),
              sdk::PIX_ERR_PARAM);

    chosen.clear();
    EXPECT_EQ(rig.host.Send(sdk::PIX_DRV_READ_GAMMA_FILE, 4200, 0), sdk::PIX_ERR_CANCEL);
    const int before = dialogs;
    EXPECT_EQ(IsisHost::Code(rig.host.Send(sdk::PIX_DRV_READ_GAMMA_FILE, 4242, 0)),
              sdk::PIX_ERR_NOTAG);
    EXPECT_EQ(dialogs, before);  // no dialog for a tag that is not there
    qx::SetOpenFileFn(nullptr);
}

TEST(DitherFile, CountsThatNeitherOrderTakesStayAsTheyWere) {
    Rig rig;
    auto& driver = rig.Driver();
    std::wstring chosen = WriteTemp(L"three.pxh", "pattern\r\n3,2\r\n1,2,3,\r\n4,,6,\r\n");
    qx::SetOpenFileFn([&](HWND, const wchar_t*, std::wstring& path) {
        path = chosen;
        return true;
    });
    const auto load = [&](sdk::SDKTagBaseC& rows, sdk::SDKTagBaseC& columns) {
        try {
            return driver.LoadDitherFile(&driver.GetTagByID(4200), &rows, &columns, nullptr);
        } catch (int code) {
            return code;
        }
    };
    // Stand-in count tags: two that take any count, and one that takes multiples of 256 only.
    sdk::SDKTagBaseC& columns = driver.GetTagByName("TestStopPage");
    sdk::SDKTagBaseC& rows = driver.GetTagByName("TestFaultPage");
    sdk::SDKTagBaseC& coarse = driver.GetTagByID(4184);
    ASSERT_EQ(load(rows, columns), 0);
    EXPECT_EQ(columns.GetLong(0), 3);
    EXPECT_EQ(rows.GetLong(0), 2);
    std::int32_t length = 0;
    rig.host.Send(sdk::PIX_DRV_GET_LENGTH, 4200, reinterpret_cast<std::intptr_t>(&length));
    EXPECT_EQ(length, 6);
    EXPECT_EQ(driver.GetTagByID(4200).GetLong(4), 0);  // a value without digits
    EXPECT_EQ(driver.GetTagByID(4200).GetLong(5), 6);

    columns.SetLong(0, 7);
    EXPECT_EQ(load(coarse, columns), sdk::PIX_ERR_PARAM);
    EXPECT_EQ(columns.GetLong(0), 7);
    EXPECT_EQ(coarse.GetLong(0), 256);
    qx::SetOpenFileFn(nullptr);
}

TEST(Start, AnotherProductShowsTheConfigurationOnceThenFails) {
    Configure("Velmo QX-TEST", "SCSI 0-1:0");
    IsisHost host(InProcessVidOdez);
    ASSERT_EQ(host.Open(7), 0);
    const std::int32_t result = host.Start();
    EXPECT_EQ(IsisHost::Code(result), sdk::PIX_ERR_NODEVICE);
    auto& driver =
        *static_cast<SDKTestDriverC*>(static_cast<sdk::InstanceBlock*>(host.Block())->driver);
    EXPECT_EQ(driver.m_configureDialogs, 1);
}

TEST(Configuration, ListsTheAttachedScannersAndKeepsTheChoice) {
    Rig rig;
    std::uint16_t count = 0;
    ASSERT_EQ(
        rig.host.Send(sdk::PIX_DRV_GET_CHOICE_COUNT, 1537, reinterpret_cast<std::intptr_t>(&count)),
        0);
    EXPECT_EQ(count, 2);
    char item[128] = {};
    rig.host.Send(sdk::PIX_DRV_GET_CHOICE_ASCII, 1537 | 1 << 16,
                  reinterpret_cast<std::intptr_t>(item));
    EXPECT_STREQ(item, "Velmo QX-TEST on STI - 0001");
    ASSERT_EQ(rig.host.SetText(1537, item), 0);
    EXPECT_EQ(
        sdk::GetSetscanText(sdk::SDKDriverBaseC::GetModuleBaseName().c_str(), "Connection", "", 64),
        "STI - 0001");
    std::string text;
    rig.host.GetText(1537, text);
    EXPECT_EQ(text, item);
    // A text of less than five characters holds no " on ": the settings stay.
    ASSERT_EQ(rig.host.SetText(1537, " on "), 0);
    EXPECT_EQ(
        sdk::GetSetscanText(sdk::SDKDriverBaseC::GetModuleBaseName().c_str(), "Connection", "", 64),
        "STI - 0001");
}

TEST(Configuration, TheListHoldsTwentyFiveConfigurationsAtMost) {
    Rig rig;
    auto& driver = rig.Driver();
    driver.m_lNetworkConnections = 30;  // taken without asking the device
    auto& config = dynamic_cast<sdk::SDKTagConfig_1C&>(driver.GetTagByID(1537));
    config.ClearList();
    sdk::SDKChoicePtrC choice = config.GetChoice();
    ASSERT_EQ(choice->GetCount(), sdk::SDKTagConfig_1C::kMaxConfigurations);
    EXPECT_EQ(choice->GetAscii(2), "Velmo QX-TEST on Network - 1");
    EXPECT_EQ(choice->GetAscii(24), "Velmo QX-TEST on Network - 23");
}

TEST(Brightness, TheManualValueSurvivesAuto) {
    Rig rig;
    std::int32_t value = 0;
    ASSERT_EQ(rig.host.SetLong(1282, 40), 0);
    ASSERT_EQ(rig.host.SetLong(1282, -3), 0);
    rig.host.GetLong(1282, value);
    EXPECT_EQ(value, -3);
    std::string text;
    rig.host.GetText(1282, text);
    EXPECT_EQ(text, "Auto");
    sdk::SDKTagBaseC& manual = rig.Driver().GetTagByName("BrightnessManual");
    EXPECT_EQ(manual.GetLong(0), 40);
    EXPECT_EQ(manual.GetLongCheck(0, false), 128);  // disabled while automatic is on
    ASSERT_EQ(rig.host.SetLong(1282, -1), 0);       // a preset
    rig.host.GetLong(1282, value);
    EXPECT_EQ(value, 128);
    std::int32_t first = 0;
    rig.host.Send(sdk::PIX_DRV_GET_CHOICE_LONG, 1282 | 0xFFFF << 16,
                  reinterpret_cast<std::intptr_t>(&first));
    EXPECT_EQ(first, -3);
    char item[32] = {};
    rig.host.Send(sdk::PIX_DRV_GET_CHOICE_ASCII, 1282, reinterpret_cast<std::intptr_t>(item));
    EXPECT_STREQ(item, "Auto");
}

TEST(Contrast, ZeroStandsForAutomaticWhereItIsOffered) {
    Rig rig;
    rig.host.SetLong(1281, 90);
    rig.host.SetLong(1281, 0);
    std::int32_t value = -1;
    rig.host.GetLong(1281, value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(rig.Driver().GetTagByName("ContrastManual").GetLong(0), 90);
    std::int32_t def = 0;
    rig.host.Send(sdk::PIX_DRV_GET_LONG_DEFAULT, 1281, reinterpret_cast<std::intptr_t>(&def));
    EXPECT_EQ(def, 128);
}

TEST(Presets, ImportNeverReplacesAndACancelledEditIsUndone) {
    Rig rig;
    sdk::SDKDriverBaseC& driver = rig.Driver();
    const std::string folder = driver.GetPresetFolder();
    EXPECT_NE(folder.find("\\ISIS Drivers\\Presets\\"), std::string::npos);
    EXPECT_NE(folder.find("Velmo QX-TEST"), std::string::npos);
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    const std::string source = std::string(temp) + "Office.IDP";
    ::WritePrivateProfileStringA("Preset", "Brightness", "7", source.c_str());
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, source.c_str());
    ASSERT_EQ(rig.host.Send(sdk::PIX_DRV_PROFILE_IMPORT, 0,
                            reinterpret_cast<std::intptr_t>(source.c_str())),
              0);
    EXPECT_EQ(IsisHost::Code(rig.host.Send(sdk::PIX_DRV_PROFILE_IMPORT, 0,
                                           reinterpret_cast<std::intptr_t>(source.c_str()))),
              sdk::PIX_ERR_PRESETIMPORT);
    EXPECT_EQ(IsisHost::Code(rig.host.Send(sdk::PIX_DRV_PROFILE_IMPORT, 0,
                                           reinterpret_cast<std::intptr_t>("NoFolder.IDP"))),
              sdk::PIX_ERR_PRESETIMPORT);

    driver.BackupPresets();
    ASSERT_FALSE(driver.m_Dialog.m_szPresetBackup.empty());
    const std::string office = folder + "\\Office.IDP";
    const std::string added = folder + "\\Added.IDP";
    ::DeleteFileA(office.c_str());
    ::CopyFileA(source.c_str(), added.c_str(), FALSE);
    driver.RestorePresets();
    EXPECT_NE(::GetFileAttributesA(office.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(::GetFileAttributesA(added.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(driver.m_Dialog.m_szPresetBackup.empty());
    EXPECT_EQ(sdk::SDKDriverBaseC::MakePresetFileName("a/b:c.d e[1]"), "a_b_c_d e[1]");
}

TEST(Device, AnUnmatchedUnlockIsRefusedAndTheCountStaysAtZero) {
    Rig rig;
    try {
        rig.Driver().UnlockDeviceThrow();
        ADD_FAILURE();
    } catch (int code) {
        EXPECT_EQ(code, sdk::PIX_ERR_UNLOCK);
    }
    EXPECT_EQ(rig.Driver().LockCount(), 0);
    rig.Driver().LockDeviceThrow();
    rig.Driver().LockDeviceThrow();
    EXPECT_EQ(rig.Driver().UnlockDeviceThrow(), 0);
    EXPECT_EQ(rig.Driver().UnlockDeviceThrow(), 0);
    EXPECT_EQ(rig.Driver().LockCount(), 0);
}

namespace {

std::int32_t __stdcall RefusingYield() { return -4526; }

}  // namespace

TEST(Pages, ANegativeYieldCancelsJoinsAndReleasesTheLock) {
    Rig rig(20);
    rig.host.SetLong(1293, 1);
    ASSERT_EQ(rig.host.SetLong(
                  1299, static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(&RefusingYield))),
              0);
    Page page;
    std::int32_t result = 0;
    EXPECT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kError);
    EXPECT_EQ(IsisHost::Code(result), sdk::PIX_ERR_CANCEL);
    EXPECT_EQ(rig.Driver().m_Scan.m_hScanThread, nullptr);
    EXPECT_EQ(rig.Driver().LockCount(), 0);
    rig.host.SetLong(1299, 0);
    EXPECT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kPage) << result;
}

TEST(ScanControl, ScanAheadAndItsLimits) {
    Rig rig;
    std::int32_t pages = -1;
    EXPECT_EQ(rig.host.GetLong(1301, pages), 0);
    EXPECT_EQ(pages, 0);
    std::int32_t last = 0;
    rig.host.Send(sdk::PIX_DRV_GET_CHOICE_LONG, 1404 | 0xFFFE << 16,
                  reinterpret_cast<std::intptr_t>(&last));
    EXPECT_EQ(last, 500);
    std::int32_t timeout = 0;
    rig.host.GetLong(5361, timeout);
    EXPECT_EQ(timeout, 250);
    rig.Driver().GetTagByID(5361).SetLongCheck(0, 99);
    EXPECT_EQ(rig.Driver().GetTagByID(5361).GetLongCheck(0, false), 100);
    rig.Driver().m_bStop = false;
    rig.host.SetLong(1293, 0);
    EXPECT_TRUE(rig.Driver().m_bStop);
}

TEST(Messages, AHostSetInWindowOneAlsoLandsInWindowMinusOne) {
    Rig rig;
    sdk::SDKDriverBaseC& driver = rig.Driver();
    ASSERT_EQ(rig.host.SetLong(sdk::kTagWindow, 1), 0);
    ASSERT_EQ(rig.host.SetLong(256, 40), 0);
    EXPECT_EQ(driver.WindowTag()->GetLong(0), 1);
    EXPECT_EQ(sdk::SDKTagRefC(driver.GetTagByID(256), 0, {-1}).GetLong(0), 40);
    EXPECT_EQ(sdk::SDKTagRefC(driver.GetTagByID(256), 0, {0}).GetLong(0), 64);
    ASSERT_EQ(rig.host.SetLong(sdk::kTagWindow, 0), 0);
    ASSERT_EQ(rig.host.SetLong(256, 30), 0);  // window 0 only
    EXPECT_EQ(sdk::SDKTagRefC(driver.GetTagByID(256), 0, {-1}).GetLong(0), 40);
}

TEST(Messages, ErrorTextsComeFromTheDriversStringTable) {
    Rig rig;
    char text[256] = {};
    ASSERT_EQ(rig.host.Send(sdk::PIX_DRV_GETSTRING, sdk::PIX_ERR_NOMEM,
                            reinterpret_cast<std::intptr_t>(text)),
              0);
    EXPECT_STREQ(text, "Not enough memory.");
    char full[400] = {};
    EXPECT_EQ(sdk::SDKGetErrorText(nullptr, sdk::PIX_ERR_NOMEM, full), sdk::PIX_ERR_NOMEM);
    EXPECT_NE(std::string(full).find("(-4500)"), std::string::npos);
    // A packed code: its high word is the error, with or without a driver.
    const auto packed =
        static_cast<std::int32_t>((static_cast<std::uint32_t>(sdk::PIX_ERR_NOMEM) << 16) | 3u);
    for (sdk::SDKDriverBaseC* driver : {static_cast<sdk::SDKDriverBaseC*>(&rig.Driver()),
                                        static_cast<sdk::SDKDriverBaseC*>(nullptr)}) {
        EXPECT_EQ(sdk::SDKGetErrorText(driver, packed, full), sdk::PIX_ERR_NOMEM);
        EXPECT_NE(std::string(full).find("(-4500)"), std::string::npos) << full;
    }
    full[0] = 'x';
    EXPECT_EQ(sdk::SDKGetErrorText(nullptr, 5, full), 0);
    EXPECT_EQ(full[0], 'x');
}

TEST(Windows, ADuplexFeederOffersBackBothAndFront) {
    Rig rig;
    const char* const want[] = {"Back", "Both", "Front"};
    for (std::uint16_t i = 0; i < 3; ++i) {
        char item[64] = {};
        rig.host.Send(sdk::PIX_DRV_GET_CHOICE_ASCII, sdk::kTagWindow | i << 16,
                      reinterpret_cast<std::intptr_t>(item));
        EXPECT_STREQ(item, want[i]);
    }
    std::int32_t sub = -1;
    rig.host.SetLong(sdk::kTagWindow, 1);
    rig.host.GetLong(sdk::kTagSubWindow, sub);
    EXPECT_EQ(sub, 0);
}

TEST(Feeding, RescanListsTheDevicesAgainAndStoresNothing) {
    Rig rig;
    sdk::SDKDriverBaseC& driver = rig.Driver();
    std::uint16_t count = 0;
    rig.host.Send(sdk::PIX_DRV_GET_CHOICE_COUNT, 1537, reinterpret_cast<std::intptr_t>(&count));
    EXPECT_EQ(count, 2);
    sdk::SDKTagBaseC& rescan = driver.GetTagByName("Rescan");
    rescan.SetLong(0, 1);
    EXPECT_EQ(rescan.GetLong(0), 0);
    // Without duplex-and-manual capabilities ManualTimeout offers only 0 and has no id.
    sdk::SDKTagBaseC& manual = driver.GetTagByName("ManualTimeout");
    EXPECT_EQ(manual.GetTagID(), 0);
    EXPECT_EQ(manual.GetLongCheck(0, false), 0);
    std::int32_t detected = -1;
    EXPECT_EQ(rig.host.GetLong(1448, detected), 0);
    EXPECT_EQ(detected, 0);
    EXPECT_EQ(driver.GetTagByID(1447).GetChoiceString(7, 0), "Bad Value");
    EXPECT_EQ(driver.GetTagByID(1447).GetChoiceString(0, 0), "Off");
}

// A filter thread drains its own input queue: it traces what it throws away as the host's drain
// does, and only the end of the scan stops it.
TEST(PageFlow, DrainingOneQueueTracesWhatItDiscards) {
    Rig rig;
    sdk::SDKQueueC queue;
    queue.PutBuffer(new sdk::SDKMsgWindowDoneC);
    queue.PutBuffer(new sdk::SDKMsgTagLongC(258, 8));
    queue.PutBuffer(new sdk::SDKMsgErrorC(sdk::PIX_ERR_BATCHSEP));
    queue.PutBuffer(new sdk::SDKMsgScanDoneC);
    queue.PutBuffer(new sdk::SDKMsgWindowDoneC);  // after the end: left to the queue's owner
    {
        TraceCapture trace(sdk::kTraceScanApp);
        rig.Driver().ScanAheadClearInternal(queue);
    }
    for (const char* line :
         {"Called ScanAheadClearInternal for a particular queue",
          "ScanAheadClearInternal got SDK_MSG_WINDOW_DONE", "ScanAheadClearInternal got message=2",
          "ScanAheadClearInternal got SDK_MSG_ERROR(-4464)",
          "ScanAheadClearInternal got SDK_MSG_SCAN_DONE"}) {
        EXPECT_NE(g_trace.find(line), std::string::npos) << line;
    }
    ASSERT_FALSE(queue.IsEmpty());
    delete queue.GetBuffer(sdk::kWaitForever, nullptr, 0);
    EXPECT_TRUE(queue.IsEmpty());
}
