/*
 * Builds SCSI command blocks, runs them on a simulated device and hands back what a host would
 * see, so that tests can work at the level of single commands. The named commands fill in a block
 * and pass it to one of three senders, for data in, data out or no data, which call Execute and
 * copy the reply into an Answer. The device object is made anew for each command, so whatever must
 * last between commands lives in the state record, the sheet source, the page cache and the clock.
 * Tests also change that state directly, to load paper, arm faults or move time.
 */
#pragma once
// A device in a plain state record, spoken to at the wire as a host would.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "simcore/Bytes.h"
#include "simcore/Device.h"
#include "simcore/Wire.h"

namespace simtest {

using simcore::Outcome;

class FakeClock : public simcore::Clock {
public:
    std::uint64_t NowMs() override { return now; }
    // Time moves only when a test adds to this value, so waits are exact and take no real time.
    std::uint64_t now = 1000;
};

struct Answer {
    Outcome outcome = Outcome::Good;
    // The count of bytes the device delivered. After a check condition it may be less than
    // data.size(), so it has to be consulted before data is used.
    std::uint32_t transferred = 0;
    std::vector<std::uint8_t> data;
    // Not zero when the device put the command off; it must then be sent again after this many
    // milliseconds.
    std::uint32_t retryAfterMs = 0;
};

class Rig : public simcore::CommandSink {
public:
    // PowerOn fills the new record before any command can reach it.
    Rig() : m_state(new simcore::DeviceState) { simcore::PowerOn(*m_state); }
    ~Rig() override { delete m_state; }

    simcore::DeviceState& State() { return *m_state; }

    simcore::Reply Execute(const simcore::Command& c) override { return Device().Execute(c); }
    simcore::Reply Refuse(const simcore::Command& c, simcore::Sense why) override {
        return Device().Refuse(c, why);
    }

    /// A command with data in (`length` bytes asked for).
    Answer In(std::initializer_list<int> cdb, std::size_t length) {
        const auto block = Block(cdb);
        Answer a;
        // The buffer gets its full length before the command is built, because the device writes
        // straight into it. Bytes that it does not write stay 0xEE.
        a.data.assign(length, 0xEE);
        simcore::Command c{block, simcore::Direction::In, {}, a.data};
        Take(Execute(c), a);
        return a;
    }
    /// A command with data out.
    Answer Out(std::initializer_list<int> cdb, const std::vector<std::uint8_t>& data) {
        const auto block = Block(cdb);
        simcore::Command c{block, simcore::Direction::Out, data, {}};
        Answer a;
        Take(Execute(c), a);
        return a;
    }
    Answer None(std::initializer_list<int> cdb) {
        const auto block = Block(cdb);
        simcore::Command c{block, simcore::Direction::None, {}, {}};
        Answer a;
        Take(Execute(c), a);
        return a;
    }
    /// REQUEST SENSE: key, ASC, ASCQ of the last check condition.
    std::vector<std::uint8_t> Sense() { return In({0x03, 0, 0, 0, 14, 0}, 14).data; }

    // Commands a host sends, by name.
    Answer Read(int type, int qualifier, std::size_t length) {
        // The length goes into three bytes, high byte first: 2808 is sent as 00 0A F8. It must
        // stay below 2^24, since higher bits would be lost from the block.
        return In(
            {0x28, 0, type, 0, qualifier >> 8, qualifier & 0xFF, static_cast<int>(length >> 16),
             static_cast<int>((length >> 8) & 0xFF), static_cast<int>(length & 0xFF), 0},
            length);
    }
    Answer Send(int type, int qualifier, const std::vector<std::uint8_t>& data) {
        const std::size_t n = data.size();
        return Out({0x2A, 0, type, 0, qualifier >> 8, qualifier & 0xFF, static_cast<int>(n >> 16),
                    static_cast<int>((n >> 8) & 0xFF), static_cast<int>(n & 0xFF), 0},
                   data);
    }
    Answer Scan(std::vector<std::uint8_t> windows) {
        return Out({0x1B, 0, 0, 0, static_cast<int>(windows.size()), 0}, windows);
    }
    Answer ObjectPosition(int function) { return None({0x31, function, 0, 0, 0, 0, 0, 0, 0, 0}); }
    Answer DefinePage(std::vector<std::uint8_t> page) {
        // The block announces 20 bytes whatever is passed in, so the page must have exactly that
        // size.
        return Out({0xD6, 0x10, 0, 0, 20, 0}, page);
    }
    Answer SetAdjust(const std::vector<std::uint8_t>& adjust) {
        return Out({0xE1, 0, 0, 0, 0, 0, 0, 0, 0x20, 0}, adjust);
    }

    /// SET WINDOW for identifier `id` as the virtual scanner sends it: left 0, full width.
    Answer SetWindow(int id, int xRes, int yRes, int top, int length, bool colour, int bits) {
        std::vector<std::uint8_t> d(52, 0);
        // 44 is the length of the one window descriptor that follows the 8-byte header, 52 bytes
        // in all.
        simcore::PutBE16(d, 6, 44);
        d[8] = static_cast<std::uint8_t>(id);
        simcore::PutBE16(d, 10, xRes);
        simcore::PutBE16(d, 12, yRes);
        // A top above the sheet is negative and travels as two's complement: -472 becomes
        // 0xFFFFFE28.
        simcore::PutBE32(d, 18, static_cast<std::uint32_t>(top));
        // 11232 units at 300 dpi are 2808 samples, the full raw line of 936 groups of 3.
        simcore::PutBE32(d, 22, 11232);
        simcore::PutBE32(d, 26, static_cast<std::uint32_t>(length));
        d[33] = colour ? 5 : 2;
        d[34] = static_cast<std::uint8_t>(bits);
        return Out({0x24, 0, 0, 0, 0, 0, 0, 0, 52, 0}, d);
    }
    /// Page 0x32 with the given flags in byte 10 (0x40 BATCH, 0x20 AUTO_SIZE) and scan side.
    Answer ReadControl(std::uint8_t flags, std::uint8_t side = 0) {
        std::vector<std::uint8_t> page(20, 0);
        page[4] = 0x32;
        // 14 bytes follow this one, which with the 4-byte header and the 2 bytes of page code and
        // length makes 20.
        page[5] = 14;
        page[6] = side;
        page[7] = 1;
        page[10] = flags;
        return DefinePage(page);
    }
    void Load(const simcore::SheetSpec& sheet, int count = 1) {
        // The sheets are put straight into the state, so no command is counted or logged. They are
        // added behind those already there, and the total must fit the feeder array.
        for (int i = 0; i < count; ++i) m_state->feeder[m_state->feederCount++] = sheet;
    }
    /// Reads the image of one page in READs of `chunk` bytes until the short one.
    std::vector<std::uint8_t> ReadPage(std::size_t chunk, Outcome* last = nullptr) {
        std::vector<std::uint8_t> page;
        for (;;) {
            Answer a = Read(0, 0, chunk);
            // On a short READ the buffer keeps its full requested size, so only the transferred
            // bytes are taken; the rest is 0xEE filler.
            page.insert(page.end(), a.data.begin(), a.data.begin() + a.transferred);
            // Any outcome but Good ends the loop, a jam or a lost reply as much as the end of the
            // page. A caller that needs to tell them apart passes last or reads the sense.
            if (a.outcome != Outcome::Good) {
                if (last) *last = a.outcome;
                return page;
            }
        }
    }

    FakeClock clock;
    simcore::PatternSource sheets;
    simcore::PageCache pages;

private:
    // The device object holds references to these members or works on them for one command, so a
    // change that a test makes to the state or the clock counts from the next command on.
    simcore::Device Device() { return simcore::Device(*m_state, sheets, pages, clock); }
    static std::vector<std::uint8_t> Block(std::initializer_list<int> cdb) {
        std::vector<std::uint8_t> b;
        for (int v : cdb) b.push_back(static_cast<std::uint8_t>(v));
        return b;
    }
    static void Take(const simcore::Reply& r, Answer& a) {
        a.outcome = r.outcome;
        a.transferred = r.transferred;
        a.retryAfterMs = r.retryAfterMs;
        // Data is cut to the delivered length only on success. After a check condition it keeps
        // the requested length.
        if (a.data.size() > r.transferred && r.outcome == Outcome::Good)
            a.data.resize(r.transferred);
    }
    // Owned by the rig: allocated in the constructor and freed in the destructor.
    simcore::DeviceState* m_state;
};

/// Key, ASC and ASCQ of a sense answer.
struct KeyCode {
    int key, asc, ascq;
    bool operator==(const KeyCode&) const = default;
};
inline KeyCode KeyOf(const std::vector<std::uint8_t>& sense) {
    // The key is the low half of byte 2. The mask drops flags such as 0x20, which marks a short
    // READ. The sense must have at least 14 bytes.
    return {sense[2] & 0x0F, sense[12], sense[13]};
}

}  // namespace simtest
