// What the scan panel learns of the scanner's connection when the driver starts, through VidOdez
// and a recording stand-in of the panel library.

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <string>

#include "../../VlmClassLib/panelstub/PanelStub.h"
#include "Mirva/MirvaDriverC.h"
#include "VlmClassLib/RegistryKey.h"
#include "host/IsisHost.h"
#include "model/SharedFolder.h"
#include "sdk/Entry.h"

namespace {

/// The QX-410 driver with the subjects that need a page answered as a scanner without one would.
class Driver : public mirva::MirvaDriverC {
public:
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
};

}  // namespace

sdk::SDKDriverBaseC* sdk::CreateDriver() { return new Driver; }

namespace {

constexpr const char* kSharedFilesKey = "SOFTWARE\\Velmo Electronics Inc.\\Shared Files";

std::string ProgramFolder() {
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string file(path);
    return file.substr(0, file.rfind('\\'));
}

/// The recording stand-in, registered as the panel library for the object's life.
class RecordingPanelLibrary {
public:
    RecordingPanelLibrary() {
        const std::string path = ProgramFolder() + "\\vlmpanelstub.dll";
        vlm::CRegistryKey key;
        key.CreateLocalMachine(kSharedFilesKey);
        key.SetString(path.c_str(), "vlmpanel.dll");
        m_module = ::LoadLibraryA(path.c_str());
        auto state = m_module ? reinterpret_cast<PanelStubStateFn>(reinterpret_cast<void*>(
                                    ::GetProcAddress(m_module, "PanelStubStateOf")))
                              : nullptr;
        if (state) m_state = state();
    }
    ~RecordingPanelLibrary() {
        vlm::CRegistryKey key;
        key.CreateLocalMachine(kSharedFilesKey);
        key.DeleteValue("vlmpanel.dll");
        if (m_module) ::FreeLibrary(m_module);
    }
    PanelStubState* State() { return m_state; }

private:
    HMODULE m_module = nullptr;
    PanelStubState* m_state = nullptr;
};

std::int32_t __stdcall InProcessVidOdez(void* block, std::uint32_t message, std::int32_t l1,
                                        std::int32_t l2) {
    return sdk::VidOdezEntry(block, message, l1, l2);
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

TEST(PanelConnection, TheStartedPanelIsToldTheScannersAddressAndWhetherItIsAStillImageDevice) {
    ASSERT_TRUE(InstallVirtualScanner());
    RecordingPanelLibrary library;
    ASSERT_NE(library.State(), nullptr) << "no recording panel library";
    // The simulated scanner answers as target 3 of adapter 0 over ASPI.
    const struct {
        const char* connection;
        std::uint8_t adapter, device, lun;
        std::uint32_t stillImage, noDevice;
    } cases[] = {
        {"None", 0, 0, 0, 0, 1}, {"SCSI 0-3:0", 0, 3, 0, 0, 0}, {"STI - 0001", 0, 0, 0, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.connection);
        *library.State() = PanelStubState{};
        Configure(c.connection);
        host::IsisHost host(InProcessVidOdez);
        ASSERT_EQ(host.Open(7), 0);
        ASSERT_EQ(host.Start(), 0);
        const PanelStubState& seen = *library.State();
        EXPECT_EQ(seen.scannerInfos, 1);
        EXPECT_EQ(seen.connection[0], c.adapter);
        EXPECT_EQ(seen.connection[1], c.device);
        EXPECT_EQ(seen.connection[2], c.lun);
        EXPECT_EQ(seen.connectionWord, c.stillImage);
        EXPECT_EQ(seen.noDevice, c.noDevice);
        EXPECT_EQ(host.End(), 0);
    }
}

}  // namespace
