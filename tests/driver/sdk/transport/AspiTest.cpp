// The ASPI transport against the simulated scanner's adapter (target 3 on adapter 0), reached
// through the still-image transport's ASPI mode as the driver reaches it.

#include <gtest/gtest.h>

#include <vector>

#include "Rig.h"
#include "common/Interaction.h"
#include "sdk/Errors.h"

using transport::kDataIn;
using transport::kNoData;

namespace {

constexpr std::uint8_t kTestUnitReady[6] = {0x00, 0, 0, 0, 0, 0};
constexpr std::uint8_t kInquiry[6] = {0x12, 0, 0, 0, 36, 0};

/// A driver that accepts no still-image device, so that ASPI is offered.
class AspiOnly : public rig::Device {
public:
    bool MatchSTI(const char*) override { return false; }
};

int OpenCode(transport::SDKSTIPassthroughC& device, const char* name) {
    try {
        device.Open(name);
        return 0;
    } catch (int code) {
        return code;
    }
}

int RunCode(transport::SDKSTIPassthroughC& device, const std::uint8_t* cdb, void* data = nullptr,
            std::uint32_t size = 0, std::uint8_t flags = kNoData) {
    try {
        device.ExecuteCommand(cdb, 6, data, size, flags);
        return 0;
    } catch (int code) {
        return code;
    }
}

class Aspi : public ::testing::Test {
protected:
    void SetUp() override {
        rig::FreshDevice();
        ASSERT_EQ(OpenCode(m_device, "SCSI 3"), 0);
        ASSERT_TRUE(m_device.IsAspiMode());
    }
    void TearDown() override {
        qx::SetMessageBoxFn(nullptr);
        qx::SetPauseFn(nullptr);
        qx::SetKeyStateFn(nullptr);
    }
    rig::Device m_device;
};

}  // namespace

TEST_F(Aspi, ThePageArrivesAsOverTheStillImageEscape) {
    const auto page = simtest::ScanOnePage(rig::Through(m_device), 300, false, 8, false);
    rig::FreshDevice();
    simtest::StillImage reference;
    ASSERT_TRUE(reference.Ok()) << reference.Error();
    const auto expected = simtest::ScanOnePage(reference.Packed(), 300, false, 8, false);
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(page == expected) << page.size() << " bytes, expected " << expected.size();
}

TEST_F(Aspi, AFailedCommandCarriesTheAdaptersSenseAndSendsNoneOfItsOwn) {
    sim::Fault jam{simcore::FaultKind::Sense, simcore::sense::kJam};
    ASSERT_TRUE(sim::Control::FaultAtCommand(1, jam));
    sim::Control::ClearLog();
    EXPECT_EQ(RunCode(m_device, kTestUnitReady), sdk::PIX_ERR_SCSISTATUS);
    int senses = 0;
    for (const auto& e : sim::Control::CommandLog()) senses += e.cdb[0] == 0x03;
    EXPECT_LE(senses, 1);  // the adapter's automatic sense, if the device counts it
    rig::SenseData sense;
    m_device.RequestSense(sense);
    EXPECT_EQ(sense.GetBuffer()[2] & 0x0F, 0x03);
    EXPECT_EQ(sense.GetBuffer()[12], 0x80);
}

TEST_F(Aspi, ConnectionNamesAreParsedStrictly) {
    const struct {
        const char* name;
        int open;
        int command;
    } cases[] = {
        {"SCSI 3", 0, 0},
        {"SCSI 0-3:0", 0, 0},
        {"SCSI 4", 0, sdk::PIX_ERR_ASPINODEVICE},
        {"SCSI 1-3:2", 0, sdk::PIX_ERR_ASPIBADHA},
        {"scsi 3", sdk::PIX_ERR_PARAM, 0},
        {"SCSI 3x", sdk::PIX_ERR_PARAM, 0},
        {"SCSI ", sdk::PIX_ERR_PARAM, 0},
    };
    for (const auto& c : cases) {
        rig::Device device;
        EXPECT_EQ(OpenCode(device, c.name), c.open) << c.name;
        if (c.open == 0) {
            EXPECT_EQ(RunCode(device, kTestUnitReady), c.command) << c.name;
        }
    }
}

TEST_F(Aspi, IsOfferedWhenNoStillImageDeviceIsAccepted) {
    AspiOnly device;
    std::vector<std::string> names, descriptions;
    device.IterateBegin();
    std::string name, description;
    while (device.IterateNext(name, description)) {
        names.push_back(name);
        descriptions.push_back(description);
    }
    ASSERT_EQ(names, std::vector<std::string>{"SCSI 3"});
    EXPECT_EQ(descriptions[0], "006VELMO   QX-410          2.00");

    // Shift and Ctrl held: the simulated connection comes first, once.
    qx::SetKeyStateFn([](int) -> SHORT { return static_cast<SHORT>(0x8000); });
    names.clear();
    device.IterateBegin();
    while (device.IterateNext(name, description)) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"None", "SCSI 3"}));
}

TEST_F(Aspi, AHungCommandAsksThePersonAndEndsInATimeOut) {
    int boxes = 0;
    std::vector<int> answers = {IDRETRY, IDCANCEL};
    qx::SetMessageBoxFn([&](HWND, const wchar_t*, const wchar_t* caption, UINT) {
        EXPECT_STREQ(caption, L"SCSI Command Hung");
        return answers[static_cast<std::size_t>(boxes++) % answers.size()];
    });
    qx::SetPauseFn([](DWORD, HANDLE) { return false; });  // every wait runs out at once
    sim::Fault lost{simcore::FaultKind::LostReply, {}};
    ASSERT_TRUE(sim::Control::FaultAtCommand(1, lost));
    std::vector<std::uint8_t> data(36, 0xCC);
    EXPECT_EQ(RunCode(m_device, kInquiry, data.data(), 36, kDataIn), sdk::PIX_ERR_TIMEOUT);
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(data, std::vector<std::uint8_t>(36, 0xCC));  // the pending request keeps its copy
    // The next command runs on a request of its own.
    EXPECT_EQ(RunCode(m_device, kInquiry, data.data(), 36, kDataIn), 0);
    EXPECT_EQ(data[8], 'V');
}

TEST_F(Aspi, TheNoneConnectionReadsZerosWithoutTheAdapter) {
    m_device.Open("None");
    sim::Control::ClearLog();
    std::vector<std::uint8_t> data(16, 0xCC);
    EXPECT_EQ(RunCode(m_device, kInquiry, data.data(), 16, kDataIn), 0);
    EXPECT_EQ(data, std::vector<std::uint8_t>(16, 0));
    EXPECT_TRUE(sim::Control::CommandLog().empty());
}

TEST(AspiStatus, RequestOutcomesBecomeDriverErrors) {
    const struct {
        std::uint8_t status, adapter, target;
        int code;
    } cases[] = {
        {1, 0, 0, 0},
        {1, 0, 2, sdk::PIX_ERR_SCSISTATUS},
        {1, 0, 8, sdk::PIX_ERR_DEVICEBUSY},
        {1, 0, 0x18, sdk::PIX_ERR_RESERVATION},
        {1, 0x11, 0, sdk::PIX_ERR_SCSISTATUS},
        {1, 0x11, 8, sdk::PIX_ERR_SCSISTATUS},
        {0, 0, 0, sdk::PIX_ERR_ASPIPENDING},
        {2, 0, 0, sdk::PIX_ERR_ASPIABORTED},
        {0x80, 0, 0, sdk::PIX_ERR_ASPIBADCMD},
        {0x81, 0, 0, sdk::PIX_ERR_ASPIBADHA},
        {0x82, 0, 0, sdk::PIX_ERR_ASPINODEVICE},
        {4, 0, 2, sdk::PIX_ERR_SCSISTATUS},
    };
    transport::SDKScsiC aspi;
    for (const auto& c : cases) {
        transport::aspi::SRB_ExecSCSICmd srb{};
        srb.h.status = c.status;
        srb.adapterStatus = c.adapter;
        srb.targetStatus = c.target;
        int code = 0;
        try {
            aspi.CheckStatus(0, &srb);
        } catch (int e) {
            code = e;
        }
        EXPECT_EQ(code, c.code) << int(c.status) << " " << int(c.adapter) << " " << int(c.target);
    }
}
