// The driver's life through VidOdez with the connection "None": open, start, end, the scanner's
// mutexes and the still-image thread.

#include <windows.h>
#include <shlobj.h>
#include <sti.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ImageDump.h"
#include "Mirva/MirvaDriverC.h"
#include "VlmClassLib/ImageInfo.h"
#include "VlmClassLib/Platform.h"
#include "common/Interaction.h"
#include "common/ScopeGuard.h"
#include "host/IsisHost.h"
#include "model/PageImageBuffer.h"
#include "model/Profile.h"
#include "model/SharedFolder.h"
#include "model/WindowSelector.h"
#include "sdk/Entry.h"
#include "sdk/Isis.h"
#include "sdk/Messages.h"
#include "tags/ModelTags.h"
#include "transport/ScsiIoTypeSTI.h"
#include "testsupport/StiSlots.h"
#include "testsupport/Watcher.h"

namespace {

/// The QX-410 driver with the operations of subjects not written yet answered as a scanner without
/// a page would, so that its own life can be seen.
class LifeDriver : public mirva::MirvaDriverC {
public:
    /// The step of the start that throws -4523, if any; the service data are read twice.
    enum class FailingStep {
        None,
        FrameworkStart,
        PageSizeLimits,
        Variables,
        FirstServiceRead,
        SecondServiceRead
    };
    FailingStep failing = FailingStep::None;

    void CreateImageProcessing() override { FailIn(FailingStep::FrameworkStart); }
    void SendSettingsToPanel(std::uint16_t, std::int32_t) override {}
    void CheckPageSizeLimits() override { FailIn(FailingStep::PageSizeLimits); }
    void SetReSamplingArea(const model::RatArea*, std::int32_t, std::int32_t) override {}
    void InitializeVariable() override { FailIn(FailingStep::Variables); }
    std::int32_t ReadServiceData(model::ServiceDataValues*, std::int32_t*) override {
        FailIn(++m_iServiceReads == 1 ? FailingStep::FirstServiceRead
                                      : FailingStep::SecondServiceRead);
        return 0;
    }
    void FreeShadingData() override {}
    void FreeGammaColorData(std::int32_t) override {}
    void ClearPageBuffers(bool front, bool back) override {
        calls.push_back(std::string("ClearPageBuffers ") + (front ? "1" : "0") +
                        (back ? "1" : "0"));
    }
    void AllReset(std::int32_t set, std::uint32_t clear) override {
        calls.push_back("AllReset " + std::to_string(set) + " " + std::to_string(clear));
        MirvaDriverC::AllReset(set, clear);
    }
    /// The page-buffer and scan-state resets seen, in order.
    std::vector<std::string> calls;
    std::int32_t SwapPanelCounter(std::int32_t) override { return 0; }
    void _ScanReadPanel() override {}
    /// The feed of a document: the driver's own, or one that finds paper or none (-4401).
    enum class Feed { Own, Paper, NoPaper };
    Feed feed = Feed::Own;
    int feeds = 0;
    void LoadPaper(std::int32_t a, std::int32_t b, std::int32_t c) override {
        if (feed == Feed::Own) return MirvaDriverC::LoadPaper(a, b, c);
        ++feeds;
        if (feed == Feed::NoPaper) throw -4401;
    }

private:
    void FailIn(FailingStep step) const {
        if (failing == step) throw -4523;
    }
    int m_iServiceReads = 0;
};

std::int32_t __stdcall InProcessVidOdez(void* block, std::uint32_t message, std::int32_t l1,
                                        std::int32_t l2) {
    return sdk::VidOdezEntry(block, message, l1, l2);
}

void Configure(const char* connection) {
    char folder[MAX_PATH] = {};
    ::SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
    const std::string dir = std::string(folder) + "\\ISIS Drivers";
    ::CreateDirectoryA(dir.c_str(), nullptr);
    const std::string file = dir + "\\setscan.ini";
    const std::string section = sdk::SDKDriverBaseC::GetModuleBaseName();
    ::WritePrivateProfileStringA(section.c_str(), "Model", "Velmo QX-410", file.c_str());
    ::WritePrivateProfileStringA(section.c_str(), "Connection", connection, file.c_str());
}

std::string InstalledVirtualScanner() {
    std::string folder;
    if (!model::GetSharedFolder(model::SharedFolder::Maker, folder)) return {};
    return folder + sdk::SDKDriverBaseC::GetModuleBaseName() + "\\VlmVSMirva.dll";
}

bool InstallVirtualScanner() {
    char staged[MAX_PATH] = {};
    if (!::SearchPathA(nullptr, "VlmVSMirva.dll", nullptr, MAX_PATH, staged, nullptr)) return false;
    std::string folder;
    if (!model::GetSharedFolder(model::SharedFolder::Maker, folder)) return false;
    ::CreateDirectoryA(folder.c_str(), nullptr);
    folder += sdk::SDKDriverBaseC::GetModuleBaseName();
    ::CreateDirectoryA(folder.c_str(), nullptr);
    return ::CopyFileA(staged, InstalledVirtualScanner().c_str(), FALSE) != 0;
}

LifeDriver* DriverOf(const host::IsisHost& host) {
    return static_cast<LifeDriver*>(static_cast<sdk::InstanceBlock*>(host.Block())->driver);
}

bool MutexExists(const std::string& name) {
    HANDLE mutex = ::OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    if (mutex) ::CloseHandle(mutex);
    return mutex != nullptr;
}

class LifeCycle : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InstallVirtualScanner());
        Configure("None");
    }
};

}  // namespace

sdk::SDKDriverBaseC* sdk::CreateDriver() { return new LifeDriver; }

TEST_F(LifeCycle, StartHoldsTheScannerAndEndGivesEverythingBack) {
    host::IsisHost host(InProcessVidOdez);
    ASSERT_EQ(host.Open(7), 0);
    LifeDriver* driver = DriverOf(host);
    EXPECT_TRUE(driver->pM->m_bUsedVirtualScanner);
    EXPECT_EQ(driver->pM->m_lTransferUnit, 2);
    // "BufferSize" (64 MiB unless set) is what each page buffer keeps in memory.
    EXPECT_EQ(driver->pM->m_pPageFrontImageBuffer->GetMemoryLimit(), 64u * 1048576u);
    EXPECT_EQ(driver->pM->m_pPageBackImageBuffer->GetMemoryLimit(), 64u * 1048576u);
    ASSERT_EQ(host.Start(), 0);
    // The largest resolutions, in whole dots per inch, bound the page sizes.
    for (const sdk::SDKRatC& maximum :
         {driver->pM->m_MaxXResolution, driver->pM->m_MaxYResolution}) {
        EXPECT_GT(maximum.ToLong(), 0);
        EXPECT_EQ(maximum, sdk::SDKRatC(maximum.ToLong()));
    }
    EXPECT_EQ(driver->pM->m_MaxTransferBytes, 65504);  // no scanner: 64 KiB less 32
    EXPECT_NE(driver->pM->m_hProductMutex, nullptr);
    EXPECT_NE(driver->pM->m_hDeviceMutex, nullptr);
    EXPECT_NE(driver->m_dwStiThreadId, 0u);
    EXPECT_TRUE(MutexExists("VLM_MUTEX_" + driver->GetSettingsSection() + "_None"));
    EXPECT_TRUE(driver->m_bCustomFilter);
    const model::InquiryInfo* caps = driver->Inquiry();
    EXPECT_EQ(caps->basicXResolution, 600);
    EXPECT_EQ(caps->windowWidth, 5104u);
    EXPECT_EQ(caps->imageMemory, 134217728u);
    // The model's handlers: an internal tag asked for directly, and a value the model adjusts.
    EXPECT_EQ(sdk::PixError(host.Send(802, 2140, 0)), -4502);
    EXPECT_EQ(host.SetLong(1821, 1), 0);
    std::int32_t crop = 0;
    EXPECT_EQ(host.GetLong(1821, crop), 0);
    EXPECT_EQ(crop, 2);
    const std::string section = driver->GetSettingsSection();
    EXPECT_EQ(host.End(), 0);
    EXPECT_FALSE(host.IsOpen());
    EXPECT_FALSE(MutexExists("VLM_MUTEX_" + section));
    EXPECT_FALSE(MutexExists("VLM_MUTEX_" + section + "_None"));
}

TEST_F(LifeCycle, AnEndedDriverKeepsNoMemoryForItsNextPage) {
    // What the driver kept for the next page would stay with the module once a host unloads it:
    // the blocks of its data messages and of the images that its page buffers still hold.
    host::IsisHost host(InProcessVidOdez);
    ASSERT_EQ(host.Open(7), 0);
    ASSERT_EQ(host.Start(), 0);
    LifeDriver* driver = DriverOf(host);
    constexpr std::int32_t kBlock = 1 << 20;  // as large as a read round's message
    delete sdk::SDKMsgDataVarC::Create(kBlock);
    EXPECT_GE(sdk::KeptDataMessageBytes(), std::size_t{kBlock});
    // Given back only when the buffer goes with the driver.
    driver->pM->m_pPageFrontImageBuffer->pPage = new vlm::CImageInfo(1024, 1024, 8, 1, 0);
    EXPECT_EQ(host.End(), 0);
    EXPECT_EQ(sdk::KeptDataMessageBytes(), 0u);
    EXPECT_EQ(vlm::KeptPageBytes(), 0u);
}

TEST_F(LifeCycle, OpenEmptiesThePageBuffersAndResetsTheScanState) {
    host::IsisHost host(InProcessVidOdez);
    ASSERT_EQ(host.Open(7), 0);
    const std::vector<std::string> expected = {"ClearPageBuffers 11", "AllReset 0 65535"};
    EXPECT_EQ(DriverOf(host)->calls, expected);
    EXPECT_EQ(host.End(), 0);
}

TEST_F(LifeCycle, StartForgetsTheTextDirectionAndReSamplingOfAnEarlierBatch) {
    host::IsisHost host(InProcessVidOdez);
    ASSERT_EQ(host.Open(7), 0);
    model::DriverMembersC& members = *DriverOf(host)->pM;
    // What a batch with text-direction recognition leaves behind.
    members.m_TextDirection.bDone = members.m_TextDirection.bRecognised = true;
    members.m_TextDirection.lDegrees = 90;
    members.m_lImageReceived = 1;
    ASSERT_EQ(host.Start(), 0);
    EXPECT_FALSE(members.m_TextDirection.bDone);
    EXPECT_FALSE(members.m_TextDirection.bRecognised);
    EXPECT_EQ(members.m_TextDirection.lDegrees, 0);
    EXPECT_EQ(members.m_lImageReceived, 0);
    EXPECT_EQ(host.End(), 0);
}

// A second start of a driver that holds the scanner is busy and leaves the first one's mutexes,
// threads and device lock as they were, so that the end still gives everything back.
TEST_F(LifeCycle, ASecondStartOfAStartedDriverIsBusyAndChangesNothing) {
    host::IsisHost host(InProcessVidOdez);
    ASSERT_EQ(host.Open(7), 0);
    ASSERT_EQ(host.Start(), 0);
    LifeDriver* driver = DriverOf(host);
    const HANDLE product = driver->pM->m_hProductMutex, device = driver->pM->m_hDeviceMutex;
    const DWORD stiThread = driver->m_dwStiThreadId;
    const std::int32_t locks = driver->LockCount();
    EXPECT_EQ(sdk::PixError(host.Start()), -4539);
    EXPECT_EQ(driver->pM->m_hProductMutex, product);
    EXPECT_EQ(driver->pM->m_hDeviceMutex, device);
    EXPECT_EQ(driver->m_dwStiThreadId, stiThread);
    EXPECT_EQ(driver->LockCount(), locks);
    const std::string section = driver->GetSettingsSection();
    EXPECT_EQ(host.End(), 0);
    EXPECT_FALSE(MutexExists("VLM_MUTEX_" + section));
    EXPECT_FALSE(MutexExists("VLM_MUTEX_" + section + "_None"));
}

TEST_F(LifeCycle, AnotherHolderOfTheScannerMakesTheStartBusy) {
    // The section is the module and the scanner chosen at the start; the device's mutex adds
    // the device ("None" without a scanner).
    const std::string product =
        "VLM_MUTEX_" + sdk::SDKDriverBaseC::GetModuleBaseName() + "-Velmo QX-410";
    for (const std::string& held : {product, product + "_None"}) {
        SCOPED_TRACE(held);
        host::IsisHost host(InProcessVidOdez);
        ASSERT_EQ(host.Open(7), 0);
        HANDLE other = ::CreateMutexA(nullptr, FALSE, held.c_str());  // as another process would
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(sdk::PixError(host.Start()), -4539);
        EXPECT_EQ(DriverOf(host)->pM->m_hProductMutex, nullptr);
        EXPECT_EQ(DriverOf(host)->pM->m_hDeviceMutex, nullptr);
        // Nothing of this start stays behind to block the other holder's next start.
        if (held != product) {
            EXPECT_FALSE(MutexExists(product));
        }
        ::CloseHandle(other);
        EXPECT_EQ(host.End(), 0);
        EXPECT_FALSE(MutexExists(held));
    }
}

TEST_F(LifeCycle, TheHostReadsAndSetsTheScanTypeAndWindowCountsTheScanWillUse) {
    host::IsisHost host(InProcessVidOdez);
    ASSERT_EQ(host.Open(7), 0);
    ASSERT_EQ(host.Start(), 0);
    tags::DriverTags& t = DriverOf(host)->ModelTags();
    t.m_ScanType.SetLong(0, 0);
    const sdk::SDKChoicePtrC feeds = t.m_ManualFeedEx.GetChoice();
    std::int32_t manual = 0;
    for (std::int32_t i = 0; i < feeds->GetCount() && manual == 0; ++i) manual = feeds->GetLong(i);
    ASSERT_NE(manual, 0) << "no manual feeding to choose";
    t.m_ManualFeedEx.SetLongAll(manual);
    std::int32_t value = -1;
    // Automatic with manual feeding is the feeder; the host's choice of the feeder changes nothing.
    EXPECT_EQ(host.GetLong(1300, value), 0);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(host.SetLong(1300, 3), 0);
    EXPECT_EQ(t.m_ScanType.GetLong(0), 0);
    EXPECT_EQ(t.m_ManualFeedEx.GetLong(0), manual);
    // Choosing the flatbed switches manual feeding off first; then the tag's value is the one.
    EXPECT_EQ(host.SetLong(1300, 2), 0);
    EXPECT_EQ(t.m_ManualFeedEx.GetLong(0), 0);
    EXPECT_EQ(host.GetLong(1300, value), 0);
    EXPECT_EQ(value, t.m_ScanType.GetLong(0));
    EXPECT_NE(value, 3);
    // Whatever count the tags hold, the scan uses the one window a side this model has.
    t.m_WindowCountFront.sdk::SDKTagLongC::SetLong(0, 2);
    t.m_WindowCountBack.sdk::SDKTagLongC::SetLong(0, 2);
    ASSERT_EQ(t.m_WindowCountFront.GetLong(0), 2);
    for (std::uint16_t tag : {1707, 1708}) {
        value = -1;
        EXPECT_EQ(host.GetLong(tag, value), 0) << tag;
        EXPECT_EQ(value, 1) << tag;
    }
    EXPECT_EQ(host.SetLong(1708, 1), 0);
    EXPECT_EQ(host.End(), 0);
}

// Once a TWAIN host has set the page size, the image size is the framework's until the host asks
// for another value; the X resolution and a gamma file leave it so.
TEST_F(LifeCycle, ATwainHostsPageSizeLeavesTheImageSizeToTheFramework) {
    host::IsisHost host(InProcessVidOdez);
    ASSERT_EQ(host.Open(7), 0);
    ASSERT_EQ(host.Start(), 0);
    LifeDriver* driver = DriverOf(host);
    driver->pM->m_bTwainHost = true;
    driver->ModelTags().m_TagAutoSize.SetLong(0, 0);
    driver->pM->m_AppInfo.record.ImageSizeMode = 1;  // the model's own answer is then 1
    std::string page;
    ASSERT_EQ(host.GetText(1294, page), 0);
    const struct {
        const char* what;
        std::uint32_t message;
        std::int32_t tag;
        bool keeps;
    } cases[] = {
        {"X resolution", 785, 282, true},
        {"gamma file of no curve", 1545, 0, true},
        {"Y resolution", 785, 283, false},
        {"another long value", 784, 258, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(host.SetText(1294, page.c_str()), 0);
        std::int32_t width = 0;
        ASSERT_EQ(host.GetLong(256, width), 0);
        ASSERT_NE(width, 1);
        std::int32_t answer[2] = {};
        host.Send(c.message, c.tag,
                  static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(answer)));
        ASSERT_EQ(host.GetLong(256, width), 0);
        EXPECT_EQ(width != 1, c.keeps);
    }
    EXPECT_EQ(host.End(), 0);
}

TEST_F(LifeCycle, AStartThatFailsOnceItHoldsTheScannerGivesEverythingBack) {
    using Step = LifeDriver::FailingStep;
    struct Case {
        const char* what;
        Step failing;
        bool withoutLibrary;
        std::int32_t code;
    };
    const Case cases[] = {
        {"the framework's start", Step::FrameworkStart, false, -4523},
        {"no virtual scanner", Step::None, true, -4702},
        {"page-size limits", Step::PageSizeLimits, false, -4523},
        {"after the still-image thread", Step::Variables, false, -4523},
        {"first service read", Step::FirstServiceRead, false, -4523},
        {"after the keep-alive timer", Step::SecondServiceRead, false, -4523},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::IsisHost host(InProcessVidOdez);
        ASSERT_EQ(host.Open(7), 0);
        LifeDriver* driver = DriverOf(host);
        const std::string section = sdk::SDKDriverBaseC::GetModuleBaseName() + "-Velmo QX-410";
        if (c.withoutLibrary) {
            ASSERT_TRUE(::DeleteFileA(InstalledVirtualScanner().c_str()));
            testsupport::ExpectBox(L"VlmVSMirva.dll, was not found");
        }
        driver->failing = c.failing;
        EXPECT_EQ(sdk::PixError(host.Start()), c.code);
        EXPECT_EQ(driver->pM->m_hProductMutex, nullptr);
        EXPECT_EQ(driver->pM->m_hDeviceMutex, nullptr);
        EXPECT_FALSE(MutexExists("VLM_MUTEX_" + section));
        EXPECT_FALSE(MutexExists("VLM_MUTEX_" + section + "_None"));
        EXPECT_EQ(driver->m_hStiThread, nullptr);
        EXPECT_EQ(driver->m_dwStiThreadId, 0u);
        EXPECT_EQ(driver->pM->m_uKeepAliveTimer, 0u);
        EXPECT_EQ(driver->LockCount(), 0);
        EXPECT_EQ(driver->ExchangePanelNotify(1), 1) << "the panel's notices are on again";
        // Put right, the same driver starts and holds the scanner.
        if (c.withoutLibrary) {
            ASSERT_TRUE(InstallVirtualScanner());
        }
        driver->failing = Step::None;
        ASSERT_EQ(host.Start(), 0);
        EXPECT_TRUE(MutexExists("VLM_MUTEX_" + section + "_None"));
        EXPECT_NE(driver->m_dwStiThreadId, 0u);
        EXPECT_EQ(host.End(), 0);
        EXPECT_FALSE(MutexExists("VLM_MUTEX_" + section));
    }
    // A host that ends the driver after the failed start, as the framework expects, ends it
    // cleanly.
    host::IsisHost host(InProcessVidOdez);
    ASSERT_EQ(host.Open(7), 0);
    DriverOf(host)->failing = Step::SecondServiceRead;
    EXPECT_EQ(sdk::PixError(host.Start()), -4523);
    EXPECT_EQ(host.End(), 0);
    EXPECT_FALSE(host.IsOpen());
}

// The host's text of a hardware error names the number the device reported for it.
TEST_F(LifeCycle, TheTextOfAHardwareErrorCarriesTheDevicesNumber) {
    host::IsisHost host(InProcessVidOdez);
    ASSERT_EQ(host.Open(7), 0);
    ASSERT_EQ(host.Start(), 0);
    LifeDriver* driver = DriverOf(host);
    const auto packed = [](std::int32_t code) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(code) << 16 | 7);
    };
    const struct {
        std::int32_t diagnostic, result;
        const char* text;
    } cases[] = {
        {0x1A2, packed(-4431), "Scanner hardware problem: 1A2 (-4431)"},
        {0x21, -4431, "Scanner hardware problem: 021 (-4431)"},
        {0, packed(-4431), "Scanner hardware problem. (-4431)"},
        {0x1A2, packed(-4426), "Paper jammed in scanner; clear paper and continue. (-4426)"},
    };
    for (const auto& c : cases) {
        driver->pM->m_lLastDiagnostic = c.diagnostic;
        EXPECT_EQ(host.ErrorText(c.result), c.text);
    }
    EXPECT_EQ(host.End(), 0);
}

// A page whose dump never got its last block (a cancelled page) leaves its file to itself: the
// next driver's first page starts a file of its own.
TEST_F(LifeCycle, AnOpenStartsTheNextRawDumpInAFileOfItsOwn) {
    char base[MAX_PATH] = {};
    ASSERT_NE(::GetTempPathA(MAX_PATH, base), 0u);
    const std::string folder = std::string(base) + "dumps";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(::SetEnvironmentVariableA("TMP", folder.c_str()));
    const std::string section = sdk::SDKDriverBaseC::GetModuleBaseName();
    ASSERT_TRUE(model::PixProfileC::WritePixProfileString(section.c_str(), "WriteImage", "1"));
    const auto restore = qx::ScopeExit([&] {
        model::PixProfileC::WritePixProfileString(section.c_str(), "WriteImage", "0");
        ::SetEnvironmentVariableA("TMP", base);
    });
    {
        host::IsisHost host(InProcessVidOdez);
        ASSERT_EQ(host.Open(7), 0);
        model::page::DumpBinaryImage(true, "first", 5, false, false);
        EXPECT_EQ(host.End(), 0);
    }
    host::IsisHost host(InProcessVidOdez);
    ASSERT_EQ(host.Open(7), 0);
    model::page::DumpBinaryImage(true, "second", 6, true, false);
    EXPECT_EQ(host.End(), 0);

    std::vector<std::string> contents;
    WIN32_FIND_DATAA found{};
    HANDLE search = ::FindFirstFileA((folder + "\\Img*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
        const std::string path = folder + "\\" + found.cFileName;
        HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        char bytes[64] = {};
        DWORD read = 0;
        ::ReadFile(file, bytes, sizeof bytes, &read, nullptr);
        ::CloseHandle(file);
        contents.emplace_back(bytes, read);
        ::DeleteFileA(path.c_str());
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first", "second"}));
}

TEST_F(LifeCycle, ACancelledGammaFileAnswersTheCancelAndKeepsTheCurve) {
    constexpr std::uint16_t kGammaGrayFront = 1387;
    host::IsisHost host(InProcessVidOdez);
    ASSERT_EQ(host.Open(7), 0);
    ASSERT_EQ(host.Start(), 0);
    sdk::SDKTagBaseC* curve = DriverOf(host)->FindTagByID(kGammaGrayFront);
    ASSERT_NE(curve, nullptr);
    const std::int32_t length = curve->GetLength();
    const std::int32_t middle = curve->GetLong(length / 2);
    qx::SetOpenFileFn([](HWND, const wchar_t*, std::wstring&) { return false; });
    const auto answered = qx::ScopeExit([] { qx::SetOpenFileFn({}); });
    EXPECT_EQ(host::IsisHost::Code(host.Send(1545, kGammaGrayFront, 0)), -4526);
    EXPECT_EQ(curve->GetLength(), length);
    EXPECT_EQ(curve->GetLong(length / 2), middle);
    EXPECT_EQ(host.End(), 0);
}

// With "GrayACD" on, choosing the page-type detection sets the first window of each side to
// colour; the model has no second window, so nothing else changes.
TEST_F(LifeCycle, TheGrayAcdQuestionSetsTheFirstWindowsAndTheDetectionIsStored) {
    constexpr std::uint16_t kDetectPageType = 5792;
    ASSERT_TRUE(model::PixProfileC::WritePixProfileString("Options", "GrayACD", "1"));
    std::vector<std::wstring> asked;
    qx::SetMessageBoxFn([&](HWND, const wchar_t* text, const wchar_t*, UINT) {
        asked.emplace_back(text);
        return IDYES;
    });
    const auto restore = qx::ScopeExit([] {
        qx::SetMessageBoxFn({});
        model::PixProfileC::WritePixProfileString("Options", "GrayACD", "0");
    });
    host::IsisHost host(InProcessVidOdez);
    ASSERT_EQ(host.Open(7), 0);
    ASSERT_EQ(host.Start(), 0);
    LifeDriver* driver = DriverOf(host);
    sdk::SDKTagBaseC* samples = driver->FindTagByName("SamplesPerPixel");
    sdk::SDKTagBaseC* bits = driver->FindTagByName("BitsPerSample");
    const auto windowValues = [&](std::int32_t window) {
        model::WindowSelector selector(*driver, window);
        return std::make_pair(samples->GetLong(0), bits->GetLong(0));
    };
    for (std::int32_t window : {1, -1}) {
        model::WindowSelector selector(*driver, window);
        samples->SetLong(0, 1);
        bits->SetLong(0, 1);
    }
    const std::int32_t selected = driver->WindowTag()->GetLong(0);

    EXPECT_EQ(host.SetLong(kDetectPageType, 1), 0);
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"Will you scan ACD with gray and color?"}));
    std::int32_t detect = 0;
    EXPECT_EQ(host.GetLong(kDetectPageType, detect), 0);
    EXPECT_EQ(detect, 1);
    EXPECT_EQ(windowValues(1), std::make_pair(3, 8));
    EXPECT_EQ(windowValues(-1), std::make_pair(3, 8));
    EXPECT_EQ(driver->WindowTag()->GetLong(0), selected);
    EXPECT_EQ(host.End(), 0);
}

std::int32_t AddressOf(void* data) {
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(data));
}

// A host program whose stack query loads paper is answered by a feed of its own: 2 when a
// document came in, 1 when none did; the framework's page check is not asked.
TEST_F(LifeCycle, AStackQueryOfAHostThatLoadsPaperIsAnsweredByAFeed) {
    host::IsisHost host(InProcessVidOdez);
    ASSERT_EQ(host.Open(7), 0);
    ASSERT_EQ(host.Start(), 0);
    LifeDriver* driver = DriverOf(host);
    driver->pM->m_AppInfo.record.LoadPaperOnStack = 1;
    const struct {
        LifeDriver::Feed feed;
        std::int32_t stack;
    } cases[] = {{LifeDriver::Feed::Paper, sdk::PIX_DRV_STACKPAGE},
                 {LifeDriver::Feed::NoPaper, sdk::PIX_DRV_STACKNOPAGE}};
    for (const auto& c : cases) {
        driver->feed = c.feed;
        driver->feeds = 0;
        std::int32_t stack = -1;
        EXPECT_EQ(host.Send(sdk::PIX_DRV_STACK, 0, AddressOf(&stack)), 0);
        EXPECT_EQ(stack, c.stack);
        EXPECT_EQ(driver->feeds, 1);
    }
    driver->feed = LifeDriver::Feed::Own;
    EXPECT_EQ(host.End(), 0);
}

// What the model answers for tags whose values the host is not to see: the one window a side of
// this model, and the page-type detection of a host program that must not be offered it.
TEST_F(LifeCycle, TheHostIsToldOneWindowASideAndNoPageTypeDetectionWhereHidden) {
    host::IsisHost host(InProcessVidOdez);
    ASSERT_EQ(host.Open(7), 0);
    ASSERT_EQ(host.Start(), 0);
    LifeDriver* driver = DriverOf(host);
    ASSERT_TRUE(driver->pM->m_bFixedWindowCount);
    driver->pM->m_AppInfo.record.PageTypeFlags = 0x8000;
    tags::DriverTags& t = driver->ModelTags();
    const std::int32_t detection = t.m_DetectPageType.GetLong(0);
    const struct {
        std::uint32_t message;
        std::uint16_t tag;
        std::int32_t value;
    } cases[] = {
        {sdk::PIX_DRV_GET_LONG_DEFAULT, 1708, 1}, {sdk::PIX_DRV_GET_LONG_DEFAULT, 1707, 1},
        {sdk::PIX_DRV_GET_CHOICE_COUNT, 1708, 1}, {sdk::PIX_DRV_GET_CHOICE_COUNT, 1707, 1},
        {sdk::PIX_DRV_GET_CHOICE_LONG, 1708, 1},  {sdk::PIX_DRV_GET_CHOICE_LONG, 1707, 1},
        {sdk::PIX_DRV_GET_LONG, 5792, 0},         {sdk::PIX_DRV_GET_CHOICE_COUNT, 5792, 1},
        {sdk::PIX_DRV_GET_CHOICE_LONG, 5792, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.message << " " << c.tag);
        std::int32_t value = -1;
        EXPECT_EQ(host.Send(c.message, c.tag, AddressOf(&value)), 0);
        // A choice count is a 16-bit word.
        if (c.message == sdk::PIX_DRV_GET_CHOICE_COUNT) value &= 0xFFFF;
        EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(t.m_DetectPageType.GetLong(0), detection);
    EXPECT_EQ(host.End(), 0);
}

// Values that the model changes before the framework stores them: a crop detection of 1 is 2, an
// image width or length loses the margin on both sides, and a front gamma curve's point is also
// the back curve's.
TEST_F(LifeCycle, TheModelAdjustsValuesTheHostSetsBeforeTheyAreStored) {
    host::IsisHost host(InProcessVidOdez);
    ASSERT_EQ(host.Open(7), 0);
    ASSERT_EQ(host.Start(), 0);
    LifeDriver* driver = DriverOf(host);
    tags::DriverTags& t = driver->ModelTags();
    t.m_XResolution.SetRational(0, sdk::SDKRatC(300));
    t.m_YResolution.SetRational(0, sdk::SDKRatC(300));
    t.m_Margin.SetLong(0, 1);
    t.m_Marginmm.SetLong(0, 5);
    ASSERT_EQ(t.m_Marginmm.GetLong(0), 5);

    EXPECT_EQ(host.SetLong(1821, 1), 0);
    EXPECT_EQ(t.m_CropDetect.GetLong(0), 2);
    // 5 mm at 300 dpi is 59.06 pixels, 59 a side.
    EXPECT_EQ(host.SetLong(256, 2000), 0);
    EXPECT_EQ(t.m_ImageWidth.GetLong(0), 2000 - 2 * 59);
    EXPECT_EQ(host.SetLong(257, 3000), 0);
    EXPECT_EQ(t.m_ImageLength.GetLong(0), 3000 - 2 * 59);

    const std::int32_t point = 100;
    const std::int32_t level = t.m_GammaGreenBack.GetLong(point) == 77 ? 78 : 77;
    EXPECT_EQ(host.SetLong(1385, level, point), 0);
    EXPECT_EQ(t.m_GammaGreenFront.GetLong(point), level);
    EXPECT_EQ(t.m_GammaGreenBack.GetLong(point), level);
    EXPECT_EQ(host.End(), 0);
}

// A host's send of the gamma tables makes the curves of the tags drawn ones again, every curve
// for tag 0.
TEST_F(LifeCycle, SendingTheGammaTablesMakesTheNamedCurvesDrawnOnes) {
    host::IsisHost host(InProcessVidOdez);
    ASSERT_EQ(host.Open(7), 0);
    ASSERT_EQ(host.Start(), 0);
    LifeDriver* driver = DriverOf(host);
    const char* const modes[] = {"GammaModeGrayFront",  "GammaModeGrayBack",  "GammaModeRedFront",
                                 "GammaModeGreenFront", "GammaModeBlueFront", "GammaModeRedBack",
                                 "GammaModeGreenBack",  "GammaModeBlueBack"};
    const auto setAll = [&] {
        for (const char* mode : modes) driver->FindTagByName(mode)->SetLong(0, 1);
    };
    const auto drawn = [&] {
        std::vector<std::string> names;
        for (const char* mode : modes)
            if (driver->FindTagByName(mode)->GetLong(0) == 0) names.emplace_back(mode);
        return names;
    };
    driver->FindTagByName("Gamma")->SetLong(0, 1);  // the modes read -1 while gamma is off
    setAll();
    ASSERT_TRUE(drawn().empty());
    EXPECT_EQ(host.Send(sdk::PIX_DRV_SEND_GAMMA, 1385, 0), 0);
    EXPECT_EQ(drawn(), std::vector<std::string>{"GammaModeGreenFront"});
    EXPECT_EQ(host.Send(sdk::PIX_DRV_SEND_GAMMA, 0, 0), 0);
    EXPECT_EQ(drawn().size(), 8u);
    EXPECT_EQ(host.End(), 0);
}

// A host program's record decides what its settings-file messages do: a save to be skipped writes
// nothing; a restore keeps the tags, resets them, or takes the program's section of the shared
// defaults file, and where that file has none the file the host named.
TEST_F(LifeCycle, AHostProgramsRecordDecidesWhatItsSettingsFileMessagesDo) {
    char temp[MAX_PATH] = {};
    ASSERT_NE(::GetTempPathA(MAX_PATH, temp), 0u);
    const std::string hostFile = std::string(temp) + "host settings.ini";
    std::string shared;
    ASSERT_TRUE(model::GetSharedFolder(model::SharedFolder::SharedFiles, shared));
    ::CreateDirectoryA(shared.substr(0, shared.size() - 1).c_str(), nullptr);
    const std::string defaults = shared + "default.ini";
    const std::string programSection = sdk::SDKDriverBaseC::GetModuleBaseName() + "-Capture.exe";
    ASSERT_TRUE(::WritePrivateProfileStringA(programSection.c_str(), "NopageTimeout", "400",
                                             defaults.c_str()));
    const auto removeFiles = qx::ScopeExit([&] {
        ::DeleteFileA(hostFile.c_str());
        ::DeleteFileA(defaults.c_str());
    });
    host::IsisHost host(InProcessVidOdez);
    ASSERT_EQ(host.Open(7), 0);
    ASSERT_EQ(host.Start(), 0);
    LifeDriver* driver = DriverOf(host);
    auto& record = driver->pM->m_AppInfo.record;
    std::strcpy(record.szPath, "C:\\Programs\\Capture.exe");
    sdk::SDKTagBaseC& timeout = driver->ModelTags().m_NopageTimeout;
    char section[] = "Host";
    const auto send = [&](std::uint32_t message) {
        return host.Send(message, AddressOf(section),
                         AddressOf(const_cast<char*>(hostFile.c_str())));
    };

    for (std::uint32_t message : {sdk::PIX_DRV_SAVE_FILE, sdk::PIX_DRV_SAVE_FILE_EX}) {
        record.SaveFileMode = 1;
        ::DeleteFileA(hostFile.c_str());
        EXPECT_EQ(send(message), 0);
        EXPECT_EQ(::GetFileAttributesA(hostFile.c_str()), INVALID_FILE_ATTRIBUTES) << message;
    }
    record.SaveFileMode = 0;
    EXPECT_EQ(send(sdk::PIX_DRV_SAVE_FILE), 0);
    ASSERT_NE(::GetFileAttributesA(hostFile.c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(::WritePrivateProfileStringA(section, "NopageTimeout", "700", hostFile.c_str()));

    const struct {
        const char* what;
        std::int32_t mode;
        bool programInDefaults;
        std::int32_t timeout;
        bool framework;  // the framework restores the host's file (the extended message's first
                         // parameter would be a callback then)
    } cases[] = {
        {"kept", 1, true, 1000, false},
        {"reset", 2, true, 250, false},
        {"the program's defaults", 3, true, 400, false},
        {"no defaults for the program", 3, false, 700, true},
        {"the host's file", 0, true, 700, true},
    };
    for (const auto& c : cases) {
        for (std::uint32_t message : {sdk::PIX_DRV_RESTORE_FILE, sdk::PIX_DRV_RESTORE_FILE_EX}) {
            if (c.framework && message == sdk::PIX_DRV_RESTORE_FILE_EX) continue;
            SCOPED_TRACE(testing::Message() << c.what << " " << message);
            std::strcpy(record.szPath,
                        c.programInDefaults ? "C:\\Programs\\Capture.exe" : "Other.exe");
            record.RestoreFileMode = c.mode;
            timeout.SetLong(0, 1000);
            EXPECT_EQ(send(message), 0);
            EXPECT_EQ(timeout.GetLong(0), c.timeout);
        }
    }
    EXPECT_EQ(host.End(), 0);
}

namespace {

/// A private escape as it reaches the still-image device: the in buffer's address is kept as
/// given, since some escapes pass a value in its place.
struct SeenEscape {
    DWORD code;
    std::uintptr_t in;
    DWORD inSize;
    bool out;
    DWORD outSize;
};
/// In an expected escape: an in buffer at some address.
constexpr std::uintptr_t kAnAddress = ~std::uintptr_t{0};

std::mutex g_escapeLock;
std::vector<SeenEscape> g_escapes;

using CreateDeviceFn = HRESULT(STDMETHODCALLTYPE*)(IStillImageW*, LPWSTR, DWORD, PSTIDEVICE*,
                                                   LPUNKNOWN);
using EscapeFn = HRESULT(STDMETHODCALLTYPE*)(IStiDevice*, STI_RAW_CONTROL_CODE, LPVOID, DWORD,
                                             LPVOID, DWORD, LPDWORD);
CreateDeviceFn g_createDevice;
EscapeFn g_escape;

HRESULT STDMETHODCALLTYPE SeeEscape(IStiDevice* self, STI_RAW_CONTROL_CODE code, LPVOID in,
                                    DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned) {
    if (code != 1 && code != 2) {  // commands and the block-length query are not looked at
        const std::lock_guard<std::mutex> hold(g_escapeLock);
        g_escapes.push_back(
            {code, reinterpret_cast<std::uintptr_t>(in), inSize, out != nullptr, outSize});
    }
    return g_escape(self, code, in, inSize, out, outSize, returned);
}

HRESULT STDMETHODCALLTYPE SeeDevice(IStillImageW* self, LPWSTR name, DWORD mode, PSTIDEVICE* device,
                                    LPUNKNOWN outer) {
    const HRESULT result = g_createDevice(self, name, mode, device, outer);
    // Every device of the library shares one table: taking it over once covers them all.
    if (SUCCEEDED(result) && *device && !g_escape)
        testsupport::TakeOverSlot(*device, testsupport::sti_slot::kEscape, &SeeEscape, g_escape);
    return result;
}

/// Watches the escapes of every device that the still-image library makes from now on; the
/// library stays loaded for the rest of the program.
bool WatchStillImageEscapes() {
    if (g_createDevice) return true;
    HMODULE sti = ::LoadLibraryA("STI.DLL");
    if (!sti) return false;
    using CreateInstanceFn = HRESULT(__stdcall*)(HINSTANCE, DWORD, IStillImageW**, LPUNKNOWN);
    const auto create = reinterpret_cast<CreateInstanceFn>(
        reinterpret_cast<void*>(::GetProcAddress(sti, "StiCreateInstanceW")));
    IStillImageW* service = nullptr;
    if (!create || create(::GetModuleHandleA(nullptr), 2, &service, nullptr) != S_OK) return false;
    testsupport::TakeOverSlot(service, testsupport::sti_slot::kCreateDevice, &SeeDevice,
                              g_createDevice);
    service->Release();
    return true;
}

bool g_packed = false;
bool Packed() { return g_packed; }

}  // namespace

// The time-out, the open notice and the transfer-size query of a start, in the arguments the
// minidriver expects: on 32-bit Windows the notice's value 1 stands in the in buffer's place and
// the size comes back in the in buffer; a 32-bit process on 64-bit Windows sends no notice and
// takes the size from an out buffer.
TEST_F(LifeCycle, TheStartsStillImageEscapesCarryTheArgumentsOfEachWindows) {
    ASSERT_TRUE(WatchStillImageEscapes());
    Configure("STI - 0001");
    const auto restore = qx::ScopeExit([] { transport::SetWow64Query(nullptr); });
    transport::SetWow64Query(&Packed);
    const struct {
        bool packed;
        std::vector<SeenEscape> escapes;
    } cases[] = {
        {false,
         {{0x8000, kAnAddress, 4, false, 0},
          {3, 1, 0, false, 0},
          {0x8001, kAnAddress, 0, false, 0}}},
        {true, {{0x8000, kAnAddress, 4, false, 0}, {0x8001, 0, 0, true, 4}}},
    };
    std::vector<std::int32_t> transfers;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.packed ? "64-bit Windows" : "32-bit Windows");
        g_packed = c.packed;
        {
            const std::lock_guard<std::mutex> hold(g_escapeLock);
            g_escapes.clear();
        }
        host::IsisHost host(InProcessVidOdez);
        ASSERT_EQ(host.Open(7), 0);
        ASSERT_EQ(host.Start(), 0);
        transfers.push_back(DriverOf(host)->pM->m_MaxTransferBytes);
        EXPECT_EQ(host.End(), 0);
        std::vector<SeenEscape> seen;
        {
            const std::lock_guard<std::mutex> hold(g_escapeLock);
            seen = g_escapes;
        }
        std::string codes;
        for (const SeenEscape& e : seen) codes += std::to_string(e.code) + " ";
        ASSERT_EQ(seen.size(), c.escapes.size()) << codes;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const SeenEscape& s = seen[i];
            const SeenEscape& e = c.escapes[i];
            EXPECT_EQ(s.code, e.code) << i;
            EXPECT_TRUE(e.in == kAnAddress ? s.in > 1 : s.in == e.in) << i << " in " << s.in;
            EXPECT_EQ(s.inSize, e.inSize) << i;
            EXPECT_EQ(s.out, e.out) << i;
            EXPECT_EQ(s.outSize, e.outSize) << i;
        }
    }
    // Both forms bring the device's size back (a lost answer would give the 64 KiB fallback).
    ASSERT_EQ(transfers.size(), 2u);
    EXPECT_EQ(transfers[0], transfers[1]);
    EXPECT_GT(transfers[0], 65536);
}
