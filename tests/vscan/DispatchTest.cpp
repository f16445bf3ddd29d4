// The command dispatcher seen from outside: which device call each command the library does not
// emulate reaches, with which bytes, and what the commands it refuses answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "Exports.h"

namespace {

// Names the device callback that received a command, so that a test can tell whether it left the
// library by the right one of the three.
enum class Call { None, Read, Write };

// One command as a callback received it. The block and the written data are copied, since the
// pointers are not ours once the callback returns; data is kept to compare addresses, not to be
// read later.
struct Seen {
    Call call;
    std::vector<std::uint8_t> cdb;  // the command block as the device got it
    // Stays 0 for reads and writes, whose callbacks are handed no block length.
    std::uint32_t cdbLength;        // no-data calls only
    const void* data;
    std::uint32_t length;
    // Stays empty for reads, where the buffer is still to be filled when the device is called.
    std::vector<std::uint8_t> bytes;  // the data as the device got it
};

/// A device that answers every command with success and keeps what it was sent.
struct Recorder {
    // Static because the callbacks are plain functions and ignore their context argument. It
    // outlives a test, so a test clears it before counting.
    static inline std::vector<Seen> seen;
    /// GET SCAN MODE fails this many times, handing over this sense (key, code, qualifier).
    static inline int scanModeFailures = 0;
    // Read puts these three into sense bytes 2, 12 and 13, in this order.
    static inline std::uint8_t failureSense[3] = {};
    /// The block's bytes: the group of its operation code tells its length.
    static std::vector<std::uint8_t> Block(const std::uint8_t* cdb) {
        // Operation codes below 0x20 and the five listed ones give 6 bytes, the rest 10: 0xD5
        // copies 6 and 0x25 copies 10. A new six-byte command from 0x20 up must be added here, or
        // the copy runs past its block.
        return {cdb, cdb + (cdb[0] < 0x20 || cdb[0] == 0xC6 || cdb[0] == 0xD5 || cdb[0] == 0xD6 ||
                                    cdb[0] == 0xD8 || cdb[0] == 0xD9
                                ? 6
                                : 10)};
    }
    static int VLM_STDCALL Write(const std::uint8_t* cdb, const std::uint8_t* data,
                                 std::uint32_t length, void*) {
        // The data is copied during the call, so a page that the library sends from a buffer of
        // its own can still be compared afterwards.
        seen.push_back({Call::Write, Block(cdb), 0, data, length, {data, data + length}});
        return 0;
    }
    static int VLM_STDCALL Read(const std::uint8_t* cdb, std::uint8_t* buffer, std::uint32_t length,
                                void*) {
        // Recorded before the failure is decided, so a failed GET SCAN MODE counts as a reading
        // too.
        seen.push_back({Call::Read, Block(cdb), 0, buffer, length, {}});
        if (cdb[0] == 0xD5 && scanModeFailures > 0) {
            --scanModeFailures;
            std::uint8_t sense[14] = {0xF0, 0, failureSense[0]};
            sense[12] = failureSense[1];
            sense[13] = failureSense[2];
            // The sense is handed over before the callback returns its failure, so the library
            // already has it when it sees the 1.
            SetSenseData(sense, sizeof sense);
            return 1;
        }
        return 0;
    }
    static int VLM_STDCALL None(const std::uint8_t* cdb, std::uint32_t cdbLength, void*) {
        seen.push_back({Call::None, Block(cdb), cdbLength, nullptr, 0, {}});
        return 0;
    }
};

// Counts the recorded commands whose first byte is the operation code, failed ones included.
int Count(std::uint8_t opcode) {
    int n = 0;
    for (const Seen& s : Recorder::seen) n += s.cdb[0] == opcode ? 1 : 0;
    return n;
}

// Builds the record that binds the library to Recorder, with the callbacks in the order write,
// read, no-data.
vscan::DriverInformation Record() {
    // Static so that its address stays good after the return; the callbacks never look at it.
    static int context;
    return {&Recorder::Write, &Recorder::Read, &Recorder::None, &context, 0x10000};
}

// Turns the value into a word so that a failed comparison prints something readable.
std::string Name(Call c) { return c == Call::None ? "none" : c == Call::Read ? "read" : "write"; }

// Binds once, then sends each row through one of the exports and compares what Recorder kept. The
// rows share one binding, so a row must not depend on the answer of an earlier one.
TEST(Dispatch, CommandsTheLibraryDoesNotEmulateReachTheDeviceUnchangedOrAreRefused) {
    const vscan::DriverInformation record = Record();
    ASSERT_EQ(CreateVirtualScan(), 1);
    ASSERT_EQ(SetDriverInformation(&record), 1);

    // The export the test calls, as opposed to Call, the device callback it should end in.
    enum class Entry { None, Read, Write };
    // Each command, its answer, and whether and how it reaches the device.
    constexpr int kSent = 0;  // the device's answer
    // An empty data column means a buffer of 32 zero bytes. In refused rows the call column is not
    // looked at.
    const struct {
        const char* what;
        std::vector<std::uint8_t> cdb;
        Entry entry;
        std::vector<std::uint8_t> data;  // DEFINE SCAN MODE pages and SEND tables
        int answer;
        bool sent;
        Call call;
    } cases[] = {
        {"TEST UNIT READY", {0x00, 0, 0, 0, 0, 0}, Entry::None, {}, kSent, true, Call::None},
        {"REQUEST SENSE", {0x03, 0, 0, 0, 18, 0}, Entry::Read, {}, kSent, true, Call::Read},
        {"RESERVE UNIT", {0x16, 0, 0, 0, 0, 0}, Entry::None, {}, kSent, true, Call::None},
        {"RELEASE UNIT", {0x17, 0, 0, 0, 0, 0}, Entry::None, {}, kSent, true, Call::None},
        {"MODE SENSE", {0x1A, 0, 0x3C, 0, 20, 0}, Entry::Read, {}, kSent, true, Call::Read},
        {"RECEIVE DIAGNOSTIC", {0x1C, 0, 0, 0, 8, 0}, Entry::Read, {}, kSent, true, Call::Read},
        {"SEND DIAGNOSTIC", {0x1D, 0x04, 0, 0, 0, 0}, Entry::None, {}, kSent, true, Call::None},
        {"GET WINDOW",
         {0x25, 0, 0, 0, 0, 0, 0, 0, 52, 0},
         Entry::Read,
         {},
         kSent,
         true,
         Call::Read},
        {"GET SCAN MODE", {0xD5, 0, 0x32, 0, 20, 0}, Entry::Read, {}, kSent, true, Call::Read},
        {"STOP BATCH", {0xD8, 0, 0, 0, 0, 0}, Entry::None, {}, kSent, true, Call::None},
        {"SLEEP CONTROL", {0xD9, 0, 0, 0, 0, 0}, Entry::None, {}, kSent, true, Call::None},
        {"GET ADJUST DATA",
         {0xE0, 0, 0, 0, 0, 0, 0, 0, 32, 0},
         Entry::Read,
         {},
         kSent,
         true,
         Call::Read},
        {"SET ADJUST DATA",
         {0xE1, 0, 0, 0, 0, 0, 0, 0, 32, 0},
         Entry::Write,
         {},
         kSent,
         true,
         Call::Write},
        {"READ type 0x86",
         {0x28, 0, 0x86, 0, 0, 0, 0, 0, 8, 0},
         Entry::Read,
         {},
         kSent,
         true,
         Call::Read},
        {"READ type 0x90",
         {0x28, 0, 0x90, 0, 0, 0, 0, 0, 8, 0},
         Entry::Read,
         {},
         kSent,
         true,
         Call::Read},
        {"READ 0x80 qualifier 2",
         {0x28, 0, 0x80, 0, 0, 2, 0, 0, 16, 0},
         Entry::Read,
         {},
         -1,
         false,
         Call::Read},
        {"SEND type 5",
         {0x2A, 0, 0x05, 0, 0, 0, 0, 0, 8, 0},
         Entry::Write,
         {},
         kSent,
         true,
         Call::Write},
        {"OBJECT POSITION type 2",
         {0x31, 0x02, 0, 0, 0, 0, 0, 0, 0, 0},
         Entry::None,
         {},
         kSent,
         true,
         Call::None},
        {"OBJECT POSITION type 5",
         {0x31, 0x05, 0, 0, 0, 0, 0, 0, 0, 0},
         Entry::None,
         {},
         kSent,
         true,
         Call::None},
        {"DEFINE SCAN MODE page 0x3A",
         {0xD6, 0x10, 0, 0, 20, 0},
         Entry::Write,
         {0, 0, 0, 0, 0x3A, 14, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
         kSent,
         true,
         Call::Write},
        {"DEFINE SCAN MODE page 0x34",
         {0xD6, 0x10, 0, 0, 20, 0},
         Entry::Write,
         {0, 0, 0, 0, 0x34, 14, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4},
         kSent,
         true,
         Call::Write},
        {"service in 0x29",
         {0xFF, 0, 0x29, 0, 0, 0, 0, 0, 8, 0},
         Entry::Read,
         {},
         kSent,
         true,
         Call::Read},
        {"service in 0xCF",
         {0xFF, 0, 0xCF, 0, 0, 0, 0, 0, 8, 0},
         Entry::Read,
         {},
         kSent,
         true,
         Call::Read},
        {"service out 0x48",
         {0xFF, 0, 0x48, 0, 0, 0, 0, 0, 8, 0},
         Entry::Write,
         {},
         kSent,
         true,
         Call::Write},
        {"service out 0x5F",
         {0xFF, 0, 0x5F, 0, 0, 0, 0, 0, 8, 0},
         Entry::Write,
         {},
         kSent,
         true,
         Call::Write},
        {"service none 0x65",
         {0xFF, 0, 0x65, 0, 0, 0, 0, 0, 0, 0},
         Entry::None,
         {},
         kSent,
         true,
         Call::None},
        {"service none 0xFC",
         {0xFF, 0, 0xFC, 0, 0, 0, 0, 0, 0, 0},
         Entry::None,
         {},
         kSent,
         true,
         Call::None},
        {"service 0x30",
         {0xFF, 0, 0x30, 0, 0, 0, 0, 0, 0, 0},
         Entry::None,
         {},
         -1,
         false,
         Call::None},
        {"CHECK SCAN SIZE", {0xC6, 0, 0, 0, 0, 0}, Entry::None, {}, -4996, false, Call::None},
        {"GET IMPRINTER",
         {0xE4, 0, 0, 0, 0, 0, 0, 0, 8, 0},
         Entry::Read,
         {},
         -4996,
         false,
         Call::Read},
        {"SET IMPRINTER",
         {0xE5, 0, 0, 0, 0, 0, 0, 0, 8, 0},
         Entry::Write,
         {},
         -4996,
         false,
         Call::Write},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the commands of the binding and of the row before, so that the count of one below
        // belongs to this row alone.
        Recorder::seen.clear();
        const std::vector<std::uint8_t>& cdb = c.cdb;
        // The buffer may be longer than the block asks for: REQUEST SENSE names 18 bytes but is
        // given 32, and the device is expected to get the 32.
        std::vector<std::uint8_t> data = c.data.empty() ? std::vector<std::uint8_t>(32) : c.data;
        const auto cdbLength = static_cast<std::uint32_t>(c.cdb.size());
        const auto length = static_cast<std::uint32_t>(data.size());
        int answer = 0;
        switch (c.entry) {
        case Entry::None:
            // ExecNone takes the length of the block; the other two take the length of the data
            // and get no block length.
            answer = ExecNone(cdb.data(), cdbLength);
            break;
        case Entry::Read:
            answer = ExecRead(cdb.data(), data.data(), length);
            break;
        case Entry::Write:
            answer = ExecWrite(cdb.data(), data.data(), length);
            break;
        }
        EXPECT_EQ(answer, c.answer);
        // A refused command must leave no trace at the device, whatever its error code; the checks
        // below need a recorded call.
        if (!c.sent) {
            EXPECT_TRUE(Recorder::seen.empty());
            continue;
        }
        // Fatal on purpose, since front() on an empty vector is undefined.
        ASSERT_EQ(Recorder::seen.size(), 1u);
        const Seen& s = Recorder::seen.front();
        EXPECT_EQ(Name(s.call), Name(c.call));
        // Compares length as well as content, so the size Block chose must match the row's block.
        EXPECT_EQ(s.cdb, cdb);
        if (c.call == Call::None) {
            EXPECT_EQ(s.cdbLength, cdbLength);
        } else {
            // A page the library copied comes from its copy; otherwise the driver's own buffer.
            EXPECT_EQ(s.length, length);
            if (c.data.empty()) {
                // The same address shows that the caller's buffer was passed straight through.
                EXPECT_EQ(s.data, data.data());
            } else {
                // For the two pages only the content counts, so the library may send them from a
                // buffer of its own.
                EXPECT_EQ(s.bytes, c.data);
            }
        }
    }
    EXPECT_EQ(DestroyVirtualScan(), 1);
}

// Lets the first GET SCAN MODE of the binding fail. With sense 6/0x29/0x00 the binding starts over
// and succeeds after 1 + 3 = 4 readings; with 3/0x80/0x01 it gives up after that single one.
TEST(Emulation, ScanModesAreReadAgainOnlyAfterAPowerOnReset) {
    const struct {
        std::uint8_t sense[3];
        int bound;
        int scanModeReads;  // the first failure stops the first reading at its first page
    } cases[] = {
        {{6, 0x29, 0x00}, 1, 1 + 3},
        {{3, 0x80, 0x01}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sense[0]);
        Recorder::seen.clear();
        // Read counts this down to 0 on the first failure, so a second attempt succeeds.
        Recorder::scanModeFailures = 1;
        std::copy(std::begin(c.sense), std::end(c.sense), Recorder::failureSense);
        const vscan::DriverInformation record = Record();
        EXPECT_EQ(SetDriverInformation(&record), c.bound);
        EXPECT_EQ(Count(0xD5), c.scanModeReads);
        // Expected to answer 1 even where the binding failed, and lets the next row bind afresh.
        EXPECT_EQ(DestroyVirtualScan(), 1);
    }
    // The counter is static; a failure left over would hit the binding of a later test.
    Recorder::scanModeFailures = 0;
}

TEST(Emulation, KeepsWhatGoesToNoDeviceAndRefusesTheBackOfAFrontScan) {
    const vscan::DriverInformation record = Record();
    ASSERT_EQ(SetDriverInformation(&record), 1);
    // Binding reads the scan modes from the device, so the record is emptied before the commands
    // that must stay inside the library.
    Recorder::seen.clear();
    std::vector<std::uint8_t> window(8 + 64);
    // The descriptor's length, 64; with the 8 header bytes it makes the 72 given in the block and
    // in the call.
    window[7] = 64;
    window[8] = 3;  // a re-sampling window: kept for the host
    const std::uint8_t setWindow[10] = {0x24, 0, 0, 0, 0, 0, 0, 0, 72, 0};
    EXPECT_EQ(ExecWrite(setWindow, window.data(), 72), 0);
    // The page code is 0x32 with its top bit set, 0xB2, unlike the plain 0x32 page sent further
    // down.
    std::uint8_t renewal[20] = {0, 0, 0, 0, 0x80 | 0x32, 14};
    const std::uint8_t defineScanMode[6] = {0xD6, 0x10, 0, 0, 20, 0};
    EXPECT_EQ(ExecWrite(defineScanMode, renewal, 20), 0);
    std::vector<std::uint8_t> gamma(256, 0x40);
    // The second kind is 29 with bit 0x40 set, that is 93. Bytes 6 to 8 of the block give the
    // length big-endian: 0, 1, 0 is 256.
    for (std::uint8_t kind : {7, 29 | 0x40}) {
        const std::uint8_t send[10] = {0x2A, 0, 3, 0, kind, 0, 0, 1, 0, 0};
        EXPECT_EQ(ExecWrite(send, gamma.data(), 256), 0);
    }
    // Four writes were answered with 0 by now, one window, one page and two tables, and none
    // reached a callback.
    EXPECT_TRUE(Recorder::seen.empty());

    std::uint8_t frontOnly[20] = {0, 0, 0, 0, 0x32, 14, 0};
    // Fatal because the refusal below depends on this page having set the scan to the front side.
    ASSERT_EQ(ExecWrite(defineScanMode, frontOnly, 20), 0);
    std::uint8_t back = 1;
    // The block announces one data byte, and that byte names the side: 1 is the back.
    const std::uint8_t rescan[6] = {0xC3, 0, 0, 0, 1, 0};
    EXPECT_EQ(ExecWrite(rescan, &back, 1), -4999);
    std::uint8_t sense[14] = {};
    ASSERT_EQ(GetSenseData(sense, 14), 0);
    // The key is the low four bits; the upper ones carry flags. 5 with 0x2C/0x00 is the SCSI
    // illegal request for a command sequence error.
    EXPECT_EQ(sense[2] & 0x0F, 5);
    EXPECT_EQ(sense[12], 0x2C);
    EXPECT_EQ(sense[13], 0x00);
    EXPECT_EQ(DestroyVirtualScan(), 1);
}

// Creates the library but leaves out SetDriverInformation, so SCAN has no device to read from and
// must answer -1 instead of starting.
TEST(Emulation, AScanBeforeTheLibraryIsBoundHasNoReader) {
    ASSERT_EQ(CreateVirtualScan(), 1);
    const std::uint8_t scan[6] = {0x1B, 0, 0, 0, 1, 0};
    std::uint8_t windows = 0;
    EXPECT_EQ(ExecWrite(scan, &windows, 1), -1);
    EXPECT_EQ(DestroyVirtualScan(), 1);
}

}  // namespace
