#pragma once
// A scripted device behind the three callbacks, speaking the wire as the simulated scanner does:
// raw lines laid out by the sensor arrangement (each segment right to left), pages that end with a
// short read carrying ILI and the residue, sense handed over inside the failing call.

#include <atomic>
#include <cstdint>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

#include "Exports.h"

namespace fake {

/// Pixel value of the sheet at (x, y) of one side, 0..255.
using Sheet = std::function<std::uint8_t(int x, int y, int side)>;

struct Scanner {
    /// Where the driver hands sense data over: the library's SetSenseData.
    static inline int(VLM_STDCALL* senseSink)(const std::uint8_t*, std::uint32_t) = &::SetSenseData;

    Sheet sheet = [](int x, int y, int) {
        return static_cast<std::uint8_t>((x * 7 + y * 3) & 0xFF);
    };
    /// When set, the colour planes of a page differ: sample of (x, y, side, plane 0 red .. 2 blue).
    std::function<std::uint8_t(int, int, int, int)> colour;
    int pages = 1;            // sheets in the feeder
    int failAfterLines = -1;  // a jam after this many lines of sheet failSheet (3/80/01)
    int failSheet = 1;
    bool failSilently = false;       // the failure hands no sense over (a time-out, unplugged)
    std::uint32_t extraResidue = 0;  // added to the residue of a page end
    std::vector<std::uint8_t> lightCurves;  // the block at 0x10080000 (empty: no curves)
    int memoryReads = 0;
    int flatbedPolls = 0;                // READs of the flatbed state
    int flatbedReadyAfter = -1;          // polls before the flatbed reports its area; -1 never
    std::int32_t sensorOffset = 0;       // front to back, micrometres; positive delays the back
    std::vector<std::uint8_t> commands;  // opcodes seen
    // Device state.
    std::vector<std::uint8_t> window;
    std::vector<std::uint8_t> readControl;
    std::vector<std::uint8_t> filterControl;
    std::vector<std::uint8_t> page;  // current page's bytes
    std::size_t sent = 0;
    int sheetsFed = 0;
    bool scanning = false;

    static Scanner*& Current() {
        static Scanner* s = nullptr;
        return s;
    }

    int Xres() const { return (window[10] << 8) | window[11]; }
    int Yres() const { return (window[12] << 8) | window[13]; }
    std::uint32_t Be32(std::size_t o) const {
        return (std::uint32_t{window[o]} << 24) | (window[o + 1] << 16) | (window[o + 2] << 8) |
               window[o + 3];
    }
    bool Duplex() const {
        return readControl.size() > 6 && (readControl[6] == 2 || readControl[6] == 3);
    }
    bool Colour() const { return window[33] == 5; }

    // The sensor model of the simulated device: the level that calibration inverts.
    bool sensor = false;  // page samples follow the sensor model (else sheet values as they are)
    int calibration = 0;  // 0 a page scan; 0xFF dark, 0xFE lit calibration scan
    std::uint8_t adjust[32] = {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1};
    int adjustWrites = 0;
    int calibrationScans = 0;
    bool failPaperSize = false;  // READ of the paper size fails without sense
    bool failMargin = false;     // READ of the margin result fails without sense (unplugged)
    int paperSizeReads = 0;
    std::uint8_t panelKeys[8] = {};  // answered to the next panel read, then cleared
    std::atomic<int> panelReads{0};
    std::vector<std::uint32_t> imageReads;  // lengths of the page reads asked for
    int failCalibrationScan = 0;  // the calibration scan of this count jams (3/80/01); 0 none
    /// Asked about every write before the device takes it: a non-zero answer fails the write with
    /// that result and no sense, and the device keeps its state.
    std::function<int(const std::uint8_t* cdb, const std::uint8_t* data, std::uint32_t len)>
        writeFault;

    static double Profile(int x, int side) {
        return 0.7 + 0.3 * ((x * 37 + side * 11) % 101) / 100.0;
    }
    int Level(double reflectance, int x, int side, int plane) const {
        const int o = side == 0 ? 0 : 16;
        const int gain = adjust[o], offset = adjust[o + 2];
        const int colourPlane = Colour() ? plane : 1;
        const int drive = (adjust[o + 4 + 2 * colourPlane] << 8) | adjust[o + 5 + 2 * colourPlane];
        const double a = (3.0 * gain + 656) / (351 - gain);
        const double m = Colour() ? 1.0 : 15.0 / 8;
        const double r = Xres() == 600 ? 1600 : 800;
        const double light = reflectance * Profile(x, side) * drive * 1150 / r * m;
        const double level = a * (light + (100 - offset) * 400 / 156.0);
        return static_cast<int>(std::clamp(std::lround(level), 0L, 4095L));
    }
    /// When set, the 12-bit level of every sample of a calibration scan in place of the sensor
    /// model: (pixel, side, plane, 0xFF dark or 0xFE lit).
    std::function<int(int x, int side, int plane, int kind)> reference;

    int Sample(int x, int y, int side, int plane) {
        if (calibration != 0 && reference) return reference(x, side, plane, calibration);
        if (calibration == 0xFF) return Level(0, x, side, plane);
        if (calibration == 0xFE) return Level(1, x, side, plane);
        // The side that the sensor offset delays starts later on the page.
        const int delay = OffsetLines();
        const int row =
            (sensorOffset > 0 && side == 1) || (sensorOffset < 0 && side == 0) ? y - delay : y;
        if (row < 0 || row >= WindowLines()) return 8;  // dark background
        if (colour) return colour(x, row, side, plane);
        const int v = sheet(x, row, side);
        return sensor ? Level(v / 255.0, x, side, plane) >> 4 : v;
    }

    /// One raw line of one plane: the inverse of the arrangement table, groups of 3 or 6 samples.
    void RawLine(int y, int plane, std::vector<std::uint8_t>& out) {
        const bool hi = Xres() == 600;
        const int t = hi ? 1872 : 936, b = hi ? 22 : 11, c = hi ? 468 : 234;
        const int n = 3 * t - 2 * b - c;
        const int stride = Duplex() ? 6 : 3;
        std::vector<int> line(static_cast<std::size_t>(t) * stride, calibration ? 0 : 0xEE);
        struct Seg {
            int right, middle, left;
        };
        const Seg one{1, 0, 2}, front{4, 2, 5}, back{0, 3, 1};
        for (int side = 0; side < (Duplex() ? 2 : 1); ++side) {
            const Seg s = !Duplex() ? one : side == 0 ? front : back;
            auto px = [&](int x) { return Sample(x, y, side, plane); };
            for (int g = 0; g <= t - b - 1; ++g) line[g * stride + s.left] = px(t - b - 1 - g);
            for (int g = 0; g <= t - c - 1; ++g)
                line[g * stride + s.middle] = px(2 * t - b - c - 1 - g);
            for (int g = b; g <= t - 1; ++g) line[g * stride + s.right] = px(n - 1 + b - g);
        }
        if (window[34] == 12) {
            for (std::size_t i = 0; i + 1 < line.size(); i += 2) {
                const int p = line[i], q = line[i + 1];
                out.push_back(static_cast<std::uint8_t>(p & 0xFF));
                out.push_back(static_cast<std::uint8_t>((p >> 8) | ((q & 0xF) << 4)));
                out.push_back(static_cast<std::uint8_t>(q >> 4));
            }
        } else {
            for (int v : line) out.push_back(static_cast<std::uint8_t>(v));
        }
    }

    bool renderOnce = false;  // a sheet that repeats is rendered once (benchmarks)
    std::vector<std::uint8_t> rendered;

    int WindowLines() const {
        return static_cast<int>(static_cast<std::uint64_t>(Be32(26)) * Yres() / 1200);
    }
    int OffsetLines() const { return Duplex() ? std::abs(sensorOffset) * Yres() / 25400 : 0; }

    void RenderPage() {
        if (renderOnce && !calibration && !rendered.empty()) {
            page = rendered;
            sent = 0;
            return;
        }
        page.clear();
        const int lines = calibration ? 64 : WindowLines() + OffsetLines();
        for (int y = 0; y < lines; ++y) {
            for (int plane = 0; plane < (Colour() ? 3 : 1); ++plane) RawLine(y, plane, page);
        }
        if (renderOnce && !calibration) rendered = page;
        sent = 0;
    }

    static void Sense(int key, int asc, int ascq, bool ili = false, std::uint32_t residue = 0) {
        std::uint8_t s[14] = {0xF0};
        s[2] = static_cast<std::uint8_t>(key | (ili ? 0x20 : 0));
        s[3] = residue >> 24;
        s[4] = residue >> 16;
        s[5] = residue >> 8;
        s[6] = static_cast<std::uint8_t>(residue);
        s[12] = static_cast<std::uint8_t>(asc);
        s[13] = static_cast<std::uint8_t>(ascq);
        senseSink(s, 14);
    }

    int Read(const std::uint8_t* cdb, std::uint8_t* buf, std::uint32_t len) {
        commands.push_back(cdb[0]);
        std::memset(buf, 0, len);
        switch (cdb[0]) {
        case 0x12:
            if (cdb[1] & 1) {  // capability page
                std::uint8_t page[48] = {};
                page[5] = 600 >> 8;
                page[6] = 600 & 0xFF;
                page[7] = 600 >> 8;
                page[8] = 600 & 0xFF;
                page[20] = 0;
                page[21] = 0;
                page[22] = 5616 >> 8;
                page[23] = 5616 & 0xFF;
                page[24] = 0;
                page[25] = 0;
                page[26] = 8400 >> 8;
                page[27] = 8400 & 0xFF;
                if (flatbedReadyAfter >= 0 && flatbedPolls > flatbedReadyAfter) {
                    page[42] = 10208 >> 8;  // the flatbed's area, once it is ready
                    page[43] = 10208 & 0xFF;
                    page[46] = 14028 >> 8;
                    page[47] = 14028 & 0xFF;
                }
                std::memcpy(buf, page, std::min<std::uint32_t>(len, 48));
            } else {
                const char text[] = "        VELMO   QX-410          2.00";
                std::memcpy(buf + 0, text, std::min<std::size_t>(len, sizeof text - 1));
            }
            return 0;
        case 0xD5:
            if (len > 4) buf[4] = cdb[2] & 0x3F;
            return 0;
        case 0x3B: {  // device memory: the light-curve block, all FF when it holds none
            const std::uint32_t address = (cdb[2] << 24) | (cdb[3] << 16) | (cdb[4] << 8) | cdb[5];
            std::memset(buf, 0xFF, len);
            ++memoryReads;
            for (std::uint32_t i = 0; i < len; ++i) {
                const std::uint64_t at = std::uint64_t{address} + i - 0x10080000;
                if (at < lightCurves.size()) buf[i] = lightCurves[at];
            }
            return 0;
        }
        case 0x28:
            if (cdb[2] == 0x8B) {  // flatbed state
                ++flatbedPolls;
                return 0;
            }
            if (cdb[2] == 0x8C && len >= 4) {  // service data: the sensor offset first
                const auto v = static_cast<std::uint32_t>(sensorOffset);
                buf[0] = static_cast<std::uint8_t>(v >> 24);
                buf[1] = static_cast<std::uint8_t>(v >> 16);
                buf[2] = static_cast<std::uint8_t>(v >> 8);
                buf[3] = static_cast<std::uint8_t>(v);
                return 0;
            }
            break;
        default:
            return 0;
        }
        const int type = cdb[2];
        if (type == 0x80 && cdb[5] == 4) {
            ++paperSizeReads;
            if (failPaperSize) return 1;
        }
        if (type == 0x80 && cdb[5] == 1 && failMargin) return 1;
        if (type == 0x84) {
            ++panelReads;
            std::memcpy(buf, panelKeys, std::min<std::uint32_t>(len, 8));
            std::fill(std::begin(panelKeys), std::end(panelKeys), 0);
            return 0;
        }
        if (type != 0) return 0;  // results, service data: zeros
        if (!calibration) imageReads.push_back(len);
        if (!scanning) {
            Sense(5, 0x2C, 0);
            return 1;
        }
        if (calibration && calibrationScans == failCalibrationScan) {
            Sense(3, 0x80, 0x01);
            return 1;
        }
        if (page.empty() && calibration) {
            RenderPage();
        } else if (page.empty()) {
            if (sheetsFed >= pages) {
                Sense(3, 0x3A, 0);
                return 1;
            }
            ++sheetsFed;
            RenderPage();
        }
        const std::size_t lineBytes = page.size() / std::max(1, WindowLines() + OffsetLines());
        if (failAfterLines >= 0 && sheetsFed == failSheet &&
            sent + len > static_cast<std::size_t>(failAfterLines) * lineBytes) {
            if (!failSilently) Sense(3, 0x80, 0x01);
            return 1;
        }
        const std::size_t n = std::min<std::size_t>(len, page.size() - sent);
        std::memcpy(buf, page.data() + sent, n);
        sent += n;
        if (n < len) {
            page.clear();
            const bool batch = readControl.size() > 10 && (readControl[10] & 0x40);
            if (!batch) scanning = false;
            Sense(0, 0, 0, true, static_cast<std::uint32_t>(len - n) + extraResidue);
            return 1;
        }
        return 0;
    }

    int Write(const std::uint8_t* cdb, const std::uint8_t* data, std::uint32_t len) {
        commands.push_back(cdb[0]);
        if (writeFault) {
            if (const int r = writeFault(cdb, data, len); r != 0) return r;
        }
        if (cdb[0] == 0x24 && data[8] == 0) window.assign(data, data + len);
        if (cdb[0] == 0xD6 && len > 4 && (data[4] & 0x3F) == 0x32)
            readControl.assign(data, data + len);
        if (cdb[0] == 0xD6 && len > 4 && (data[4] & 0x3F) == 0x36)
            filterControl.assign(data, data + len);
        if (cdb[0] == 0x1B) {
            scanning = true;
            page.clear();
            calibration = len > 0 && data[0] >= 0xFE ? data[0] : 0;
            if (calibration) ++calibrationScans;
        }
        if (cdb[0] == 0xE1 && len >= 32) {
            std::memcpy(adjust, data, 32);
            ++adjustWrites;
        }
        return 0;
    }

    int None(const std::uint8_t* cdb, std::uint32_t) {
        commands.push_back(cdb[0]);
        if (cdb[0] == 0x31 && (cdb[1] & 7) == 0 && calibration) {
            calibration = 0;
            scanning = false;
            page.clear();
        }
        return 0;
    }

    static int VLM_STDCALL WriteProc(const std::uint8_t* c, const std::uint8_t* d, std::uint32_t l,
                                     void*) {
        return Current()->Write(c, d, l);
    }
    static int VLM_STDCALL ReadProc(const std::uint8_t* c, std::uint8_t* d, std::uint32_t l,
                                    void*) {
        return Current()->Read(c, d, l);
    }
    static int VLM_STDCALL NoneProc(const std::uint8_t* c, std::uint32_t l, void*) {
        return Current()->None(c, l);
    }

    vscan::DriverInformation Record(std::uint32_t maxTransfer = 0x10000) {
        Current() = this;
        return {&WriteProc, &ReadProc, &NoneProc, this, maxTransfer};
    }
};

}  // namespace fake
