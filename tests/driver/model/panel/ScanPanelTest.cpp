// The scan panel with the stand-in panel library: the items that travel both ways, the captions,
// the status line, the wait for Start or Stop; and the same driver without the library.

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "../../../../driver/model/src/panel/ModelPanel.h"
#include "Mirva/MirvaDriverC.h"
#include "host/IsisHost.h"
#include "model/SharedFolder.h"
#include "sdk/Entry.h"
#include "testsupport/PanelLibrary.h"
#include "testsupport/Picture.h"
#include "vlmpanel/PanelScript.h"

namespace {

constexpr std::uint32_t kStart = 0x10000;
constexpr std::uint32_t kStop = 0x20000;

class Driver : public mirva::MirvaDriverC {
public:
    // Subjects not written yet, answered as a scanner without a page would.
    void CreateImageProcessing() override {}
    void CheckPageSizeLimits() override {}
    void SetReSamplingArea(const model::RatArea*, std::int32_t, std::int32_t) override {}
    void InitializeVariable() override {}
    std::int32_t ReadServiceData(model::ServiceDataValues*, std::int32_t*) override { return 0; }
    void FreeShadingData() override {}
    void FreeGammaColorData(std::int32_t) override {}
    void ClearPageBuffers(bool, bool) override {}
    std::int32_t SwapPanelCounter(std::int32_t) override { return 0; }
    void _ScanReadPanel() override {}
    /// Job button 1 holds a start job, the others ordinary jobs.
    std::int32_t GetButtonFunction(std::int32_t button) override { return button == 1 ? 5 : 0; }
    std::uint32_t WaitForStart() override { return 0; }
    std::int32_t ScanReadPanelStep() override { return ++panelReads, 0; }
    std::int32_t DataErase(std::int32_t compare, bool front, bool back) override {
        if (front) ++frontErases;
        return MirvaDriverC::DataErase(compare, front, back);
    }
    vlm::CImageInfo* PageFilterProcess(vlm::CImageInfo* image, vlm::filter::FLTPARAM* page,
                                       std::uint32_t shading,
                                       vlm::filter::CFilterParams* list) override {
        ++pageFilters;
        return MirvaDriverC::PageFilterProcess(image, page, shading, list);
    }
    /// The calling thread becomes a batch's scan thread, reading and writing the scan-time copy.
    void BeginScanCopy() {
        CopyTagsForScan();
        m_bScanActive = true;
        ExchangeScanThreadId(CurrentThreadId());
    }
    void EndScanCopy() {
        ExchangeScanThreadId(0);
        m_bScanActive = false;
        FreeTagsForScan();
    }
    /// A multi-scan that fails after it made the list its own, as a failing re-scan does.
    bool MultiScanMain(vlm::filter::CFilterParams*& list, bool keep) override {
        if (!failMultiScan) return MirvaDriverC::MultiScanMain(list, keep);
        delete list;
        list = new CountedSets;
        throw -4408;
    }
    bool failMultiScan = false;
    /// A list that counts how many of its kind are alive.
    struct CountedSets : vlm::filter::CFilterParams {
        CountedSets() { ++alive; }
        ~CountedSets() override { --alive; }
        static inline int alive = 0;
    };
    int panelReads = 0;
    std::atomic<int> frontErases{0}, pageFilters{0};
};

}  // namespace

sdk::SDKDriverBaseC* sdk::CreateDriver() { return new Driver; }

namespace {

/// An entry of the stand-in that the driver loaded; the test does not link the library, so that
/// only the driver decides whether it is there.
template <typename Fn>
Fn Script(const char* name) {
    HMODULE library = ::GetModuleHandleA("vlmpanel.dll");
    auto entry =
        library ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(library, name)))
                : nullptr;
    if (!entry) ADD_FAILURE() << "the panel library has no " << name;
    return entry;
}
#define QX_SCRIPT(NAME) Script<decltype(&::NAME)>(#NAME)

std::int32_t __stdcall InProcessVidOdez(void* block, std::uint32_t message, std::int32_t l1,
                                        std::int32_t l2) {
    return sdk::VidOdezEntry(block, message, l1, l2);
}

void Configure() {
    char folder[MAX_PATH] = {};
    ::SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
    const std::string dir = std::string(folder) + "\\ISIS Drivers";
    ::CreateDirectoryA(dir.c_str(), nullptr);
    const std::string file = dir + "\\setscan.ini";
    const std::string section = sdk::SDKDriverBaseC::GetModuleBaseName();
    ::WritePrivateProfileStringA(section.c_str(), "Model", "Velmo QX-410", file.c_str());
    ::WritePrivateProfileStringA(section.c_str(), "Connection", "None", file.c_str());
    char staged[MAX_PATH] = {};
    ASSERT_TRUE(::SearchPathA(nullptr, "VlmVSMirva.dll", nullptr, MAX_PATH, staged, nullptr));
    std::string maker;
    ASSERT_TRUE(model::GetSharedFolder(model::SharedFolder::Maker, maker));
    ::CreateDirectoryA(maker.c_str(), nullptr);
    maker += section;
    ::CreateDirectoryA(maker.c_str(), nullptr);
    ASSERT_TRUE(::CopyFileA(staged, (maker + "\\VlmVSMirva.dll").c_str(), FALSE));
}

void Pump() {
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
}

std::string Text(HWND window, int id) {
    char text[260] = {};
    ::GetDlgItemTextA(window, id, text, sizeof text);
    return text;
}

/// A started driver, with the panel library where the installation laid it (unless moved aside).
class PanelRig {
public:
    PanelRig() {
        Configure();
        EXPECT_EQ(host.Open(7), 0);
        EXPECT_EQ(host.Start(), 0);
        driver = static_cast<Driver*>(static_cast<sdk::InstanceBlock*>(host.Block())->driver);
    }
    ~PanelRig() { host.End(); }
    model::ModelPanelC* Panel() {
        return static_cast<model::ModelPanelC*>(driver->pM->m_pVlmPanel);
    }

    host::IsisHost host{InProcessVidOdez};
    Driver* driver = nullptr;
};

// The first test of the program: nothing has loaded the library yet, so it can be made absent.
TEST(ScanPanel, WithoutTheLibraryEverythingIsSkipped) {
    testsupport::PanelLibraryAside aside;
    ASSERT_TRUE(aside.Absent());
    PanelRig rig;
    Driver& d = *rig.driver;
    EXPECT_EQ(d.pM->m_pVlmPanel, nullptr);
    EXPECT_FALSE(d.CreateScanPanel(0));
    EXPECT_EQ(d.GetPanelWindowHandle(), nullptr);
    EXPECT_EQ(d.ShowScanPanel(8, 1), 0);
    EXPECT_EQ(d.SetPanelState(1, true), 0);
    d.SendSettingsToPanel(0, 23);
    EXPECT_EQ(d.PanelWaitForPaper(2, 10), kStop);
    EXPECT_FALSE(d.DestroyScanPanel());
}

TEST(ScanPanel, ShowsTheSettingsAndTakesTheUsersChangesBack) {
    PanelRig rig;
    Driver& d = *rig.driver;
    ASSERT_NE(rig.Panel(), nullptr);
    HWND panel = d.GetPanelWindowHandle();
    ASSERT_NE(panel, nullptr) << "the start creates the panel window";
    d.ShowScanPanel(1, 0);
    d.SetPanelState(1, false);
    Pump();

    // The driver's values reach the panel.
    d.SendSettingsToPanel(0, 23);
    int value = -1;
    ASSERT_EQ(QX_SCRIPT(QxPanelItem)(1008, &value, nullptr, 0, nullptr), 1);
    EXPECT_EQ(value, d.FindTagByName("XResolution")->GetRational(0).ToLong());
    ASSERT_EQ(QX_SCRIPT(QxPanelItem)(1006, &value, nullptr, 0, nullptr), 1);
    EXPECT_EQ(value, d.FindTagByName("ScanSide")->GetLong(0));
    for (int item = 1004; item <= 1015; ++item) {
        if (item == 1005 || item == 1012) continue;
        EXPECT_EQ(QX_SCRIPT(QxPanelItem)(item, nullptr, nullptr, 0, nullptr), 1) << item;
    }
    // Every item carries its label.
    const std::pair<int, const char*> labels[] = {
        {1004, "Brightness"}, {1009, "Manual"},        {1010, "Automatic"},
        {1011, "Contrast"},   {1014, "Automatic"},     {1006, "Paper source"},
        {1007, "Page Size"},  {1008, "Dots per inch"}, {1015, "Prescan"},
    };
    for (const auto& [item, label] : labels) {
        char text[64] = {};
        ASSERT_EQ(QX_SCRIPT(QxPanelItemLabel)(item, text, sizeof text), 1) << item;
        EXPECT_STREQ(text, label) << item;
    }

    // The user's choices on the panel reach the tags.
    sdk::SDKTagBaseC* automatic = d.FindTagByName("BrightnessAuto");
    EXPECT_EQ(QX_SCRIPT(QxPanelChange)(1009, 1, nullptr), 0);
    EXPECT_EQ(automatic->GetLong(0), 0);  // "manual" chosen
    EXPECT_EQ(QX_SCRIPT(QxPanelChange)(1010, 1, nullptr), 0);
    EXPECT_EQ(automatic->GetLong(0), 1);
    EXPECT_EQ(QX_SCRIPT(QxPanelChange)(1015, 1, nullptr), 0);
    EXPECT_EQ(d.FindTagByName("TagPreScan")->GetLong(0), 1);
    EXPECT_TRUE(d.pM->m_bSettingsChangedByPanel);

    model::PanelReceivedSetting shortRecord{28, 1004, 0, 10, nullptr};
    EXPECT_EQ(rig.Panel()->ReceiveSetting(&shortRecord), -4501);
    model::PanelReceivedSetting unknown{32, 1016, 0, 1, nullptr};
    EXPECT_EQ(rig.Panel()->ReceiveSetting(&unknown), -4501);
    model::PanelReceivedSetting noText{32, 1007, 0, 0, nullptr};
    EXPECT_EQ(rig.Panel()->ReceiveSetting(&noText), -4501);

    // Captions and the status line.
    EXPECT_EQ(Text(panel, 1025), "Start");  // job button 1 holds a start job
    EXPECT_EQ(Text(panel, 1024), "");
    EXPECT_EQ(Text(panel, 1026), "Waiting for user operation...");
    d.SetPanelState(2, false);
    EXPECT_EQ(Text(panel, 1026), "Scanning...");
    d.SetPanelState(3, false);
    EXPECT_EQ(Text(panel, 1026), "Waiting for user operation...");
    Pump();
    testsupport::SavePicture(panel, L"scan-panel");
}

// While the driver holds the panel's notices back (its start, a setting that sets several
// others), nothing reaches the panel; once they are on again, the next notice tells all.
TEST(ScanPanel, NoNoticeReachesThePanelWhileTheDriverHoldsThemBack) {
    PanelRig rig;
    Driver& d = *rig.driver;
    ASSERT_NE(rig.Panel(), nullptr);
    d.SendSettingsToPanel(0, 23);
    sdk::SDKTagBaseC* resolution = d.FindTagByName("XResolution");
    const std::int32_t before = resolution->GetRational(0).ToLong();
    const std::int32_t other = before == 200 ? 300 : 200;
    const std::int32_t notify = d.ExchangePanelNotify(0);
    resolution->SetRationalAll(sdk::SDKRatC(other));
    ASSERT_EQ(resolution->GetRational(0).ToLong(), other);
    d.SendSettingsToPanel(0, 23);
    int value = -1;
    ASSERT_EQ(QX_SCRIPT(QxPanelItem)(1008, &value, nullptr, 0, nullptr), 1);
    EXPECT_EQ(value, before) << "the panel heard of a change while notices were held back";
    d.ExchangePanelNotify(notify);
    d.SendSettingsToPanel(0, 23);
    ASSERT_EQ(QX_SCRIPT(QxPanelItem)(1008, &value, nullptr, 0, nullptr), 1);
    EXPECT_EQ(value, other);
}

TEST(ScanPanel, TheListControlsGetEveryItemOfTheirSettingWithItsText) {
    PanelRig rig;
    Driver& d = *rig.driver;
    ASSERT_NE(d.GetPanelWindowHandle(), nullptr);
    d.SendSettingsToPanel(0, 23);  // 23 holds 0x10: the lists go along
    const std::pair<int, const char*> lists[] = {
        {1006, "ScanSide"}, {1007, "PageSizeEx"}, {1008, "XResolution"}};
    for (const auto& [item, name] : lists) {
        sdk::SDKTagBaseC* tag = d.FindTagByName(name);
        ASSERT_NE(tag, nullptr) << name;
        const sdk::SDKChoicePtrC choice = tag->GetChoice();
        ASSERT_TRUE(choice) << name;
        const int count = QX_SCRIPT(QxPanelListItem)(item, 0, nullptr, 0, nullptr);
        ASSERT_EQ(count, choice->GetCount()) << name;
        ASSERT_GT(count, 1) << name;
        for (int i = 0; i < count; ++i) {
            char text[80] = {};
            int value = -1;
            QX_SCRIPT(QxPanelListItem)(item, i, text, sizeof text, &value);
            EXPECT_EQ(text, tag->GetChoiceString(i, 0).substr(0, 63)) << name << " " << i;
            EXPECT_NE(text[0], '\0') << name << " " << i;
            if (item == 1006) {
                EXPECT_EQ(value, choice->GetLong(i)) << i;
            } else if (item == 1008) {
                EXPECT_EQ(value, choice->GetRational(i).ToLong()) << i;
            }
        }
    }
    // The resolutions as the panel shows them.
    bool found = false;
    std::string shown;
    for (int i = 0, n = QX_SCRIPT(QxPanelListItem)(1008, 0, nullptr, 0, nullptr); i < n; ++i) {
        char text[80] = {};
        int value = 0;
        QX_SCRIPT(QxPanelListItem)(1008, i, text, sizeof text, &value);
        found = found || (std::string(text).find("300") == 0 && value == 300);
        shown += std::string(text) + "=" + std::to_string(value) + " ";
    }
    EXPECT_TRUE(found) << shown;
}

/// A settings file that holds every tag's present value.
std::int32_t __stdcall PresentValues(const char*, const char*, const char* def, char* out,
                                     std::int32_t size, void*) {
    ::lstrcpynA(out, def ? def : "", size);
    return ::lstrlenA(out);
}

TEST(ScanPanel, ARestoredSettingsFileLetsThePanelModeHideThePanel) {
    PanelRig rig;
    Driver& d = *rig.driver;
    HWND panel = d.GetPanelWindowHandle();
    ASSERT_NE(panel, nullptr);
    d.FindTagByName("PanelMode")->SetLong(0, 0);
    d.ShowScanPanel(8, 0);  // shown by someone else while the mode says "Never show"
    ASSERT_TRUE(::IsWindowVisible(panel));
    d.TagRestoreFileEx(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(&PresentValues)),
                       0);
    EXPECT_FALSE(::IsWindowVisible(panel));
}

/// The first choice of `tag` whose text differs from the tag's value.
std::string AnotherChoice(sdk::SDKTagBaseC& tag) {
    const sdk::SDKChoicePtrC choice = tag.GetChoice();
    for (std::int32_t i = 0; choice && i < choice->GetCount(); ++i)
        if (choice->GetAscii(i) != tag.GetAscii()) return choice->GetAscii(i);
    return {};
}
/// The first choice of `tag` whose value differs from the tag's, or the tag's own value.
std::int32_t AnotherValue(sdk::SDKTagBaseC& tag) {
    const sdk::SDKChoicePtrC choice = tag.GetChoice();
    for (std::int32_t i = 0; choice && i < choice->GetCount(); ++i)
        if (choice->GetLong(i) != tag.GetLong(0)) return choice->GetLong(i);
    return tag.GetLong(0);
}

// The paper source, the page size and the resolution chosen on the panel reach their tags. The
// model offers one contrast mode at a time (automatic exactly while a gamma table leaves no
// manual contrast): a pick of the other mode is taken without error and changes nothing.
TEST(ScanPanel, TheSideSizeResolutionAndContrastModeComeBackFromThePanel) {
    PanelRig rig;
    Driver& d = *rig.driver;
    ASSERT_NE(d.GetPanelWindowHandle(), nullptr);
    sdk::SDKTagBaseC& side = *d.FindTagByName("ScanSide");
    sdk::SDKTagBaseC& size = *d.FindTagByName("PageSizeEx");
    sdk::SDKTagBaseC& resolution = *d.FindTagByName("XResolution");
    const std::int32_t otherSide = AnotherValue(side);
    ASSERT_NE(otherSide, side.GetLong(0)) << "the model offers more than one side";
    const std::string otherSize = AnotherChoice(size);
    ASSERT_FALSE(otherSize.empty()) << "the model offers more than one page size";
    ASSERT_NE(resolution.GetRational(0).ToLong(), 200);

    const struct {
        int item, value;
        const char* text;
        std::function<bool()> arrived;
    } rows[] = {
        {1006, otherSide, nullptr, [&] { return side.GetLong(0) == otherSide; }},
        {1007, 0, otherSize.c_str(), [&] { return size.GetAscii() == otherSize; }},
        {1008, 200, nullptr, [&] { return resolution.GetRational(0).ToLong() == 200; }},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(QX_SCRIPT(QxPanelChange)(row.item, row.value, row.text), 0) << row.item;
        EXPECT_TRUE(row.arrived()) << "item " << row.item << " did not reach its tag";
    }

    sdk::SDKTagBaseC& contrastAuto = *d.FindTagByName("ContrastAuto");
    sdk::SDKTagBaseC& gamma = *d.FindTagByName("Gamma");
    const struct {
        std::int32_t gamma;
        int item;  // the mode that the model does not offer then
        std::int32_t kept;
    } modes[] = {{0, 1014, 0}, {1, 1013, 1}};
    for (const auto& mode : modes) {
        gamma.SetLong(0, mode.gamma);
        ASSERT_EQ(contrastAuto.GetLong(0), mode.kept) << "gamma " << mode.gamma;
        EXPECT_EQ(QX_SCRIPT(QxPanelChange)(mode.item, 1, nullptr), 0) << mode.item;
        EXPECT_EQ(contrastAuto.GetLong(0), mode.kept) << "item " << mode.item;
    }
}

// Under a TWAIN host the panel's read requests reach the scanner's panel until the host has
// saved every tag once; a restore after it does not bring them back.
TEST(ScanPanel, ATwainHostsFirstSaveOfEveryTagEndsThePanelsReads) {
    constexpr std::uint32_t kSaveValue = 835, kRestoreValue = 837;
    PanelRig rig;
    Driver& d = *rig.driver;
    ASSERT_NE(rig.Panel(), nullptr);
    d.pM->m_bTwainHost = true;
    d.panelReads = 0;
    rig.Panel()->OnPanelReadRequest();
    EXPECT_EQ(d.panelReads, 1) << "before any save";
    rig.host.Send(kSaveValue, 0, 0);
    rig.host.Send(kRestoreValue, 0, 0);
    const int afterSave = d.panelReads;
    EXPECT_EQ(rig.Panel()->OnPanelReadRequest(), 0);
    EXPECT_EQ(d.panelReads, afterSave) << "after a save and a restore";
    d.pM->m_bTwainHost = false;
}

TEST(ScanPanel, CaptionsCarryTheirAccessKey) {
    PanelRig rig;
    const struct {
        int item;
        int answer;
        const char* caption;
    } cases[] = {{1000, 0, "Start"},
                 {1015, 0, "Prescan (Alt+N)"},
                 {1006, 0, "Scanning Side (Alt+S)"},
                 {1002, 0, "Batch Separation (Alt+T)"},
                 {1003, -4433, ""}};
    for (const auto& c : cases) {
        char caption[260] = {};
        EXPECT_EQ(QX_SCRIPT(QxPanelNotifyDriver)(22, c.item, caption), c.answer) << c.item;
        EXPECT_STREQ(caption, c.caption) << c.item;
    }
    EXPECT_EQ(model::ComposePanelCaption("Presca(&N)", "(Alt+%s)"), "Presca (Alt+N)");
    EXPECT_EQ(Text(rig.driver->GetPanelWindowHandle(), 1000), "Start");
}

TEST(ScanPanel, TheWaitEndsWithTheKeyPressedOnThePanel) {
    PanelRig rig;
    Driver& d = *rig.driver;
    QX_SCRIPT(QxPanelPress)(1);
    EXPECT_EQ(d.PanelWaitForPaper(2, 10) & (kStart | kStop), kStart);
    EXPECT_EQ(QX_SCRIPT(QxPanelState)(), 2);  // the state asked for after Start
    QX_SCRIPT(QxPanelPress)(2);
    EXPECT_EQ(d.PanelWaitForPaper(2, 10) & (kStart | kStop), kStop);
    d.m_bStop = true;
    EXPECT_EQ(d.PanelWaitForPaper(2, 10), kStop);  // at once
    EXPECT_FALSE(d.m_bStop);
}

TEST(ScanPanel, AStartTellsThePanelItIsReadyAlsoWhenItsWindowStandsAlready) {
    Configure();
    host::IsisHost host{InProcessVidOdez};
    ASSERT_EQ(host.Open(7), 0);
    auto* driver = static_cast<Driver*>(static_cast<sdk::InstanceBlock*>(host.Block())->driver);
    // A settings sheet opened before the start has made the panel window already.
    ASSERT_TRUE(driver->CreateScanPanel(0));
    const int before = QX_SCRIPT(QxPanelCodeCount)(18);
    ASSERT_EQ(host.Start(), 0);
    EXPECT_EQ(QX_SCRIPT(QxPanelCodeCount)(18), before + 1);
    host.End();
}

TEST(ScanPanel, EndingTheDriverDestroysThePanel) {
    HWND panel = nullptr;
    {
        PanelRig rig;
        panel = rig.driver->GetPanelWindowHandle();
        ASSERT_NE(panel, nullptr);
        rig.driver->ShowScanPanel(1, 0);
    }
    EXPECT_FALSE(::IsWindow(panel));
}

}  // namespace

namespace {

/// The panel's prescan on a thread of its own, as the panel's button runs it: the code it threw,
/// and whether it has ended.
struct PrescanThread {
    explicit PrescanThread(Driver& d)
        : thread([this, &d] {
              try {
                  d.PanelPrescan();
              } catch (int code) {
                  thrown = code;
              }
              done = true;
          }) {}
    std::int32_t thrown = 0;
    std::atomic<bool> done{false};
    std::thread thread;
};

TEST(PanelPrescan, PhasesAnswerTheirErrors) {
    PanelRig rig;
    Driver& d = *rig.driver;
    EXPECT_EQ(model::SDKDriverC::DriverPrescanProc(&d, nullptr, 1005, nullptr, nullptr), -4403);
    EXPECT_EQ(model::SDKDriverC::DriverPrescanProc(&d, nullptr, 1001, nullptr, nullptr), 0);
    EXPECT_EQ(d.pM->m_dwPrescanThreadId, ::GetCurrentThreadId());

    PanelImage shortRecord{};
    shortRecord.size = 48;
    EXPECT_EQ(d.PrescanPreviewImage(&shortRecord, nullptr), -4501);
    EXPECT_EQ(d.PrescanPreviewImage(nullptr, nullptr), -4501);
    PanelImage record{};
    record.size = sizeof record;
    EXPECT_EQ(d.PrescanPreviewImage(&record, nullptr), -4501);  // no page is held

    std::uint32_t stop = 0;
    EXPECT_EQ(model::SDKDriverC::DriverPrescanProc(&d, nullptr, 1003, nullptr, &stop), 0);
    d.pM->m_bFilterThreadError = true;
    EXPECT_EQ(model::SDKDriverC::DriverPrescanProc(&d, nullptr, 1003, nullptr, &stop), -4526);
    EXPECT_EQ(stop & kStop, kStop);
    d.pM->m_bFilterThreadError = false;
}

// The hole-removal list is the prescan's from the moment the preparation hands it out: a failure
// of the multi-scan after that frees it on the way out.
TEST(PanelPrescan, AFailedHoleRemovalScanFreesItsList) {
    constexpr std::uint16_t kTagDeleteHole = 1891;
    PanelRig rig;
    Driver& d = *rig.driver;
    ASSERT_EQ(rig.host.SetLong(kTagDeleteHole, 1), 0);
    d.failMultiScan = true;
    std::uint32_t word = 0;
    PanelImage record{};
    record.size = sizeof record;
    EXPECT_EQ(model::SDKDriverC::DriverPrescanProc(&d, nullptr, vlmpanel::kPrescanFilterImage,
                                                   &word, &record),
              -4408);
    EXPECT_EQ(Driver::CountedSets::alive, 0);
}

/// Runs this thread's messages until `done` or 30 seconds have passed.
template <typename Done>
bool PumpUntil(Done done) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start > 30000) return false;
        Pump();
        ::Sleep(10);
    }
    return true;
}

// The user changes brightness and then contrast on the panel while its prescan shows the page:
// each change has the page filtered anew, and the preview follows it.
TEST(PanelPrescan, ThePreviewFollowsBrightnessAndContrast) {
    constexpr std::uint16_t kBitsPerSample = 258, kSamplesPerPixel = 277;
    PanelRig rig;
    Driver& d = *rig.driver;
    ASSERT_EQ(rig.host.SetLong(kSamplesPerPixel, 1), 0);
    ASSERT_EQ(rig.host.SetLong(kBitsPerSample, 8), 0);
    d.SendSettingsToPanel(0, 23);
    int brightness = 0, contrast = 0;
    ASSERT_EQ(QX_SCRIPT(QxPanelItem)(1004, &brightness, nullptr, 0, nullptr), 1);
    ASSERT_EQ(QX_SCRIPT(QxPanelItem)(1011, &contrast, nullptr, 0, nullptr), 1);
    const auto previews = QX_SCRIPT(QxPanelPreviews);
    const auto mean = QX_SCRIPT(QxPanelPreviewMean);
    const int before = previews(nullptr, nullptr);

    PrescanThread scan(d);
    const auto previewNumber = [&](int n) {
        return PumpUntil([&] { return previews(nullptr, nullptr) >= before + n; });
    };
    EXPECT_TRUE(previewNumber(1)) << "the prescan shows the page";
    const int plain = mean();
    EXPECT_EQ(QX_SCRIPT(QxPanelChange)(1004, brightness + 60, nullptr), 0);
    EXPECT_TRUE(previewNumber(2)) << "a brightness change filters the page anew";
    const int lighter = mean();
    EXPECT_EQ(QX_SCRIPT(QxPanelChange)(1011, contrast + 2, nullptr), 0);
    EXPECT_TRUE(previewNumber(3)) << "a contrast change filters the page anew";
    // A uniform mid-grey page keeps its grey under any contrast: the preview's levels tell.
    const std::int32_t previewContrast = d.pM->m_lPreviewContrast;
    QX_SCRIPT(QxPanelEndPrescan)(0);
    PumpUntil([&] { return !d.IsPanelPrescan(); });
    scan.thread.join();
    EXPECT_EQ(scan.thrown, 0);
    EXPECT_GT(lighter, plain + 40) << "brightness " << brightness << " to " << brightness + 60;
    EXPECT_EQ(previewContrast, contrast + 2);
}

// The prescan starts on a page of its own: a page left in the buffers from before it goes, while
// the prescan's page stays for every preview after the first. A preview asked for again with the
// same levels is the one shown; a new contrast filters the kept page anew.
TEST(PanelPrescan, KeepsItsOwnPageAndFiltersAgainOnlyForNewLevels) {
    PanelRig rig;
    Driver& d = *rig.driver;
    d.SendSettingsToPanel(0, 23);
    int contrast = 0;
    ASSERT_EQ(QX_SCRIPT(QxPanelItem)(1011, &contrast, nullptr, 0, nullptr), 1);
    model::PageImageBufferC& front = *d.pM->m_pPageFrontImageBuffer;
    front.bPageReady = true;  // a page of an earlier scan, not read for this prescan
    const auto previews = QX_SCRIPT(QxPanelPreviews);
    const int before = previews(nullptr, nullptr);
    PrescanThread scan(d);
    const auto previewNumber = [&](int n) {
        return PumpUntil([&] { return previews(nullptr, nullptr) >= before + n; });
    };
    EXPECT_TRUE(previewNumber(1));
    EXPECT_EQ(d.frontErases.load(), 1) << "the old page went";
    EXPECT_EQ(d.pageFilters.load(), 1);
    int prescan = 0;
    ASSERT_EQ(QX_SCRIPT(QxPanelItem)(1015, &prescan, nullptr, 0, nullptr), 1);
    EXPECT_EQ(QX_SCRIPT(QxPanelChange)(1015, prescan, nullptr), 0);  // the levels stay
    EXPECT_TRUE(previewNumber(2));
    EXPECT_EQ(d.pageFilters.load(), 1) << "the same preview again";
    EXPECT_EQ(QX_SCRIPT(QxPanelChange)(1011, contrast + 2, nullptr), 0);
    EXPECT_TRUE(previewNumber(3));
    EXPECT_EQ(d.pageFilters.load(), 2) << "a new contrast filters the kept page";
    EXPECT_EQ(d.frontErases.load(), 1) << "the prescan's own page stays";
    QX_SCRIPT(QxPanelEndPrescan)(0);
    PumpUntil([&] { return !d.IsPanelPrescan(); });
    scan.thread.join();
    EXPECT_EQ(scan.thrown, 0);
}

// Hole removal on, without re-sampling: nothing is read again for the hole removal, so the sheet
// it had read stays in the buffers as the page, and the prescan shows it.
TEST(PanelPrescan, HoleRemovalWithoutReSamplingKeepsTheSheetItRead) {
    constexpr std::uint16_t kTagDeleteHole = 1891;
    PanelRig rig;
    Driver& d = *rig.driver;
    ASSERT_EQ(rig.host.SetLong(kTagDeleteHole, 1), 0);
    d.SendSettingsToPanel(0, 23);
    const auto previews = QX_SCRIPT(QxPanelPreviews);
    const int before = previews(nullptr, nullptr);
    PrescanThread scan(d);
    EXPECT_TRUE(PumpUntil([&] { return previews(nullptr, nullptr) > before || scan.done.load(); }));
    EXPECT_GT(previews(nullptr, nullptr), before) << "the prescan shows the page";
    EXPECT_FALSE(d.pM->m_ReSamplingSwitch.on);
    const model::PageImageBufferC& front = *d.pM->m_pPageFrontImageBuffer;
    EXPECT_TRUE(front.bPageReady) << "the sheet stays in the buffer";
    EXPECT_GT(front.GetSize(), 0u);
    QX_SCRIPT(QxPanelEndPrescan)(0);
    PumpUntil([&] { return !d.IsPanelPrescan(); });
    scan.thread.join();
    EXPECT_EQ(scan.thrown, 0);
}

// A prescan that the user cancels on the panel leaves no detection of the page behind for the
// next page: neither the sides' re-sampling areas nor the detected areas of front and back.
TEST(PanelPrescan, ACancelledPrescanForgetsWhatWasDetected) {
    PanelRig rig;
    Driver& d = *rig.driver;
    d.SendSettingsToPanel(0, 23);
    for (int side = 0; side < 2; ++side) {
        d.pM->m_SideScanArea[side].width = 850;
        d.pM->m_SideScanArea[side].bSizeNotice = true;
        d.pM->m_SpreadDetectedArea[side].bValid = 1;
    }
    QX_SCRIPT(QxPanelEndPrescan)(-4526);
    PrescanThread scan(d);
    EXPECT_TRUE(PumpUntil([&] { return scan.done.load(); }));
    scan.thread.join();
    EXPECT_EQ(scan.thrown, -4701);
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(d.pM->m_SideScanArea[side].width, 0) << side;
        EXPECT_FALSE(d.pM->m_SideScanArea[side].bSizeNotice) << side;
        EXPECT_FALSE(d.pM->m_SpreadDetectedArea[side].bValid) << side;
    }
}

}  // namespace

// A brightness or contrast from the panel is the setting of every window, also of one the user
// has not opened yet.
TEST(ScanPanel, ALevelFromThePanelReachesEveryWindowTheModelOffers) {
    PanelRig rig;
    Driver& d = *rig.driver;
    ASSERT_NE(d.GetPanelWindowHandle(), nullptr);
    sdk::SDKTagBaseC& window = *d.FindTagByName("Window");
    sdk::SDKTagBaseC& count = *d.FindTagByName("WindowCountFront");
    ASSERT_EQ(count.GetLong(0), 1);
    const struct {
        int item;
        const char* tag;
    } rows[] = {{1004, "BrightnessManual"}, {1011, "ContrastManual"}};
    for (const auto& row : rows) {
        sdk::SDKTagBaseC& level = *d.FindTagByName(row.tag);
        const std::int32_t value = AnotherValue(level);
        ASSERT_NE(value, level.GetLong(0)) << row.tag;
        EXPECT_EQ(QX_SCRIPT(QxPanelChange)(row.item, value, nullptr), 0) << row.item;
        count.SetLong(0, 2);
        window.SetLong(0, 2);
        EXPECT_EQ(level.GetLong(0), value) << row.tag << " at the second front window";
        window.SetLong(0, 0);
        count.SetLong(0, 1);
    }
}

// A level that the panel's Start took into the scan-time copy during a batch reaches the
// current values of every window, so that the next batch and the dialogs see it too.
TEST(ScanPanel, APanelChangeDuringABatchReachesEveryWindowsCurrentValue) {
    PanelRig rig;
    Driver& d = *rig.driver;
    sdk::SDKTagBaseC& window = *d.FindTagByName("Window");
    d.FindTagByName("WindowCountBack")->SetLong(0, 1);
    for (const char* name : {"BrightnessManual", "ContrastManual"}) {
        sdk::SDKTagBaseC& level = *d.FindTagByName(name);
        window.SetLong(0, 1);
        const std::int32_t value = AnotherValue(level);
        ASSERT_NE(value, level.GetLong(0)) << name;
        d.BeginScanCopy();
        for (const std::int32_t w : {-1, 1}) {
            window.SetLong(0, w);
            level.SetLong(0, value);
        }
        window.SetLong(0, 1);
        d.PutSettingToNextPage();
        d.EndScanCopy();
        for (const std::int32_t w : {-1, 1}) {
            window.SetLong(0, w);
            EXPECT_EQ(level.GetLong(0), value) << name << " at window " << w;
        }
        window.SetLong(0, 1);
    }
}

// The library's code 20 asks for the pictograms beside the brightness and contrast controls of
// the panel window it names.
TEST(ScanPanel, TheLibrarysPictogramRequestAttachesThemToItsWindow) {
    PanelRig rig;
    HWND panel = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                   nullptr, nullptr);
    ASSERT_NE(panel, nullptr);
    const int controls[] = {1016, 1017, 1018, 1019};
    for (int id : controls)
        ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, panel,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    EXPECT_EQ(QX_SCRIPT(QxPanelNotifyDriver)(20, 0, reinterpret_cast<char*>(panel)), 0);
    for (int id : controls)
        EXPECT_NE(::GetWindow(::GetDlgItem(panel, id), GW_CHILD), nullptr) << id;
    ::DestroyWindow(panel);
}
