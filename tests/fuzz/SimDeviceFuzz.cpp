// The simulated scanner at the wire: the command blocks, windows, scan-mode pages and page reads
// that a host sends, in any order, over sheets of any size. The input is a list of commands; each
// starts with a byte that chooses its kind.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzInput.h"
#include "../sim/core/Rig.h"
#include "simcore/Bytes.h"

namespace {

// What one input may read of pages: enough for a few small pages, little enough to stay quick.
constexpr std::size_t kReadBudget = 4u << 20;

/// A command block of the opcode's length, the rest of its bytes from the input.
std::vector<std::uint8_t> Block(fuzz::Input& in, std::uint8_t opcode) {
    const bool ten = (opcode >= 0x20 && opcode < 0x60) || opcode >= 0xE0;
    std::vector<std::uint8_t> cdb(ten ? 10 : 6, 0);
    cdb[0] = opcode;
    const auto bytes = in.Bytes(cdb.size() - 1);
    std::copy(bytes.begin(), bytes.end(), cdb.begin() + 1);
    return cdb;
}

void Run(simtest::Rig& rig, fuzz::Input& in, std::size_t& budget) {
    switch (in.Pick(9)) {
    case 0: {  // any command, any data
        const std::uint8_t opcode = in.Byte();
        const auto cdb = Block(in, opcode);
        const auto direction = static_cast<simcore::Direction>(in.Pick(3));
        std::vector<std::uint8_t> out = in.Vector(in.Word() % 0x400);
        std::vector<std::uint8_t> back(std::min<std::size_t>(in.Word(), budget));
        budget -= back.size();
        simcore::Command c{cdb, direction, out, back};
        rig.Execute(c);
        break;
    }
    case 1: {  // a window as the library sends it, its fields from the input
        const int id = in.Pick(4) == 0 ? in.Byte() : in.Pick(2);
        const int xRes = in.Byte() & 1 ? 600 : 300;
        const int yRes = in.Word();
        const auto top = static_cast<std::int32_t>(in.Dword());
        const auto length = static_cast<std::int32_t>(in.Dword());
        const bool colour = in.Byte() & 1;
        const int bits = in.Byte() & 1 ? 12 : 8;
        rig.SetWindow(id, xRes, yRes, top, length, colour, bits);
        break;
    }
    case 2: {  // a window's raw bytes
        std::vector<std::uint8_t> data = in.Vector(in.Byte());
        rig.Out({0x24, 0, 0, 0, 0, 0, 0, 0, static_cast<int>(data.size()), 0}, data);
        break;
    }
    case 3: {
        const std::uint8_t flags = in.Byte();
        rig.ReadControl(flags, in.Byte());
        break;
    }
    case 4: {
        std::vector<std::uint8_t> page = in.Vector(20);
        page.resize(20);
        rig.DefinePage(page);
        break;
    }
    case 5: {
        std::vector<std::uint8_t> ids = in.Vector(in.Pick(4));
        rig.Scan(ids);
        break;
    }
    case 6: {  // image or result reads of the length asked
        const std::size_t length = std::min<std::size_t>(in.Dword() % 0x40000, budget);
        budget -= length;
        const int type = in.Byte();
        rig.Read(type, in.Word(), length);
        break;
    }
    case 7:
        rig.ObjectPosition(in.Byte());
        break;
    default: {  // another sheet in the feeder, of any size
        const int width = static_cast<std::int16_t>(in.Word());
        const int length = static_cast<std::int16_t>(in.Word());
        const auto pattern = static_cast<simcore::PatternId>(in.Pick(3));
        const double skew = static_cast<std::int8_t>(in.Byte()) / 10.0;
        if (rig.State().feederCount < 4)
            rig.Load(simcore::MakeSheet(simcore::PatternFace(pattern), {}, width, length, skew));
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    simtest::Rig rig;
    std::size_t budget = kReadBudget;
    for (int commands = 0; !in.Empty() && commands < 200 && budget > 0; ++commands)
        Run(rig, in, budget);
    return 0;
}
