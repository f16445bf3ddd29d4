// The still-image and ASPI fronts, loaded by name from the stage as the product loads them.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

#include "Transport.h"
#include "sim/Control.h"
#include "simcore/Bytes.h"
#include "simcore/Wire.h"

using namespace simtest;

namespace {

const simcore::SheetSpec kBars =
    simcore::MakeSheet(simcore::PatternFace(simcore::PatternId::Bars, 0, 100),
                       simcore::PatternFace(simcore::PatternId::Checker, 0, 100), 6000, 4000);

/// The bytes of the core itself, without any front: the reference every front must carry.
std::vector<std::uint8_t> CoreBytes(int dpi, bool colour, int bits, bool duplex) {
    struct Local : simcore::CommandSink {
        Local() : state(std::make_unique<simcore::DeviceState>()) { simcore::PowerOn(*state); }
        simcore::Reply Execute(const simcore::Command& c) override { return Dev().Execute(c); }
        simcore::Reply Refuse(const simcore::Command& c, simcore::Sense s) override {
            return Dev().Refuse(c, s);
        }
        simcore::Device Dev() { return simcore::Device(*state, sheets, pages, clock); }
        struct : simcore::Clock {
            std::uint64_t NowMs() override { return 1; }
        } clock;
        std::unique_ptr<simcore::DeviceState> state;
        simcore::PatternSource sheets;
        simcore::PageCache pages;
    } local;
    local.state->feeder[local.state->feederCount++] = kBars;
    Transport direct;
    direct = [&](const std::vector<std::uint8_t>& cdb, int direction, std::size_t length,
                 const std::vector<std::uint8_t>& data) {
        std::vector<std::uint8_t> request(sizeof(simcore::PackedRequest));
        simcore::PackedRequest header{};
        header.direction = static_cast<std::uint32_t>(direction);
        std::memcpy(header.cdb, cdb.data(), cdb.size());
        header.cdbLength = static_cast<std::uint16_t>(cdb.size());
        header.dataLength = static_cast<std::uint32_t>(direction == 2 ? data.size() : length);
        std::memcpy(request.data(), &header, sizeof header);
        request.insert(request.end(), data.begin(), data.end());
        std::vector<std::uint8_t> reply(68 + length);
        simcore::RunPacked(request, reply, local, 'T');
        Exchange e;
        std::memcpy(&e.status, reply.data(), 4);
        e.data.assign(reply.begin() + 68, reply.end());
        if (e.status == 4) e.sense = direct({0x03, 0, 0, 0, 14, 0}, 1, 14, {}).data;
        return e;
    };
    return ScanOnePage(direct, dpi, colour, bits, duplex);
}

class Fronts : public ::testing::Test {
protected:
    void SetUp() override {
        sim::Control::Reset();
        m_object = std::make_unique<StillImage>();
        ASSERT_TRUE(m_object->Ok()) << m_object->Error();
    }
    std::unique_ptr<StillImage> m_object;
};

}  // namespace

TEST_F(Fronts, TheStillImageObjectListsOneDevice) {
    DWORD count = 0;
    void* buffer = nullptr;
    ASSERT_EQ(m_object->Sti()->GetDeviceList(0, 0, &count, &buffer), S_OK);
    ASSERT_EQ(count, 1u);
    const auto* info = static_cast<const STI_DEVICE_INFORMATIONW*>(buffer);
    EXPECT_STREQ(info->pszDeviceDescription, L"VELMO QX-410 USB");
    const std::wstring name = info->szDeviceInternalName;
    EXPECT_EQ(name.substr(name.size() - 4), L"0001");
    EXPECT_NE(info->pszPortName, nullptr);
    EXPECT_EQ(::LocalFree(buffer), nullptr);

    wchar_t device[128] = L"";
    wchar_t event[128] = L"";
    DWORD code = 0;
    EXPECT_LT(m_object->Sti()->GetSTILaunchInformation(device, &code, event), 0)
        << "nothing launched us";

    IStiDevice* other = nullptr;
    EXPECT_LT(m_object->Sti()->CreateDevice(const_cast<LPWSTR>(L"nonsense"), 3, &other, nullptr),
              0);
    EXPECT_EQ(other, nullptr);

    sim::Control::Unplug();
    ASSERT_EQ(m_object->Sti()->GetDeviceList(0, 0, &count, &buffer), S_OK);
    EXPECT_EQ(count, 0u) << "an unplugged device is not listed";
    ::LocalFree(buffer);
}

TEST_F(Fronts, TheDeviceLockIsExclusive) {
    StillImage second;
    ASSERT_TRUE(second.Ok());
    EXPECT_EQ(m_object->Device()->LockDevice(1000), S_OK);
    EXPECT_LT(second.Device()->LockDevice(50), 0);
    EXPECT_EQ(m_object->Device()->UnLockDevice(), S_OK);
    EXPECT_EQ(second.Device()->LockDevice(50), S_OK);
    EXPECT_EQ(second.Device()->UnLockDevice(), S_OK);
}

TEST_F(Fronts, SmallEscapesAnswerWhereTheCallerLooks) {
    IStiDevice* device = m_object->Device();
    DWORD answer = 0xEEEE;
    EXPECT_EQ(device->Escape(2, &answer, 0, nullptr, 0, nullptr), S_OK);
    EXPECT_EQ(answer, 0u) << "CDB-10 not forced, written through the in pointer";
    DWORD out = 0xEEEE, returned = 0;
    EXPECT_EQ(device->Escape(0x8001, nullptr, 0, &out, sizeof out, &returned), S_OK);
    EXPECT_EQ(out, 1u << 20);
    sim::Control::SetMaxTransfer(0x20000);
    EXPECT_EQ(device->Escape(0x8001, &answer, 0, nullptr, 0, nullptr), S_OK);
    EXPECT_EQ(answer, 0x20000u);
    EXPECT_EQ(device->Escape(3, reinterpret_cast<void*>(1), 0, nullptr, 0, nullptr), S_OK);
    DWORD timeout = 30000;
    EXPECT_EQ(device->Escape(0x8000, &timeout, sizeof timeout, nullptr, 0, nullptr), S_OK);
    EXPECT_LT(device->Escape(0x1234, nullptr, 0, nullptr, 0, nullptr), 0);
}

TEST_F(Fronts, BadInputIsAnErrorNotACrash) {
    IStiDevice* device = m_object->Device();
    auto* wild = reinterpret_cast<void*>(0x10);
    std::vector<std::uint8_t> reply(72, 0);
    DWORD returned = 0;
    EXPECT_LT(device->Escape(1, nullptr, 0, nullptr, 0, nullptr), 0);
    EXPECT_LT(device->Escape(1, wild, 32, nullptr, 0, nullptr), 0);
    EXPECT_LT(device->Escape(1, wild, 24, reply.data(), 72, &returned), 0);
    EXPECT_LT(device->Escape(2, wild, 0, nullptr, 0, nullptr), 0);
    EXPECT_LT(device->Escape(0x8001, nullptr, 0, nullptr, 0, nullptr), 0);
    EXPECT_LT(device->Escape(1, reply.data(), 8, wild, 72, &returned), 0);
    // A packed request whose data length passes the end of what was sent: a check condition.
    simcore::PackedRequest header{};
    header.direction = 2;
    header.cdb[0] = 0x2A;
    header.cdbLength = 10;
    header.dataLength = 100000;
    EXPECT_EQ(device->Escape(1, &header, sizeof header, reply.data(), 72, &returned), S_OK);
    std::uint32_t status = 0;
    std::memcpy(&status, reply.data(), 4);
    EXPECT_EQ(status, 4u);
    EXPECT_EQ(returned, 72u) << "the whole out size, also after an error";
}

TEST_F(Fronts, EveryPathCarriesTheSameRawBytes) {
    const struct {
        int dpi;
        bool colour;
        int bits;
        bool duplex;
    } modes[] = {{300, false, 8, false}, {600, true, 12, true}};
    for (const auto& m : modes) {
        const auto reference = CoreBytes(m.dpi, m.colour, m.bits, m.duplex);
        ASSERT_FALSE(reference.empty());
        sim::Control::Reset();
        ASSERT_TRUE(sim::Control::LoadSheets({kBars, kBars, kBars}));
        EXPECT_TRUE(ScanOnePage(m_object->Packed(), m.dpi, m.colour, m.bits, m.duplex) == reference)
            << "packed, " << m.dpi;
#ifndef _WIN64
        EXPECT_TRUE(ScanOnePage(m_object->Native(), m.dpi, m.colour, m.bits, m.duplex) == reference)
            << "native, " << m.dpi;
        Aspi aspi;
        ASSERT_TRUE(aspi.Ok());
        EXPECT_TRUE(ScanOnePage(aspi.Target(), m.dpi, m.colour, m.bits, m.duplex) == reference)
            << "ASPI, " << m.dpi;
#endif
    }
    const auto log = sim::Control::CommandLog();
    ASSERT_FALSE(log.empty());
#ifdef _WIN64
    EXPECT_EQ(log.back().front, 's');
#else
    EXPECT_EQ(log.back().front, 'A');
#endif
}

TEST_F(Fronts, ACheckConditionLeavesItsSenseForRequestSense) {
    auto packed = m_object->Packed();
    const auto failed = packed({0x55, 0, 0, 0, 0, 0}, 0, 0, {});
    EXPECT_EQ(failed.status, 4u);
    ASSERT_EQ(failed.sense.size(), 14u) << "fetched with REQUEST SENSE";
    EXPECT_EQ(failed.sense[2] & 0x0F, 5);
    EXPECT_EQ(failed.sense[12], 0x20);
    const auto log = sim::Control::CommandLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back().cdb[0], 0x03);
}

TEST_F(Fronts, InjectedFaultsReachTheHost) {
    auto packed = m_object->Packed();
    ASSERT_TRUE(sim::Control::FaultAtCommand(1, {simcore::FaultKind::Sense, simcore::sense::kJam}));
    EXPECT_EQ(packed({0, 0, 0, 0, 0, 0}, 0, 0, {}).status, 4u);
    ASSERT_TRUE(sim::Control::FaultAtCommand(1, {simcore::FaultKind::LostReply, {}}));
    const auto lost = packed({0, 0, 0, 0, 0, 0}, 0, 0, {});
    EXPECT_EQ(lost.status, 0u) << "no reply: the host copies nothing";
    sim::Control::Unplug();
    EXPECT_NE(packed({0, 0, 0, 0, 0, 0}, 0, 0, {}).status, 1u);
    sim::Control::PlugIn();
    EXPECT_EQ(packed({0, 0, 0, 0, 0, 0}, 0, 0, {}).status, 1u);
}

TEST_F(Fronts, TheDeviceAnswersFromAnyThread) {
    IStiDevice* device = m_object->Device();
    HRESULT results[2] = {E_FAIL, E_FAIL};
    DWORD answers[2] = {7, 7};
    std::thread first([&] { results[0] = device->Escape(2, &answers[0], 0, nullptr, 0, nullptr); });
    std::thread second([&] {
        results[1] = device->LockDevice(1000);
        device->UnLockDevice();
        answers[1] = 0;
    });
    first.join();
    second.join();
    EXPECT_EQ(results[0], S_OK);
    EXPECT_EQ(answers[0], 0u);
    EXPECT_EQ(results[1], S_OK);
}

#ifndef _WIN64
TEST_F(Fronts, TheAspiAdapterDescribesItselfAndOnlyTargetThreeAnswers) {
    Aspi aspi;
    ASSERT_TRUE(aspi.Ok());
    EXPECT_EQ(aspi.m_support(), 0x0101u) << "completed, one adapter";
    std::uint8_t inquiry[60] = {};
    inquiry[1] = 4;
    EXPECT_EQ(aspi.m_send(inquiry), 1u);
    EXPECT_EQ(inquiry[1], 1);
    EXPECT_NE(inquiry[9], 0xFF) << "the adapter's SCSI id";
    EXPECT_NE(inquiry[26], 0) << "an identifier";
    std::uint32_t largest = 0, pages = 0;
    std::memcpy(&largest, inquiry + 46, 4);
    std::memcpy(&pages, inquiry + 50, 4);
    EXPECT_EQ(largest, 1u << 20);
    EXPECT_EQ(pages, 257u) << "4096-byte pages plus one";

    const auto absent = aspi.Target(4)({0x12, 0, 0, 0, 36, 0}, 1, 36, {});
    EXPECT_EQ(absent.status, 0x82u);
    EXPECT_EQ(absent.data, std::vector<std::uint8_t>(36, 0x62)) << "the buffer is left as it was";
    for (std::uint8_t command : {3, 7, 8}) {
        std::uint8_t block[96] = {command};
        EXPECT_EQ(aspi.m_send(block), 1u) << int(command);
    }
    std::uint8_t bogus[96] = {0x42};
    EXPECT_EQ(aspi.m_send(bogus), 0x80u);
    EXPECT_EQ(aspi.m_send(reinterpret_cast<void*>(0x10)), 0x80u) << "a wild block is refused";

    wchar_t path[MAX_PATH] = L"";
    ::GetModuleFileNameW(::GetModuleHandleW(L"wnaspi32.dll"), path, MAX_PATH);
    DWORD ignored = 0;
    std::vector<std::uint8_t> version(::GetFileVersionInfoSizeW(path, &ignored));
    ASSERT_FALSE(version.empty());
    ASSERT_TRUE(::GetFileVersionInfoW(path, 0, static_cast<DWORD>(version.size()), version.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    ASSERT_TRUE(::VerQueryValueW(version.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
    EXPECT_EQ(fixed->dwFileVersionMS, (4u << 16) | 60u) << "4.60: the page count at 50 counts";
}
#endif
