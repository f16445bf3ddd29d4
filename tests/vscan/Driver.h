/*
 * Wraps the exports in a table of function pointers and drives them through one object.
 * Constructing a Driver resets the host, creates and binds the library and sends the measurement
 * units; destroying it shuts the library down. In between, a test sends the scan mode pages with
 * Setup, the windows with SetWindow, starts with Scan and collects each side with ReadPage. The
 * host settings and the device's sense sink are shared by the whole process, so two Drivers alive
 * at once would disturb each other.
 */
#pragma once
// Plays the driver against the library's exports: binds it to a scripted device and sends the
// commands of a batch. The exports are the linked ones or those of the built library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Exports.h"
#include "FakeScanner.h"
#include "Host.h"
#include "testsupport/ImagingEntries.h"
#include "vlmip/vlmip.h"

namespace rig {

/// The eleven exports, as the driver binds them.
struct Api {
    // The types are taken from the declared exports, so a changed signature breaks the build here
    // and not the call at run time.
    decltype(&::ExecWrite) ExecWrite;
    decltype(&::ExecRead) ExecRead;
    decltype(&::ExecNone) ExecNone;
    decltype(&::CreateVirtualScan) CreateVirtualScan;
    decltype(&::DestroyVirtualScan) DestroyVirtualScan;
    decltype(&::SetSenseData) SetSenseData;
    decltype(&::GetSenseData) GetSenseData;
    decltype(&::SetDriverInformation) SetDriverInformation;
    static Api Linked() {
        // Entries are matched to the fields by position, so both lists must keep the same order.
        return {&::ExecWrite,          &::ExecRead,     &::ExecNone,     &::CreateVirtualScan,
                &::DestroyVirtualScan, &::SetSenseData, &::GetSenseData, &::SetDriverInformation};
    }
};

using Bytes = std::vector<std::uint8_t>;

// Positions and sizes are in the units the Driver constructor sets, 1200 to the inch: a width of
// 10200 is 8.5 inches, or 2550 pixels at 300 dpi.
struct Window {
    int id = 0, xres = 300, yres = 300, ulx = 0, uly = 0, width = 10200, length = 1200;
    int composition = 2, bits = 8, brightness = 128, contrast = 128;
};

// Lays out an 8-byte header and a 48-byte descriptor, big-endian; fields not written stay zero.
// The default width 10200 is 0x27D8, so bytes 22 to 25 become 0, 0, 0x27, 0xD8.
inline Bytes WindowBytes(const Window& w) {
    Bytes b(8 + 48, 0);
    auto be32 = [&](int o, std::uint32_t v) {
        b[o] = v >> 24;
        b[o + 1] = v >> 16;
        b[o + 2] = v >> 8;
        b[o + 3] = static_cast<std::uint8_t>(v);
    };
    b[7] = 48;
    b[8] = static_cast<std::uint8_t>(w.id);
    b[10] = w.xres >> 8;
    b[11] = w.xres & 0xFF;
    b[12] = w.yres >> 8;
    b[13] = w.yres & 0xFF;
    be32(14, w.ulx);
    be32(18, w.uly);
    be32(22, w.width);
    be32(26, w.length);
    b[30] = static_cast<std::uint8_t>(w.brightness);
    b[32] = static_cast<std::uint8_t>(w.contrast);
    b[33] = static_cast<std::uint8_t>(w.composition);
    b[34] = static_cast<std::uint8_t>(w.bits);
    return b;
}

/// Plays the driver: binds the library and sends the commands of a batch.
struct Driver {
    Api api;
    fake::Scanner device;
    std::vector<int> notified;

    // Uses EXPECT because gtest's fatal assertions cannot be used in a constructor; a failed
    // binding is reported and the test goes on. A record passed as other replaces that of the fake
    // scanner.
    explicit Driver(bool calibrate = false, Api with = Api::Linked(),
                    const vscan::DriverInformation* other = nullptr)
        : api(with) {
        // Set before the binding, which already sends commands whose failure the device must be
        // able to report.
        fake::Scanner::senseSink = api.SetSenseData;
        vscan::DefaultHost().Reset();
        testsupport::RegisterImagingEntries();
        if (std::getenv("VSCAN_TRACE") != nullptr)
            vscan::DefaultHost().WriteSwitch(vscan::Key::Library, "WriteLog", 1);
        device.sensor = calibrate;
        if (!calibrate)
            vscan::DefaultHost().WriteSwitch(vscan::Key::General, "CancelAdjustImageSensor", 1);
        vscan::DefaultHost().WriteSwitch(vscan::Key::Filter, "CancelSRGB", 1);
        EXPECT_EQ(api.CreateVirtualScan(), 1);
        const vscan::DriverInformation record = other != nullptr ? *other : device.Record();
        EXPECT_EQ(api.SetDriverInformation(&record), 1);
        const std::uint8_t modeSelect[6] = {0x15, 0x10, 0, 0, 20, 0};
        Bytes units(20, 0);
        units[4] = 0x03;  // the measurement-units page
        units[5] = 6;
        units[8] = 1200 >> 8;
        units[9] = 1200 & 0xFF;
        EXPECT_EQ(api.ExecWrite(modeSelect, units.data(), 20), 0);
    }
    // Runs before the members are destroyed, so the device still exists while the library shuts
    // down.
    ~Driver() { api.DestroyVirtualScan(); }

    // Offsets count from the start of the 20 bytes, header included, and must stay below 20. A
    // pair is written after the code, so one for offset 4 would replace it.
    int DefinePage(int code, std::initializer_list<std::pair<int, int>> bytes) {
        Bytes page(20, 0);
        page[4] = static_cast<std::uint8_t>(code);
        for (auto [o, v] : bytes) page[o] = static_cast<std::uint8_t>(v);
        const std::uint8_t cdb[6] = {0xD6, 0x10, 0, 0, 20, 0};
        return api.ExecWrite(cdb, page.data(), 20);
    }
    /// Read control: sides 0 front, 2 both; filter mode 3 keeps tones as scanned.
    void Setup(int scanSide, bool batch = false, int edge = 0, bool resampling = false) {
        EXPECT_EQ(DefinePage(0x32, {{6, scanSide}, {10, batch ? 0x40 : 0}}), 0);
        EXPECT_EQ(DefinePage(0x36, {{7, edge}, {15, 3}, {16, 3}}), 0);
        EXPECT_EQ(DefinePage(0x30, {{9, resampling ? 0x08 : 0}}), 0);
    }
    int SetWindow(const Window& w) {
        Bytes data = WindowBytes(w);
        // The data is 8 + 48 = 56 bytes, which fits the single length byte used here.
        const std::uint8_t cdb[10] = {
            0x24, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(data.size()), 0};
        return api.ExecWrite(cdb, data.data(), static_cast<std::uint32_t>(data.size()));
    }
    int Scan(std::initializer_list<std::uint8_t> ids = {0}) {
        Bytes list(ids);
        const std::uint8_t cdb[6] = {0x1B, 0, 0, 0, static_cast<std::uint8_t>(list.size()), 0};
        return api.ExecWrite(cdb, list.data(), static_cast<std::uint32_t>(list.size()));
    }
    /// RESCAN (side 0 front, 1 back) or DISCARD of the kept page.
    int Resample(std::uint8_t opcode, std::uint8_t side) {
        // The side travels as the one data byte; the block carries only the operation code and
        // that length.
        const std::uint8_t cdb[6] = {opcode, 0, 0, 0, 1, 0};
        return api.ExecWrite(cdb, &side, 1);
    }
    /// Reads one page side until the short read; answers its bytes (empty on another failure).
    Bytes ReadPage(int* failure = nullptr) {
        Bytes page;
        const std::uint32_t chunk = 0x8000;
        for (;;) {
            Bytes buffer(chunk);
            const std::uint8_t cdb[10] = {
                0x28, 0, 0, 0, 0, 0, chunk >> 16, (chunk >> 8) & 0xFF, chunk & 0xFF, 0};
            const int r = api.ExecRead(cdb, buffer.data(), chunk);
            if (r == 0) {
                page.insert(page.end(), buffer.begin(), buffer.end());
                continue;
            }
            std::uint8_t sense[14] = {};
            api.GetSenseData(sense, 14);
            const std::uint32_t residue =
                (sense[3] << 24) | (sense[4] << 16) | (sense[5] << 8) | sense[6];
            // The residue is what was not delivered: 0x7000 of 0x8000 leaves 4096 bytes to append.
            // The bound keeps the subtraction from wrapping. A page that ends exactly on a chunk
            // gives a residue of 0x8000 and adds nothing.
            if (r == -4999 && (sense[2] & 0x20) && residue <= chunk) {
                page.insert(page.end(), buffer.begin(), buffer.begin() + (chunk - residue));
                return page;
            }
            // Packs key, code and qualifier into one number: 5, 0x2C, 0x00 becomes 0x052C00.
            // Chunks read before the failure are dropped.
            if (failure != nullptr) *failure = (sense[2] & 0x0F) << 16 | sense[12] << 8 | sense[13];
            return {};
        }
    }
};

}  // namespace rig
