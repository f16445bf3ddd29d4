// The virtual scanner as the driver speaks to it: command blocks with their data (windows,
// scan-mode pages, gamma tables, rescan and discard bytes) and the page reads after SCAN, over the
// simulated scanner's device behind the three callbacks. The input is a list of commands; each
// starts with a byte that chooses its kind.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Exports.h"
#include "FuzzInput.h"
#include "Host.h"
#include "../sim/core/Rig.h"
#include "testsupport/CommandLength.h"
#include "testsupport/ImagingEntries.h"
#include "vlmip/vlmip.h"

namespace {

// What one input may read: a few small pages, so that an input stays quick.
constexpr std::size_t kReadBudget = 2u << 20;

/// The device behind the callbacks; the library's scan threads call it too, so it is locked as
/// the driver's SCSI lock does.
struct Device {
    simtest::Rig rig;
    std::mutex lock;

    static Device*& Current() {
        static Device* device = nullptr;
        return device;
    }
    int Run(const std::uint8_t* cdb, simcore::Direction direction,
            std::span<const std::uint8_t> out, std::span<std::uint8_t> in) {
        std::vector<std::uint8_t> sense;
        {
            std::lock_guard guard(lock);
            const simcore::Command command{
                {cdb, testsupport::CommandLength(cdb[0])}, direction, out, in};
            if (rig.Execute(command).outcome == simcore::Outcome::Good) return 0;
            sense = rig.Sense();
        }
        ::SetSenseData(sense.data(), static_cast<std::uint32_t>(sense.size()));
        return -4561;
    }
    static int VLM_STDCALL Write(const std::uint8_t* cdb, const std::uint8_t* data, std::uint32_t n,
                                 void*) {
        return Current()->Run(cdb, simcore::Direction::Out, {data, n}, {});
    }
    static int VLM_STDCALL Read(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t n,
                                void*) {
        return Current()->Run(cdb, simcore::Direction::In, {}, {data, n});
    }
    static int VLM_STDCALL None(const std::uint8_t* cdb, std::uint32_t, void*) {
        return Current()->Run(cdb, simcore::Direction::None, {}, {});
    }
};

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

int Write(std::initializer_list<std::uint8_t> cdb, const Bytes& data) {
    const Bytes block(cdb);
    return ExecWrite(block.data(), data.data(), static_cast<std::uint32_t>(data.size()));
}

/// A window page as the driver builds it, its fields from the input.
Bytes Window(fuzz::Input& in) {
    Bytes w(8 + 48, 0);
    w[7] = 48;
    w[8] = static_cast<std::uint8_t>(in.Pick(8) == 0 ? in.Byte() : in.Pick(4));
    const std::uint16_t resolutions[] = {100, 150, 200, 300, 400, 600, 1200};
    const std::uint16_t xres = resolutions[in.Pick(7)], yres = resolutions[in.Pick(7)];
    w[10] = xres >> 8, w[11] = xres & 0xFF, w[12] = yres >> 8, w[13] = yres & 0xFF;
    Put32(w, 14, in.Pick(2) ? in.Word() : in.Dword());
    Put32(
        w, 18,
        in.Pick(2) ? static_cast<std::uint32_t>(static_cast<std::int16_t>(in.Word())) : in.Dword());
    Put32(w, 22, in.Pick(2) ? in.Word() % 11300 : in.Dword());
    Put32(w, 26, in.Pick(2) ? in.Word() % 17000 : in.Dword());
    const auto rest = in.Bytes(26);  // brightness to the end, as they come
    std::copy(rest.begin(), rest.end(), w.begin() + 30);
    w[33] = in.Pick(2) ? (in.Byte() & 1 ? 5 : 2) : w[33];
    return w;
}

void Run(fuzz::Input& in, std::size_t& budget) {
    switch (in.Pick(10)) {
    case 0: {  // any command block with data out
        Bytes cdb = in.Vector(10);
        cdb.resize(10);
        const Bytes data = in.Vector(in.Word() % 0x200);
        ExecWrite(cdb.data(), data.data(), static_cast<std::uint32_t>(data.size()));
        break;
    }
    case 1: {  // any command block with data in
        Bytes cdb = in.Vector(10);
        cdb.resize(10);
        Bytes buffer(std::min<std::size_t>(in.Word(), budget));
        budget -= buffer.size();
        ExecRead(cdb.data(), buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        break;
    }
    case 2: {
        Bytes cdb = in.Vector(10);
        cdb.resize(10);
        ExecNone(cdb.data(), 10);
        break;
    }
    case 3: {
        const Bytes w = Window(in);
        Write({0x24, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(w.size()), 0}, w);
        break;
    }
    case 4: {  // a scan-mode page
        const std::uint8_t codes[] = {0x30, 0x32, 0x36, 0xB2};
        Bytes page = in.Vector(20);
        page.resize(20);
        page[4] = codes[in.Pick(4)];
        Write({0xD6, 0x10, 0, 0, 20, 0}, page);
        break;
    }
    case 5: {
        const Bytes ids = in.Vector(in.Pick(3) + 1);
        Write({0x1B, 0, 0, 0, static_cast<std::uint8_t>(ids.size()), 0}, ids);
        break;
    }
    case 6: {  // READ: image data, the result pages and the service data
        const std::uint8_t types[] = {0x00, 0x80, 0xA0, 0x8C, 0x8B, 0x88};
        const std::uint16_t qualifiers[] = {0, 1, 4, 100, 101};
        const std::uint8_t type = types[in.Pick(6)];
        const std::uint16_t qualifier = qualifiers[in.Pick(5)];
        const std::size_t length = std::min<std::size_t>(in.Dword() % 0x40000, budget);
        budget -= length;
        Bytes buffer(length);
        const std::uint8_t cdb[10] = {0x28,
                                      0,
                                      type,
                                      0,
                                      static_cast<std::uint8_t>(qualifier >> 8),
                                      static_cast<std::uint8_t>(qualifier),
                                      static_cast<std::uint8_t>(length >> 16),
                                      static_cast<std::uint8_t>(length >> 8),
                                      static_cast<std::uint8_t>(length),
                                      0};
        ExecRead(cdb, buffer.data(), static_cast<std::uint32_t>(length));
        break;
    }
    case 7: {  // OBJECT POSITION: unload, load and the others
        const std::uint8_t cdb[10] = {0x31, in.Byte(), 0, 0, in.Byte(), 0, 0, 0, 0, 0};
        ExecNone(cdb, 10);
        break;
    }
    case 8: {  // RESCAN or DISCARD of the kept page
        const Bytes side = in.Vector(1 + in.Pick(2));
        Write({in.Byte() & 1 ? std::uint8_t{0xC3} : std::uint8_t{0xC4}, 0, 0, 0,
               static_cast<std::uint8_t>(side.size()), 0},
              side);
        break;
    }
    default: {  // SEND of a gamma table
        const Bytes table = in.Vector(in.Word() % 0x300);
        const std::uint8_t kind = in.Byte();
        const std::uint32_t n = static_cast<std::uint32_t>(table.size());
        Write({0x2A, 0, 0x03, 0, kind, 0, static_cast<std::uint8_t>(n >> 16),
               static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n), 0},
              table);
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    Device device;
    Device::Current() = &device;
    const int sheets = 1 + in.Pick(3);
    for (int i = 0; i < sheets; ++i) {
        const auto pattern = static_cast<simcore::PatternId>(in.Pick(3));
        const int width = 1200 + in.Word() % 10000;
        const int length = 1200 + in.Word() % 16000;
        const double skew = static_cast<std::int8_t>(in.Byte()) / 20.0;
        device.rig.Load(simcore::MakeSheet(simcore::PatternFace(pattern),
                                           simcore::PatternFace(simcore::PatternId::Plain), width,
                                           length, skew));
    }
    vscan::MemoryHost& host = vscan::DefaultHost();
    host.Reset();
    testsupport::RegisterImagingEntries();
    // No calibration: it takes seconds, and its own commands are not the input's.
    host.WriteSwitch(vscan::Key::General, "CancelAdjustImageSensor", 1);
    host.WriteSwitch(vscan::Key::Filter, "CancelSRGB", 1);
    CreateVirtualScan();
    const vscan::DriverInformation record{&Device::Write, &Device::Read, &Device::None, &device,
                                          0x40000};
    if (SetDriverInformation(&record) == 1) {
        Bytes units(20, 0);
        units[4] = 0x03;  // the measurement-units page, in 1/1200 inch
        units[5] = 6;
        units[8] = 1200 >> 8;
        units[9] = 1200 & 0xFF;
        Write({0x15, 0x10, 0, 0, 20, 0}, units);
        std::size_t budget = kReadBudget;
        for (int commands = 0; !in.Empty() && commands < 100 && budget > 0; ++commands)
            Run(in, budget);
    }
    DestroyVirtualScan();
    Device::Current() = nullptr;
    return 0;
}
