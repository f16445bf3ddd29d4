// The virtual scanner library, loaded by its bare name as the driver loads it, drives the
// simulated scanner through STI.DLL: calibration and a page, each side speaking its own half of
// the wire.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "../fronts/Transport.h"
#include "sim/Control.h"
#include "simcore/Bytes.h"

using namespace simtest;

namespace {

using WriteProc = int(__stdcall*)(const std::uint8_t*, const std::uint8_t*, std::uint32_t, void*);
using ReadProc = int(__stdcall*)(const std::uint8_t*, std::uint8_t*, std::uint32_t, void*);
using NoneProc = int(__stdcall*)(const std::uint8_t*, std::uint32_t, void*);

/// The record through which a driver hands the library its device: three callbacks, the driver's
/// pointer and the largest transfer.
struct DriverRecord {
    WriteProc write;
    ReadProc read;
    NoneProc none;
    void* driver;
    std::uint32_t maxTransfer;
};
static_assert(sizeof(DriverRecord) == 20);

struct Library {
    HMODULE module = ::LoadLibraryW(L"VlmVSMirva.dll");
    ~Library() {
        if (module) ::FreeLibrary(module);
    }
    template <typename T>
    T Bind(const char* name) {
        return reinterpret_cast<T>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
    }
};

/// The driver's part: every command of the library goes to the device through the escape, a
/// failure hands the device's sense to the library.
struct Driver {
    Transport transport;
    int(__stdcall* setSense)(const std::uint8_t*, std::uint32_t) = nullptr;

    static std::size_t CdbLength(std::uint8_t opcode) {
        static constexpr std::size_t kByGroup[] = {6, 10, 10, 0, 0, 12, 6, 10};
        return kByGroup[opcode >> 5];
    }
    int Run(const std::uint8_t* cdb, int direction, std::uint8_t* data, std::uint32_t length) {
        const std::vector<std::uint8_t> block(cdb, cdb + CdbLength(cdb[0]));
        const std::vector<std::uint8_t> out = direction == 2
                                                  ? std::vector<std::uint8_t>(data, data + length)
                                                  : std::vector<std::uint8_t>{};
        const Exchange e = transport(block, direction, length, out);
        if (direction == 1 && !e.data.empty())
            std::memcpy(data, e.data.data(), std::min<std::size_t>(length, e.data.size()));
        if (e.status == 1) return 0;
        if (e.sense.size() >= 14) setSense(e.sense.data(), 14);
        return 1;
    }
    static int __stdcall Write(const std::uint8_t* cdb, const std::uint8_t* data,
                               std::uint32_t length, void* self) {
        return static_cast<Driver*>(self)->Run(cdb, 2, const_cast<std::uint8_t*>(data), length);
    }
    static int __stdcall Read(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length,
                              void* self) {
        return static_cast<Driver*>(self)->Run(cdb, 1, data, length);
    }
    static int __stdcall None(const std::uint8_t* cdb, std::uint32_t, void* self) {
        return static_cast<Driver*>(self)->Run(cdb, 0, nullptr, 0);
    }
};

void SetSwitch(const wchar_t* subkey, const wchar_t* name, DWORD value) {
    std::wstring key = L"Software\\Velmo Electronics Inc.\\VlmVScan\\VlmVSMirva\\";
    key += subkey;
    ::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_DWORD, &value, sizeof value);
}

std::vector<std::uint8_t> Page(std::uint8_t code,
                               std::initializer_list<std::pair<int, int>> bytes) {
    std::vector<std::uint8_t> page(20, 0);
    page[4] = code;
    page[5] = 14;
    for (auto [at, v] : bytes) page[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(v);
    return page;
}

/// One batch through the library: bind, set up, calibrate and scan; answers each side's page.
struct Batch {
    int scanSide = 0;     // page 0x32: 0 front, 2 both
    int composition = 2;  // 2 grey, 5 colour
    int dpi = 300;
    std::vector<std::vector<std::uint8_t>> pages;
    std::string failure;

    void Run(Library& library, StillImage& sti) {
        auto create = library.Bind<int(__stdcall*)()>("CreateVirtualScan");
        auto destroy = library.Bind<int(__stdcall*)()>("DestroyVirtualScan");
        auto bind = library.Bind<int(__stdcall*)(const DriverRecord*)>("SetDriverInformation");
        auto execWrite =
            library.Bind<int(__stdcall*)(const std::uint8_t*, const std::uint8_t*, std::uint32_t)>(
                "ExecWrite");
        auto execRead =
            library.Bind<int(__stdcall*)(const std::uint8_t*, std::uint8_t*, std::uint32_t)>(
                "ExecRead");
        auto getSense = library.Bind<int(__stdcall*)(std::uint8_t*, std::uint32_t)>("GetSenseData");
        Driver driver{
            sti.Packed(),
            library.Bind<int(__stdcall*)(const std::uint8_t*, std::uint32_t)>("SetSenseData")};
        if (!(create && destroy && bind && execWrite && execRead && getSense && driver.setSense)) {
            failure = "exports missing";
            return;
        }
        create();
        const DriverRecord record{&Driver::Write, &Driver::Read, &Driver::None, &driver, 1 << 20};
        if (bind(&record) != 1) failure = "SetDriverInformation failed";
        const auto write = [&](std::vector<std::uint8_t> cdb, std::vector<std::uint8_t> data) {
            return execWrite(cdb.data(), data.data(), static_cast<std::uint32_t>(data.size()));
        };
        std::vector<std::uint8_t> units(12, 0);
        units[4] = 3;
        units[5] = 6;
        simcore::PutBE16(units, 8, 1200);
        write({0x15, 0x10, 0, 0, 12, 0}, units);
        write({0xD6, 0x10, 0, 0, 20, 0}, Page(0x32, {{6, scanSide}, {7, 1}, {10, 0x40}}));
        write({0xD6, 0x10, 0, 0, 20, 0}, Page(0x36, {{15, 3}, {16, 3}}));
        write({0xD6, 0x10, 0, 0, 20, 0}, Page(0x30, {}));
        for (int id = 0; id < (scanSide == 2 ? 2 : 1); ++id) {
            std::vector<std::uint8_t> window(52, 0);
            simcore::PutBE16(window, 6, 44);
            window[8] = static_cast<std::uint8_t>(id);
            simcore::PutBE16(window, 10, dpi);
            simcore::PutBE16(window, 12, dpi);
            simcore::PutBE32(window, 22, 10200);
            simcore::PutBE32(window, 26, 1200);
            window[30] = window[32] = 128;
            window[33] = static_cast<std::uint8_t>(composition);
            window[34] = 8;
            write({0x24, 0, 0, 0, 0, 0, 0, 0, 52, 0}, window);
        }
        const std::vector<std::uint8_t> ids =
            scanSide == 2 ? std::vector<std::uint8_t>{0, 1} : std::vector<std::uint8_t>{0};
        if (write({0x1B, 0, 0, 0, static_cast<std::uint8_t>(ids.size()), 0}, ids) != 0)
            failure = "SCAN failed";
        for (int side = 0; side < (scanSide == 2 ? 2 : 1) && failure.empty(); ++side) {
            std::vector<std::uint8_t> page;
            const std::uint32_t chunk = 0x8000;
            for (;;) {
                std::vector<std::uint8_t> buffer(chunk);
                const std::uint8_t cdb[10] = {0x28, 0, 0, 0, 0, 0, 0, chunk >> 8, 0, 0};
                const int r = execRead(cdb, buffer.data(), chunk);
                if (r == 0) {
                    page.insert(page.end(), buffer.begin(), buffer.end());
                    continue;
                }
                std::uint8_t sense[14] = {};
                getSense(sense, 14);
                const std::uint32_t residue = simcore::GetBE32({sense, 14}, 3);
                if (!(sense[2] & 0x20) || residue > chunk) {
                    failure = "READ failed with sense " + std::to_string(sense[2] & 0x0F) + "/" +
                              std::to_string(sense[12]) + "/" + std::to_string(sense[13]);
                    break;
                }
                page.insert(page.end(), buffer.begin(), buffer.begin() + (chunk - residue));
                break;
            }
            pages.push_back(page);
        }
        destroy();
    }
};

/// The inside of a page of `width` x 300 lines with `samples` bytes a pixel: the sheet's own
/// edges left out, since a letter sheet fills the window to the pixel.
std::pair<int, int> InnerRange(const std::vector<std::uint8_t>& page, std::size_t width,
                               std::size_t samples) {
    int low = 255, high = 0;
    for (std::size_t y = 2; y < 298; ++y) {
        for (std::size_t x = 4 * samples; x < (width - 4) * samples; ++x) {
            const int v = page[y * width * samples + x];
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    return {low, high};
}

}  // namespace

TEST(Road, TheLibraryCalibratesTheDeviceAndWhitePaperComesOutFlat) {
    Library library;
    ASSERT_NE(library.module, nullptr) << "VlmVSMirva.dll of the stage";
    StillImage sti;
    ASSERT_TRUE(sti.Ok()) << sti.Error();
    SetSwitch(L"Filter", L"CancelSRGB", 1);
    const struct {
        const char* what;
        int scanSide, composition, low, high;
    } cases[] = {{"grey, one side", 0, 2, 241, 245},
                 {"grey, both sides", 2, 2, 241, 245},
                 {"colour, both sides", 2, 5, 250, 255}};
    for (const auto& c : cases) {
        sim::Control::Reset();
        const auto white = simcore::MakeSheet(simcore::PatternFace(simcore::PatternId::Plain),
                                              simcore::PatternFace(simcore::PatternId::Plain));
        ASSERT_TRUE(sim::Control::LoadSheets({white}));
        Batch batch;
        batch.scanSide = c.scanSide;
        batch.composition = c.composition;
        batch.Run(library, sti);
        ASSERT_TRUE(batch.failure.empty()) << c.what << ": " << batch.failure;
        const std::size_t samples = c.composition == 5 ? 3 : 1;
        for (const auto& page : batch.pages) {
            ASSERT_EQ(page.size(), 2550u * 300 * samples) << c.what;
            const auto [low, high] = InnerRange(page, 2550, samples);
            EXPECT_GE(low, c.low) << c.what;
            EXPECT_LE(high, c.high) << c.what;
        }
        const auto log = sim::Control::CommandLog();
        const auto scans = std::count_if(log.begin(), log.end(), [](const simcore::LogEntry& e) {
            return e.cdb[0] == 0x1B && e.outcome == simcore::Outcome::Good;
        });
        EXPECT_EQ(scans, 9) << c.what << ": eight calibration scans and the page";
    }
}

TEST(Road, AJamInsideTheSheetReachesTheDriverWithItsSense) {
    Library library;
    ASSERT_NE(library.module, nullptr);
    StillImage sti;
    ASSERT_TRUE(sti.Ok()) << sti.Error();
    sim::Control::Reset();
    ASSERT_TRUE(sim::Control::LoadSheets(
        {simcore::MakeSheet(simcore::PatternFace(simcore::PatternId::Plain))}));
    ASSERT_TRUE(
        sim::Control::FaultInSheet(1, {simcore::FaultKind::Sense, simcore::sense::kJam}, 500));
    Batch batch;
    batch.Run(library, sti);
    EXPECT_EQ(batch.failure, "READ failed with sense 3/128/0");
}
