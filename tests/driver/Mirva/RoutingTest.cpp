// Commands of the QX-410 driver reach the simulated scanner only through the virtual scanner, and
// the device's failures come back as the driver's error codes.

#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "Mirva/MirvaDriverC.h"
#include "model/DriverServices.h"
#include "model/SharedFolder.h"
#include "sim/Control.h"

namespace {

/// Lays the staged virtual scanner where the driver of this program looks for it.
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

class Routing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InstallVirtualScanner());
        sim::Control::Reset();
        m_driver.Init(0);
        m_driver.Open("STI - 0001");
        mirva::SetModelCapabilities(*m_driver.pM);
        m_driver.pM->m_MaxTransferBytes = 0x10000 - 32;
    }
    void TearDown() override {
        sim::Control::ClearFaults();
        m_driver.UnloadVirtualScanner();
        m_driver.Term();
    }
    void Load() {
        m_driver.LoadVirtualScanner();
        sim::Control::ClearLog();
    }
    std::vector<std::uint8_t> Opcodes() {
        std::vector<std::uint8_t> opcodes;
        for (const auto& entry : sim::Control::CommandLog()) opcodes.push_back(entry.cdb[0]);
        return opcodes;
    }
    mirva::MirvaDriverC m_driver;
};

}  // namespace

TEST_F(Routing, BeforeTheLibraryIsLoadedARoutedCommandIsUnknown) {
    EXPECT_EQ(m_driver.TestUnitReady(), -4523);
    EXPECT_EQ(sim::Control::CommandCount(), 0u);
}

TEST_F(Routing, TheLibraryIsBoundAndPassesTestUnitReadyToTheDevice) {
    Load();
    EXPECT_TRUE(m_driver.Library().BindExports());  // a second binding changes nothing
    EXPECT_EQ(m_driver.TestUnitReady(), 0);
    const auto opcodes = Opcodes();
    ASSERT_FALSE(opcodes.empty());
    EXPECT_EQ(opcodes.back(), 0x00);
}

TEST_F(Routing, DeviceFailuresComeBackAsDriverCodes) {
    Load();
    struct Case {
        simcore::Sense sense;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {simcore::sense::kJam, -4426, "Paper jammed in scanner; clear paper and continue."},
        {simcore::sense::kCoverOpen, -4429, "Scanner cover is open."},
        {simcore::sense::kDoubleFeed, -4619, "A double paper-feed has occured."},
        {simcore::sense::kNoPaper, -4401, "No page was found in the feeder."},
    };
    for (const Case& c : cases) {
        sim::Control::ClearFaults();
        ASSERT_TRUE(sim::Control::FaultAtCommand(1, {simcore::FaultKind::Sense, c.sense}));
        EXPECT_EQ(m_driver.TestUnitReady(), c.code);
        char text[400] = {};
        m_driver.GetErrorString(c.code, text);
        EXPECT_EQ(std::string(text).rfind(c.text, 0), 0u) << c.code << ": " << text;
    }
}

// The library's own results: an exception inside it is out of memory and leaves the re-sampling
// decision alone; any other failure is thrown as it is and ends the decision.
TEST_F(Routing, LibraryResultsBecomeDriverCodes) {
    struct Case {
        int result;
        int code;
        bool decisionKept;
    };
    const Case cases[] = {
        {0, 0, true},          {-4997, -4500, true}, {-4996, -4996, false},
        {-4998, -4998, false}, {-1, -1, false},
    };
    for (const Case& c : cases) {
        model::ReSamplingSwitch& resampling = m_driver.pM->m_ReSamplingSwitch;
        resampling.SetOn();
        resampling.side = 1;
        int code = 0;
        try {
            m_driver.CheckVirtualScanResult(c.result);
        } catch (int thrown) {
            code = thrown;
        }
        EXPECT_EQ(code, c.code) << c.result;
        EXPECT_EQ(resampling.IsOn() && resampling.side == 1, c.decisionKept) << c.result;
    }
}

/// The lines of the user's log that tell of a hardware problem with that code.
int HardwareProblemLines(const std::string& code = "05A") {
    std::string folder;
    if (!model::GetLocalAppDataFolder(folder)) return -1;
    // Named after the driver module in capitals: here the test program.
    std::string name = sdk::SDKDriverBaseC::GetModuleBaseName();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::ifstream log(folder + "\\Velmo Electronics\\Driver\\" + name + ".LOG");
    int count = 0;
    for (std::string line; std::getline(log, line);)
        count += line.find("Scanner hardware problem: " + code) != std::string::npos;
    return count;
}

TEST_F(Routing, AHardwareErrorReadsTheDiagnosticsOnceAndTellsTheUsersLog) {
    Load();
    const int logged = HardwareProblemLines();
    sim::Control::SetHardwareError(0x5A);
    ASSERT_TRUE(
        sim::Control::FaultAtCommand(1, {simcore::FaultKind::Sense, simcore::sense::kHardware}));
    EXPECT_EQ(m_driver.TestUnitReady(), -4431);
    EXPECT_EQ(m_driver.pM->m_lLastDiagnostic, 0x5A);
    int diagnostics = 0;
    for (std::uint8_t opcode : Opcodes()) diagnostics += opcode == 0x1C;
    EXPECT_EQ(diagnostics, 1);
    EXPECT_EQ(HardwareProblemLines(), logged + 1);
}

// The diagnostic read fails with a hardware error itself: it is not read again, and the one line
// tells the code of its failure.
TEST_F(Routing, AHardwareErrorOfTheDiagnosticReadItselfIsLoggedOnce) {
    Load();
    const int logged = HardwareProblemLines("FFFFEEB1");  // -4431
    sim::Control::SetHardwareError(0x5A);
    const sim::Fault hardware{simcore::FaultKind::Sense, simcore::sense::kHardware};
    ASSERT_TRUE(sim::Control::FaultAtCommand(1, hardware));
    ASSERT_TRUE(sim::Control::FaultAtCommand(1, hardware, 0x1C));
    EXPECT_EQ(m_driver.TestUnitReady(), -4431);
    EXPECT_EQ(m_driver.pM->m_lLastDiagnostic, -4431);
    int diagnostics = 0;
    for (std::uint8_t opcode : Opcodes()) diagnostics += opcode == 0x1C;
    EXPECT_EQ(diagnostics, 1);
    EXPECT_EQ(HardwareProblemLines("FFFFEEB1"), logged + 1);
}

TEST_F(Routing, WithoutADeviceTheCommonLayerAnswers) {
    m_driver.Close();
    m_driver.Open("None");
    Load();
    EXPECT_EQ(m_driver.TestUnitReady(), 0);
    EXPECT_EQ(sim::Control::CommandCount(), 0u);
}

sdk::SDKDriverBaseC* sdk::CreateDriver() { return new mirva::MirvaDriverC; }
