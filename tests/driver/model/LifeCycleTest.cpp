// The driver's life through VidOdez with the connection "None": open, start, end, the scanner's
// mutexes and the still-image thread.

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "Mirva/MirvaDriverC.h"
#include "host/IsisHost.h"
#include "model/SharedFolder.h"
#include "sdk/Entry.h"

namespace {

/// The QX-410 driver with the operations of subjects not written yet answered as a scanner without
/// a page would, so that its own life can be seen.
class LifeDriver : public mirva::MirvaDriverC {
public:
    void CreateImageProcessing() override {}
    void SendSettingsToPanel(std::uint16_t, std::int32_t) override {}
    void CheckPageSizeLimits() override {}
    void SetReSamplingArea(const model::RatArea*, std::int32_t, std::int32_t) override {}
    void InitializeVariable() override {}
    std::int32_t ReadServiceData(model::ServiceDataValues*, std::int32_t*) override { return 0; }
    void FreeShadingData() override {}
    void FreeGammaColorData(std::int32_t) override {}
    void ClearPageBuffers(bool, bool) override {}
    std::int32_t SwapPanelCounter(std::int32_t) override { return 0; }
    void _ScanReadPanel() override {}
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

bool InstallVirtualScanner() {
    char staged[MAX_PATH] = {};
    if (!::SearchPathA(nullptr, "VlmVSMirva.dll", nullptr, MAX_PATH, staged, nullptr)) return false;
    std::string folder;
    if (!model::GetSharedFolder(model::SharedFolder::Maker, folder)) return false;
    ::CreateDirectoryA(folder.c_str(), nullptr);
    folder += sdk::SDKDriverBaseC::GetModuleBaseName();
    ::CreateDirectoryA(folder.c_str(), nullptr);
    return ::CopyFileA(staged, (folder + "\\VlmVSMirva.dll").c_str(), FALSE) != 0;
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
    ASSERT_EQ(host.Start(), 0);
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

TEST_F(LifeCycle, AnotherHolderOfTheScannerMakesTheStartBusy) {
    host::IsisHost host(InProcessVidOdez);
    ASSERT_EQ(host.Open(7), 0);
    // The section is the module and the scanner chosen at the start.
    const std::string name =
        "VLM_MUTEX_" + sdk::SDKDriverBaseC::GetModuleBaseName() + "-Velmo QX-410";
    HANDLE other = ::CreateMutexA(nullptr, FALSE, name.c_str());  // as another process would
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(sdk::PixError(host.Start()), -4539);
    EXPECT_EQ(DriverOf(host)->pM->m_hProductMutex, nullptr);
    EXPECT_EQ(DriverOf(host)->pM->m_hDeviceMutex, nullptr);
    ::CloseHandle(other);
    EXPECT_EQ(host.End(), 0);
    EXPECT_FALSE(MutexExists(name));
}
