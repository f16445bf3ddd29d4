// Calibration of the sensor before a scan: analog offset and gain, lamp drive and the shading
// lines, measured on a few lines of the scanner's internal reference. One pass of eight scans; a
// like scan soon after reuses the result.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <string>

#include "Dumps.h"
#include "Host.h"
#include "Mirva.h"
#include "Trace.h"
#include "common/Format.h"
#include "common/ScopeGuard.h"
#include "Results.h"

namespace vscan {

using W = CVlmWindowData;
using P = CVlmDefineScanModeData;
using A = CVlmAdjustData;

namespace {

// Window ids that ScanAdjustImage sends as the data of the scan command. The offset steps, the
// dark light measurement and the black shading line use this one; the gain step, the lit light
// measurements and the white shading line use the other.
constexpr int kDarkWindow = 255;
constexpr int kLitWindow = 254;
// Passed to GeneralSwitch as the fallback so that Chained can tell an absent switch from one set
// to 0. A switch really set to this value therefore counts as absent.
constexpr std::uint32_t kMissing = 0xFFFFFFFF;
// Lamp drives of a light measurement: off, full, or as the adjust data already holds them.
constexpr int kLampOff = 0;
constexpr int kLampFull = 8191;
// Any negative drive makes MeasureLight leave the LED fields alone, which the reference
// measurement needs because each LED has its own power by then.
constexpr int kKeepDrive = -1;

int Clamp255(long long v) { return static_cast<int>(std::clamp<long long>(v, 0, 255)); }

/// Smallest and largest sample of each plane of an averaged 16-bit line, over its collected width.
struct PlaneStats {
    // Before any sample is seen the minimum is INT_MAX and the maximum 0, so a line without a
    // buffer yields those extremes. The planes count must be at least 1 before Min or Max is
    // called; Measure sets it before it can return.
    int planes = 0;
    int min[3] = {INT_MAX, INT_MAX, INT_MAX};
    int max[3] = {0, 0, 0};
    int Min() const { return *std::min_element(min, min + planes); }
    int Max() const { return *std::max_element(max, max + planes); }
};

// Reads only the first row, so the line must already have been averaged by NormalizeAdjustLine.
// The planes of a colour line lie one after another, sync bytes apart: with a sync of 5100 bytes
// the stride is 2550 samples and the second plane starts at sample 2550.
PlaneStats Measure(const CVlmImageRaster& line) {
    PlaneStats s;
    const ImageInfo& info = line.Info();
    s.planes = info.spp == 3 ? 3 : 1;
    const auto* samples = reinterpret_cast<const std::uint16_t*>(line.GetBuffer());
    if (samples == nullptr) return s;
    const int stride = info.sync / 2;
    for (int p = 0; p < s.planes; ++p) {
        for (int x = 0; x < info.width; ++x) {
            const int v = samples[p * stride + x];
            s.min[p] = std::min(s.min[p], v);
            s.max[p] = std::max(s.max[p], v);
        }
    }
    return s;
}

// Moves the offset by the distance between the measured and the wanted dark level, weighted by the
// current gain. A level above the target raises the offset. With offset 100, gain 0, level 196 and
// target 96 the step is 100 * 351 * 156 / 262400 = 20 after truncation, giving 120.
int OffsetFor(int offset, int gain, int level, int target) {
    return Clamp255(offset + (level - target) * (351 - gain) * 156 / (gain * 1200 + 262400));
}

// Treats the level as proportional to (3 * gain + 656) / (351 - gain) and solves for the gain that
// brings it to the target. Gain 0, level 1000 and target 3685 give 618237360 / 3470360 = 178. A
// level of 0 with a positive target works out at 351 and is clamped to 255. The products are
// formed in 64 bits because they can exceed an int.
int GainFor(int gain, int level, int target) {
    if (level == target) return gain;
    const long long num = static_cast<long long>(target) * (3 * gain + 656) * 351 -
                          static_cast<long long>(level) * (351 - gain) * 656;
    const long long den =
        static_cast<long long>(target) * (3 * gain + 656) + 3LL * level * (351 - gain);
    return den == 0 ? gain : Clamp255(num / den);
}

// The same idea as OffsetFor with the flatbed's own constants. Offset 109, gain 100, level 196 and
// target 96 give a step of 100 * 235 * 1700 / 1371825 = 29, so the new offset is 138.
int FlatbedOffsetFor(int offset, int gain, int level, int target) {
    return Clamp255(offset +
                    static_cast<long long>(level - target) * (335 - gain) * 1700 / 1371825);
}

// The adjust-data bytes that the flatbed names: red, green (grey odd pixels), blue (grey even).
constexpr int kFlatbedGainByte[3] = {0, 1, 16};
// Must stay in the same order as the gain table, because AdjustFlatbed indexes both with one
// colour number and needs the matching gain to work out an offset.
constexpr int kFlatbedOffsetByte[3] = {2, 3, 18};
// These become the last part of a switch name in AdjustFlatbed, for example
// "OffsetAdjTarget.Flatbed.Color.Red", so changing the spelling changes which setting is read.
const char* const kColourNames[3] = {"Red", "Green", "Blue"};

/// Smallest and largest of the odd-numbered (first, third, ...) and even-numbered samples of a
/// grey line.
struct ParityStats {
    int min[2] = {INT_MAX, INT_MAX};
    int max[2] = {0, 0};
};

// Index 0 collects x = 0, 2, 4 and so on, which are the first, third and fifth pixels and so the
// "odd" ones when counting from 1. Like Measure, it looks at the first row only.
ParityStats MeasureParity(const CVlmImageRaster& line) {
    ParityStats s;
    const auto* samples = reinterpret_cast<const std::uint16_t*>(line.GetBuffer());
    if (samples == nullptr) return s;
    for (int x = 0; x < line.Info().width; ++x) {
        const int v = samples[x];
        s.min[x & 1] = std::min(s.min[x & 1], v);
        s.max[x & 1] = std::max(s.max[x & 1], v);
    }
    return s;
}

long long NowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

/// The lamp converter of the light adjustment: how a power becomes a drive value in the mode the
/// driver asked for, and the lamp's limit.
class CLightAdjustModeHandler : public A::CPowerConverter {
public:
    // The colour kind from before the windows were switched to colour for measuring. ConvertPower
    // needs this one, since the windows themselves say colour while the drives are worked out, and
    // EndLightAdjustMode uses it to put the composition back.
    int m_orgColorMode = 0;
    bool m_windowsChanged = false;
    bool m_colorOptions = false;
    int m_xres = 0;
    // One code per side: 0 for no option, 1 to 3 for a dropout colour, 4 to 6 for an emphasis
    // colour, stored as its value plus 3. ClearColourOptions fills it and ConvertPower reads it.
    int m_option[2] = {0, 0};
    struct ColourOptions {
        int dropOut;
        int emphasis;
    };
    ColourOptions m_saved[2] = {};  // the scan-mode page's colours of each side, to put back

    // Colour and dropout scans keep the full power, emphasis takes 8/10 of it and everything else
    // 8/15. A power of 1500 becomes 1500, 1200 or 800 in turn; the integer division rounds down.
    int ConvertPower(int power, int side) override {
        Trace("ConvertPower");
        if (m_orgColorMode == kColourKind) {
            Trace("ConvertPower : m_orgColorMode == COLOR");
            return power;
        }
        if (m_colorOptions) {
            const int option = m_option[side & 1];
            if (option >= 1 && option <= 3) {
                Trace("ConvertPower : dropout color");
                return power;
            }
            if (option >= 4 && option <= 6) {
                Trace("ConvertPower : emphasis color");
                return power * 8 / 10;
            }
            return power * 8 / 15;
        }
        Trace("ConvertPower : m_orgColorMode == Gray(may be)");
        return power * 8 / 15;
    }
    // Only 300 and 600 have a limit here; any other resolution answers 0.
    int GetMaxPower() override { return m_xres == 300 ? 849 : m_xres == 600 ? 1662 : 0; }
};

std::uint32_t CVlmVSMirva::Chained(std::initializer_list<const char*> names,
                                   std::uint32_t fallback) const {
    // The most specific name first; each missing one falls back to the next, the last to
    // `fallback`.
    for (const char* name : names) {
        // A switch explicitly set to 0 is found and ends the search; only the sentinel moves on to
        // the next, more general name.
        const std::uint32_t v = GeneralSwitch(name, kMissing);
        if (v != kMissing) return v;
    }
    return fallback;
}

// The command carries the length of the data that follows it, so the field is set from the
// window's real size. If it cannot be set, nothing is sent.
int CVlmVSMirva::SendWindow(const CVlmWindowData& window) {
    CVlmSetWindowCDB cdb;
    if (!cdb.SetField(CVlmSetWindowCDB::TransferLength,
                      static_cast<std::int64_t>(window.GetSize())))
        return kNotHandled;
    return ExecDeviceWrite(cdb.GetBuffer(), window.GetBuffer(),
                           static_cast<std::uint32_t>(window.GetSize()));
}

// When the switch is 0 this reports success without sending anything, so callers carry on and the
// scanner keeps the analog values it already has.
int CVlmVSMirva::SendAdjustData(const CVlmAdjustData& adjust) {
    if (GeneralSwitch("EnableAnaproAdjustment", 1) == 0) return 0;
    const CVlmSetAdjustDataCDB cdb;
    return ExecDeviceWrite(cdb.GetBuffer(), adjust.GetBuffer(),
                           static_cast<std::uint32_t>(adjust.GetSize()));
}

// Replaces the measured steps with fixed values from the settings. The flatbed shares the feeder's
// front offset and gain fields, so the source of the values, not the field, is what depends on
// IsPlaten.
void CVlmVSMirva::SetManualAdjustData(CVlmAdjustData& adjust) {
    const bool colour = m_WindowData[SCANNER][FRONT].GetField(W::ImageComposition) == W::kColour;
    const int light = static_cast<int>(colour ? GeneralSwitch("FeederColorLight", 4000)
                                              : GeneralSwitch("FeederGrayLight", 1000));
    adjust.SetLEDRange(A::Front_LED_R, A::Front_OppLED_B, light);
    adjust.SetLEDRange(A::Back_LED_R, A::Back_OppLED_B, light);
    const bool flatbed = IsPlaten();
    adjust.SetField(A::Feeder_Front_Offset,
                    GeneralSwitch(flatbed ? "FlatbedOffset" : "FeederOffset", flatbed ? 109 : 0));
    adjust.SetField(A::Feeder_Front_Gain,
                    GeneralSwitch(flatbed ? "FlatbedGain" : "FeederGain", flatbed ? 100 : 0));
}

int CVlmVSMirva::AdjustImageSensor() {
    // The shading lines in memory are those of the last calibration, of the feeder or of the
    // flatbed, or none: a stored calibration whose lines are gone is not reused.
    auto forget = [this](int entry) {
        // The cache object is first created by CacheStore, so it is still null until one
        // calibration has succeeded.
        if (m_AdjustDataCache) m_AdjustDataCache->Invalidate(entry);
    };
    if (GeneralSwitch("CancelAdjustImageSensor", 0) != 0) {
        for (auto* r :
             {&m_ShadingBlack[0], &m_ShadingBlack[1], &m_ShadingWhite[0], &m_ShadingWhite[1]})
            r->Clear();
        forget(0);
        forget(1);
        return 0;
    }
    CVlmAdjustData adjust;
    const long long span = GeneralSwitch("ReAdjustmentTimeSpan", 300);
    // Reuse needs an entry younger than the span and the same window description on every side in
    // use. With the default span an entry 299 seconds old is taken and one of 300 is not; a span
    // of 0 asks for a new calibration each time. On reuse only the adjust data is sent, and the
    // shading lines already in memory stay in force.
    if (m_AdjustDataCache && m_AdjustDataCache->IsFresh(CacheIndex(), NowSeconds(), span) &&
        CacheRestore(adjust))
        return SendAdjustData(adjust);
    // From here the old calibrations no longer describe the shading lines: never reuse them.
    forget(0);
    forget(1);
    if (const int r = PrepareAdjustOneline(); r != 0) return r;
    if (GeneralSwitch("ManualAdjustAnaproSwitchOn", 0) != 0) {
        SetManualAdjustData(adjust);
    } else {
        adjust.DumpAdjustData();
        // The order matters: the lamp is set with a usable offset, the gain is then measured under
        // the final lamp drive, and the offset is measured again because OffsetFor depends on the
        // gain, which has just changed. The first failing step ends the calibration with both
        // cache entries already invalid.
        for (auto step : {&CVlmVSMirva::AdjustAnaproOffset, &CVlmVSMirva::AdjustLight,
                          &CVlmVSMirva::AdjustAnaproGain, &CVlmVSMirva::AdjustAnaproOffset}) {
            if (const int r = (this->*step)(adjust); r != 0) return r;
        }
        adjust.DumpAdjustData();
    }
    // Each analog step sends the values it was given and then changes them in memory only. The
    // result of the last offset step has therefore not reached the scanner yet, and the shading
    // lines must be measured with it in force.
    if (const int r = SendAdjustData(adjust); r != 0) return r;
    if (const int r = ShadingBlack(); r != 0) return r;
    if (const int r = ShadingWhite(); r != 0) return r;
    if (const int r = RestoreAdjustOneline(); r != 0) return r;
    // Stored only after every step, including the restore, has succeeded, so a calibration that
    // stopped halfway is never offered for reuse.
    CacheStore(adjust);
    return 0;
}

// Sets the windows up for a short 12-bit measuring scan. The depth is changed in the stored
// window, since ScanAdjustImage reads it from there to lay out the image, while the shortened
// length goes only into a copy.
int CVlmVSMirva::PrepareAdjustOneline() {
    if (IsPlaten()) {
        if (const int r = PrepareFlatbed(); r != 0) return r;
    }
    const int lines = static_cast<int>(GeneralSwitch("AdjustScanLine", 8));
    const int yres = m_WindowData[SCANNER][FRONT].GetField(W::YAxisResolution);
    // The resolution divides the window length below, so a window without one is refused before
    // anything in it is changed.
    if (yres == 0) return kNotHandled;
    for (int side = 0; side < SideCount(); ++side) {
        if (!m_WindowData[SCANNER][side].SetField(W::BitsPerPixel, 12)) {
            Trace(
                "CVlmVSMirva::PrepareAdjustOneline m_WindowData [SCANNER] "
                "[nSide].SetDataContent(CVlmWindowData::BitsPerPixel, 12) failed");
            return kNotHandled;
        }
        CVlmWindowData copy;
        copy.CopyBuffer(m_WindowData[SCANNER][side]);
        // Converts a number of lines into window units. With 8 lines, a divisor of 1200 and a
        // resolution of 300 the length becomes 8 * 1200 / 300 = 32.
        if (!copy.SetField(W::WindowLength,
                           static_cast<std::int64_t>(lines) * GetMeasurementDivisor() / yres)) {
            Trace(
                "CVlmVSMirva::PrepareAdjustOneline setWin[nSide].SetDataContent(CVlmWindowData::"
                "Length, nLengthMin * m_ModeSelect.GetMUD() / setWin[FRONT].GetYResolution()) "
                "failed");
            return kNotHandled;
        }
        if (const int r = SendWindow(copy); r != 0) return r;
    }
    return 0;
}

// Sends the stored windows as they are. They kept their full length during the calibration, so
// only the depth has to be set back before the scanner gets the real scan area again.
int CVlmVSMirva::RestoreAdjustOneline() {
    if (IsPlaten()) {
        if (const int r = PrepareFlatbed(); r != 0) return r;
    }
    for (int side = 0; side < SideCount(); ++side) {
        // 8 bits whatever "Is12BitTransfer" says, as the scanner has always been left.
        if (!m_WindowData[SCANNER][side].SetField(W::BitsPerPixel, 8)) {
            Trace(
                "CVlmVSMirva::RestoreAdjustOneline m_WindowData [SCANNER] "
                "[side].SetDataContent(CVlmWindowData::BitsPerPixel, 8) failed");
            return kNotHandled;
        }
        if (const int r = SendWindow(m_WindowData[SCANNER][side]); r != 0) return r;
    }
    return 0;
}

// Runs one measuring scan: start it, read the image, send the object position command, then hand
// the image over. The raw raster is filled only when all of that succeeded, so a caller must not
// use it after a non-zero result.
int CVlmVSMirva::ScanAdjustImage(CVlmImageRaster& raw, int windowId) {
    Trace("CVlmVSMirva::ScanAdjustImage");
    if (IsPlaten()) {
        if (const int r = PrepareFlatbed(); r != 0) return r;
    }
    const bool both = SideCount() == 2;
    // The scan command's data is one window id per side. A two-sided scan names the same id twice
    // and sends two bytes; a one-sided scan sends only the first.
    const std::uint8_t ids[2] = {static_cast<std::uint8_t>(windowId),
                                 static_cast<std::uint8_t>(windowId)};
    CVlmScanCDB scan;
    scan.SetField(CVlmScanCDB::TransferLength, both ? 2 : 1);
    if (const int r = ExecDeviceWrite(scan.GetBuffer(), ids, both ? 2 : 1); r != 0) return r;

    const W& front = m_WindowData[SCANNER][FRONT];
    const int divisor = GetMeasurementDivisor();
    if (divisor == 0) return kNotHandled;
    const int bits = front.GetField(W::BitsPerPixel);
    // The product is formed in 64 bits because window units times resolution can exceed an int. A
    // window of 10200 units at 300 with a divisor of 1200 is 2550 pixels wide; a two-sided line
    // carries both sides and so has 5100.
    int width =
        static_cast<int>(std::int64_t{static_cast<std::uint32_t>(front.GetField(W::WindowWidth))} *
                         front.GetField(W::XAxisResolution) / divisor);
    if (both) width *= 2;
    ImageInfo info;
    info.width = width;
    info.height = static_cast<int>(GeneralSwitch("AdjustScanLine", 8));
    info.bps = bits;
    info.spp = front.GetField(W::ImageComposition) == W::kColour ? 3 : 1;
    info.order = Order::Line;
    info.xres = front.GetField(W::XAxisResolution);
    info.yres = front.GetField(W::YAxisResolution);
    // Both forms round a line up to whole 16-bit words. A one-sided line of 2550 pixels at 12 bits
    // is 30600 bits, or 3825 bytes, and gets a sync of 3826.
    info.sync = both ? (width * bits + 15) / 16 * 2 : ((width * bits + 15) / 8) & ~1;
    CVlmImageRaster image;
    if (info.height <= 0 || !image.CreateImageEx(info)) return -1;
    CVlmRequestSenseData sense;
    const int read = ExecReadImage(image, sense);
    if (read != 0) {
        // A read that ended early is still usable if the sense data marks it as a length mismatch;
        // any other error is passed on unchanged.
        if (!sense.IsILISet()) return read;
        // A short read: keep only the whole lines that arrived.
        const std::size_t got =
            image.GetSize() - std::min<std::size_t>(sense.Residue(), image.GetSize());
        const std::size_t lines = got / info.LineBytes();
        if (lines == 0) return -1;
        image.Info().height = static_cast<int>(lines);
        image.Resize();
    }
    const CVlmObjectPositionCDB unload(0);
    if (const int r = ExecDeviceNone(unload.GetBuffer(), 10); r != 0) return r;
    MoveTo(image, raw);
    return 0;
}

// Averages all rows into the first one, column by column, to even out noise before levels are
// taken. It works in place: each column is summed in full before its first sample is overwritten.
// Samples of 100, 101 and 103 give 304 / 3 = 101. Anything but 16-bit samples, a missing buffer or
// a height of 0, which would be a division by zero, is refused.
bool CVlmVSMirva::NormalizeAdjustLine(CVlmImageRaster& image) {
    ImageInfo& info = image.Info();
    if (info.bps != 16 || image.GetBuffer() == nullptr || info.height == 0) return false;
    auto* samples = reinterpret_cast<std::uint16_t*>(image.GetBuffer());
    const std::size_t perLine = info.LineBytes() / 2;  // the planes of a line count as one line
    for (std::size_t i = 0; i < perLine; ++i) {
        std::uint32_t sum = 0;
        for (int y = 0; y < info.height; ++y) sum += samples[y * perLine + i];
        samples[i] = static_cast<std::uint16_t>(sum / info.height);
    }
    const int available = GetWindowWidthPixels(SCANNER, FRONT);
    Trace("img.Width() = %d, AvailWidth = %d", info.width, available);
    // Cuts off columns beyond the front window's width so that padding does not count as a dark or
    // bright sample. The front width is applied to the back line too.
    info.width = std::min(info.width, available);
    info.height = 1;
    return image.Resize();
}

// Turns one measuring scan into one averaged 16-bit line per side. The raw image must be traced
// before it is moved into the front slot; Separate then splits that slot into front and back when
// both sides are scanned. A line that cannot be converted or averaged gives -1.
int CVlmVSMirva::ScanAdjustImagePair(CalibrationLines& lines, int windowId, const char* rawLabel) {
    CVlmImageRaster raw;
    if (const int r = ScanAdjustImage(raw, windowId); r != 0) return r;
    if (rawLabel != nullptr && TraceOn() && raw.GetBuffer() != nullptr)
        TraceHex(rawLabel, {raw.GetBuffer(), raw.GetSize()});
    CVlmMirvaFilter filter(*this);
    MoveTo(raw, lines.line[FRONT]);
    if (SideCount() == 2 && !filter.Separate(lines.line[FRONT], lines.line[BACK], nullptr))
        return -1;
    for (int side = 0; side < SideCount(); ++side) {
        // A one-sided 12-bit line is put into image order and widened here; a separated one already
        // is.
        if (lines.line[side].GetBps() == 12 && !filter.ArrayCollect(lines.line[side])) return -1;
        if (!NormalizeAdjustLine(lines.line[side])) return -1;
    }
    return 0;
}

// Sends the current values, scans the dark window and works out new offsets from the darkest
// sample. The new values are left in the adjust data and are not sent here; the next step or
// AdjustImageSensor does that.
int CVlmVSMirva::AdjustAnaproOffset(CVlmAdjustData& adjust) {
    if (GeneralSwitch("EnableAnaproAdjustment", 1) == 0) return 0;
    Trace("CVlmVSMirva::AdjustAnaproOffset");
    if (const int r = SendAdjustData(adjust); r != 0) return r;
    CalibrationLines lines;
    if (const int r = ScanAdjustImagePair(lines, kDarkWindow); r != 0) return r;
    TraceAnaproLines("Anapro Offset", lines, false);
    if (IsPlaten()) {
        AdjustFlatbed(adjust, lines.line[FRONT], false);
        adjust.DumpAdjustData();
        return 0;
    }
    const int target = static_cast<int>(Chained({"OffsetAdjTarget.Feeder", "OffsetAdjTarget"}, 96));
    const A::Field offsets[2] = {A::Feeder_Front_Offset, A::Feeder_Back_Offset};
    const A::Field gains[2] = {A::Feeder_Front_Gain, A::Feeder_Back_Gain};
    for (int side = 0; side < SideCount(); ++side) {
        const int level = Measure(lines.line[side]).Min();
        Trace(SideCount() == 1 ? "minData = %d"
              : side == FRONT  ? "Front Min = %d"
                               : "Back Min = %d",
              level);
        adjust.SetField(offsets[side], OffsetFor(adjust.GetField(offsets[side]),
                                                 adjust.GetField(gains[side]), level, target));
    }
    adjust.DumpAdjustData();
    return 0;
}

// The counterpart of AdjustAnaproOffset for the lit window: it takes the brightest sample of each
// side and chooses the gain that brings it to the target. The new gains also stay unsent until the
// next step.
int CVlmVSMirva::AdjustAnaproGain(CVlmAdjustData& adjust) {
    if (GeneralSwitch("EnableAnaproAdjustment", 1) == 0) return 0;
    Trace("CVlmVSMirva::AdjustAnaproGain");
    if (const int r = SendAdjustData(adjust); r != 0) return r;
    CalibrationLines lines;
    if (const int r = ScanAdjustImagePair(lines, kLitWindow); r != 0) return r;
    TraceAnaproLines("Anapro Gain", lines, true);
    if (IsPlaten()) {
        AdjustFlatbed(adjust, lines.line[FRONT], true);
        adjust.DumpAdjustData();
        return 0;
    }
    const bool colour = m_WindowData[SCANNER][FRONT].GetField(W::ImageComposition) == W::kColour;
    // A setting for the colour mode wins over one for the feeder, which wins over the general one,
    // so a single general switch is enough unless a mode needs its own target.
    const int target = static_cast<int>(
        colour
            ? Chained({"GainAdjTarget.Feeder.Color", "GainAdjTarget.Feeder", "GainAdjTarget"}, 3685)
            : Chained({"GainAdjTarget.Feeder.Gray", "GainAdjTarget.Feeder", "GainAdjTarget"},
                      3685));
    const A::Field gains[2] = {A::Feeder_Front_Gain, A::Feeder_Back_Gain};
    for (int side = 0; side < SideCount(); ++side) {
        const int level = Measure(lines.line[side]).Max();
        Trace("MaxData = %d", level);
        adjust.SetField(gains[side], GainFor(adjust.GetField(gains[side]), level, target));
    }
    adjust.DumpAdjustData();
    return 0;
}

// Diagnostic only. The hex trace follows TraceOn, the text file follows its own switch, and a
// two-sided gain measurement writes no file. Nothing here changes the lines or the result of the
// calibration.
void CVlmVSMirva::TraceAnaproLines(const char* label, const CalibrationLines& lines, bool gain) {
    const bool both = SideCount() == 2;
    if (TraceOn()) {
        const std::string name = label;
        for (int side = 0; side < SideCount(); ++side) {
            const CVlmImageRaster& line = lines.line[side];
            const std::string shown = !both ? name : name + (side == FRONT ? " front" : " back");
            if (line.GetBuffer() != nullptr)
                TraceHex(shown.c_str(), {line.GetBuffer(), line.GetSize()});
        }
    }
    if (GeneralSwitch("TraceAnaproData", 0) == 0 || (both && gain)) return;
    const std::vector<std::uint16_t> front = SamplesOf(lines.line[FRONT]);
    std::string text;
    char row[32];
    std::string name;
    if (both) {
        // Front and back sample of each pixel of the front line.
        const std::vector<std::uint16_t> back = SamplesOf(lines.line[BACK]);
        name = LocalTimeName("TraceAnaproOffsetData%02d%02d%02d.%03d.log");
        const int width = lines.line[FRONT].Info().width;
        for (int x = 0; x < width && x < static_cast<int>(front.size()); ++x) {
            // The front line sets the number of rows; if the back line is shorter, its missing
            // samples are written as 0.
            qx::FormatInto(row, "%d\t%d\r\n", front[x],
                           x < static_cast<int>(back.size()) ? back[x] : 0);
            text += row;
        }
    } else {
        // Shared by all scanner objects in the process, so each file gets its own number; being
        // atomic, the counters also hold when objects run on different threads. Numbering starts
        // at 0 in each process, and a file of the same name is overwritten.
        static std::atomic<int> offsetFiles{0}, gainFiles{0};
        qx::FormatInto(row, gain ? "TraceAnaproGainData%d.log" : "TraceAnaproOffsetData%d.log",
                       (gain ? gainFiles : offsetFiles)++);
        name = row;
        // The offset file has one sample per pixel; the gain file every sample of the line.
        const std::size_t n =
            gain ? front.size()
                 : std::min<std::size_t>(front.size(), lines.line[FRONT].Info().width);
        for (std::size_t i = 0; i < n; ++i) {
            qx::FormatInto(row, "%d\r\n", front[i]);
            text += row;
        }
    }
    // The folder and the name are joined directly, so the host's folder must end with a separator.
    // A file that cannot be opened is skipped silently.
    if (std::FILE* file = std::fopen((GetHost().TempFolder() + name).c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
}

// Works on the raw bytes of the adjust data. Colour has one gain and offset pair per plane; grey
// measures odd and even pixels separately but ends with one common value.
void CVlmVSMirva::AdjustFlatbed(CVlmAdjustData& adjust, const CVlmImageRaster& line, bool gain) {
    std::uint8_t* bytes = adjust.GetBuffer();
    const std::string prefix = gain ? "GainAdjTarget" : "OffsetAdjTarget";
    const std::uint32_t fallback = gain ? 3685 : 96;
    auto target = [&](const std::string& kind, const char* detail) {
        // For the red gain the search runs from "GainAdjTarget.Flatbed.Color.Red" through
        // "GainAdjTarget.Flatbed.Color" and "GainAdjTarget.Flatbed" to "GainAdjTarget". The
        // strings are named locals so that the pointers handed to Chained stay valid during the
        // call.
        const std::string flatbed = prefix + ".Flatbed", general = flatbed + "." + kind;
        const std::string specific = general + "." + detail;
        return static_cast<int>(Chained(
            {specific.c_str(), general.c_str(), flatbed.c_str(), prefix.c_str()}, fallback));
    };
    // The new value of one pair of bytes from the level measured for it.
    auto adjusted = [&](int colour, int level, int goal) {
        const int g = bytes[kFlatbedGainByte[colour]];
        return gain ? GainFor(g, level, goal)
                    : FlatbedOffsetFor(bytes[kFlatbedOffsetByte[colour]], g, level, goal);
    };
    const int* field = gain ? kFlatbedGainByte : kFlatbedOffsetByte;
    if (m_WindowData[SCANNER][FRONT].GetField(W::ImageComposition) == W::kColour) {
        const PlaneStats stats = Measure(line);
        int values[3];
        for (int c = 0; c < 3; ++c) {
            values[c] =
                adjusted(c, gain ? stats.max[c] : stats.min[c], target("Color", kColourNames[c]));
        }
        for (int c = 0; c < 3; ++c) bytes[field[c]] = static_cast<std::uint8_t>(values[c]);
        return;
    }
    const ParityStats stats = MeasureParity(line);
    const int odd = adjusted(1, gain ? stats.max[0] : stats.min[0], target("Gray", "Odd"));
    const int even = adjusted(2, gain ? stats.max[1] : stats.min[1], target("Gray", "Even"));
    // Both bytes get the smaller of the two results, so odd 120 and even 118 store 118 twice. Both
    // must be worked out before this line, since each starts from its own old byte.
    bytes[field[1]] = bytes[field[2]] = static_cast<std::uint8_t>(std::min(odd, even));
}

// Sends the drives, scans once and records power and level for each side as the current
// measurement, overall and per colour. Each call overwrites the last one, so a caller that needs
// the overall record later passes the member that should keep a copy, as MeasureLightRange does;
// null keeps none.
int CVlmVSMirva::MeasureLight(int drive, CVlmAdjustData& adjust, bool lit, SideRecord result) {
    if (drive >= 0) {
        adjust.SetLEDRange(A::Front_LED_R, A::Front_OppLED_B, drive);
        adjust.SetLEDRange(A::Back_LED_R, A::Back_OppLED_B, drive);
    }
    if (const int r = SendAdjustData(adjust); r != 0) return r;
    CalibrationLines lines;
    if (const int r = ScanAdjustImagePair(lines, lit ? kLitWindow : kDarkWindow); r != 0) return r;
    for (int side = 0; side < SideCount(); ++side) {
        const PlaneStats s = Measure(lines.line[side]);
        const int level = lit ? s.Max() : s.Min();
        // The overall record holds one power only, that of the red LED. It stands for all of them
        // when one drive was set for the whole range.
        adjust.Current(side, A::All) = {adjust.GetField(A::Led(side, A::Red, false)), level};
        for (int c = A::Red; c <= A::Blue; ++c) {
            // Colours count from 1 and planes from 0. On a grey line there is only plane 0, and
            // all three colours take their level from it.
            const int p = std::min(c - 1, s.planes - 1);
            adjust.Current(side, c) = {adjust.GetField(A::Led(side, c, false)),
                                       lit ? s.max[p] : s.min[p]};
        }
        if (result != nullptr) (adjust.*result)(side) = adjust.Current(side, A::All);
    }
    if (SideCount() == 2) {
        Trace("Front Level = %d(Lamp = %d), Back Level = %d(Lamp = %d)",
              adjust.Current(0, A::All).level, adjust.Current(0, A::All).power,
              adjust.Current(1, A::All).level, adjust.Current(1, A::All).power);
    } else {
        Trace("Front Level = %d(Lamp = %d)", adjust.Current(0, A::All).level,
              adjust.Current(0, A::All).power);
    }
    adjust.DumpAdjustData();
    return 0;
}

void CVlmVSMirva::SaveColourOptions(CLightAdjustModeHandler& mode) {
    const CVlmDefineScanModeData& page = m_FilterControl[SCANNER];
    mode.m_saved[FRONT] = {page.Get(P::FrontDropOutColor), page.Get(P::FrontEmphasisColor)};
    mode.m_saved[BACK] = {page.Get(P::BackDropOutColor), page.Get(P::BackEmphasisColor)};
}

// Changes both windows in memory but sends only those in use. EndLightAdjustMode likewise resets
// both, so the two functions have to stay matched.
bool CVlmVSMirva::SwitchWindowsToColour(CLightAdjustModeHandler& mode) {
    for (int side : {FRONT, BACK})
        m_WindowData[SCANNER][side].SetField(W::ImageComposition, W::kColour);
    mode.m_windowsChanged = true;  // also when a send fails: the windows in memory are colour now
    for (int side = 0; side < SideCount(); ++side) {
        if (SendWindow(m_WindowData[SCANNER][side]) != 0) return false;
    }
    return true;
}

int CVlmVSMirva::ClearColourOptions(CLightAdjustModeHandler& mode) {
    CVlmDefineScanModeData& page = m_FilterControl[SCANNER];
    // A page too short to hold the back emphasis field is left alone entirely, and nothing is sent
    // for it.
    for (int side = 0; side < SideCount() && page.FitsField(P::BackEmphasisColor); ++side) {
        // Dropout takes priority over emphasis. Dropout 2 with emphasis 1 gives option 2; dropout
        // 0 with emphasis 1 gives option 4. A value outside 1 to 3 gives option 0 but is still
        // cleared for the measurement.
        const auto [drop, emphasis] = mode.m_saved[side];
        if (drop != 0)
            mode.m_option[side] = drop >= 1 && drop <= 3 ? drop : 0;
        else if (emphasis >= 1 && emphasis <= 3)
            mode.m_option[side] = emphasis + 3;
        if (drop != 0 || emphasis != 0) {
            page.SetDropOutColor(side, 0);
            page.SetEmphasisColor(side, 0);
            mode.m_colorOptions = true;
        }
    }
    if (!mode.m_colorOptions) return 0;
    const CVlmDefineScanModeCDB cdb;
    return ExecDeviceWrite(cdb.GetBuffer(), page.GetBuffer(),
                           static_cast<std::uint32_t>(page.GetSize()));
}

// The colour kind and the page's colours have to be read before anything is switched, because the
// next steps overwrite both. If the windows cannot be sent, the page is not touched, and its flag
// stays false so that nothing is put back for it.
bool CVlmVSMirva::BeginLightAdjustMode(CLightAdjustModeHandler& mode) {
    mode.m_orgColorMode = GetColorKind(SCANNER, FRONT);
    // Taken first: without it the lamp's limit would be 0 and every LED would be driven at 0.
    mode.m_xres = m_WindowData[SCANNER][FRONT].GetField(W::XAxisResolution);
    SaveColourOptions(mode);
    if (mode.m_orgColorMode != kColourKind && !SwitchWindowsToColour(mode)) return false;
    return ClearColourOptions(mode) == 0;
}

// Undoes only what the flags say was changed. It carries on after a failed command, so one refusal
// does not leave the rest in measuring mode, and returns the first error it met.
int CVlmVSMirva::EndLightAdjustMode(const CLightAdjustModeHandler& mode) {
    int first = 0;
    auto note = [&first](int r) {
        if (first == 0) first = r;
    };
    if (mode.m_windowsChanged) {
        const int kind = mode.m_orgColorMode;
        const int composition = kind == kColourKind ? W::kColour
                                : kind == kGreyKind ? W::kGrey
                                                    : W::kLineArt;
        for (int side : {FRONT, BACK})
            m_WindowData[SCANNER][side].SetField(W::ImageComposition, composition);
        for (int side = 0; side < SideCount(); ++side)
            note(SendWindow(m_WindowData[SCANNER][side]));
    }
    if (mode.m_colorOptions) {
        CVlmDefineScanModeData& page = m_FilterControl[SCANNER];
        for (int side : {FRONT, BACK}) {
            page.SetDropOutColor(side, mode.m_saved[side].dropOut);
            page.SetEmphasisColor(side, mode.m_saved[side].emphasis);
        }
        const CVlmDefineScanModeCDB cdb;
        note(ExecDeviceWrite(cdb.GetBuffer(), page.GetBuffer(),
                             static_cast<std::uint32_t>(page.GetSize())));
    }
    return first;
}

// Measures the two ends of the lamp's range and sets the level to aim for between them. A dark
// level of 100, a saturated level of 3900 and a rate of 50 give a target of 100 + 50 * 3800 / 100
// = 2000.
int CVlmVSMirva::MeasureLightRange(CVlmAdjustData& adjust) {
    if (const int r = MeasureLight(kLampOff, adjust, false, &A::Dark); r != 0) return r;
    if (const int r = MeasureLight(kLampFull, adjust, true, &A::Saturate); r != 0) return r;
    // The target lies at a share of the way from dark to saturation.
    const int rate = static_cast<int>(GeneralSwitch("LightTargetRate", 50));
    for (int side = 0; side < 2; ++side) {
        adjust.Target(side) = {
            0, adjust.Dark(side).level +
                   rate * (adjust.Saturate(side).level - adjust.Dark(side).level) / 100};
    }
    return 0;
}

// Each value falls back to the one before it: general, colour, single LED, opposite LED. If only
// the red switch is set, to 900, then at 300 both red LEDs get 900 and the others 800. Every
// resolution other than 300 starts from 1600.
void CVlmVSMirva::SetReferencePowers(CVlmAdjustData& adjust, int xres) {
    const std::uint32_t base = Chained({"FeederReferencePower"}, xres == 300 ? 800 : 1600);
    const std::uint32_t colour = Chained({"FeederReferencePower.Color"}, base);
    const char* const names[3][2] = {
        {"FeederReferencePower.Color.Red", "FeederReferencePower.Color.Red.Op"},
        {"FeederReferencePower.Color.Green", "FeederReferencePower.Color.Green.Op"},
        {"FeederReferencePower.Color.Blue", "FeederReferencePower.Color.Blue.Op"}};
    for (int c = A::Red; c <= A::Blue; ++c) {
        const std::uint32_t led = Chained({names[c - 1][0]}, colour);
        const std::uint32_t opposite = Chained({names[c - 1][1]}, led);
        for (int side = 0; side < 2; ++side) {
            adjust.SetField(A::Led(side, c, false), led);
            adjust.SetField(A::Led(side, c, true), opposite);
        }
    }
}

int CVlmVSMirva::AdjustLight(CVlmAdjustData& adjust) {
    Trace("CVlmVSMirva::AdjustLight");
    if (IsPlaten()) return 0;
    CLightAdjustModeHandler mode;
    // A mode that could not be set up in full is measured all the same; what was changed is put
    // back on every way out, and a failure to put it back is the answer when nothing failed before.
    BeginLightAdjustMode(mode);
    int measured = 0, restored = 0;
    {
        // The guard assigns the restore result when this inner block closes, so the block has to
        // end before the return statement reads it.
        const auto end = qx::ScopeExit([&] { restored = EndLightAdjustMode(mode); });
        measured = MeasureLightDrives(adjust, mode);
    }
    return measured != 0 ? measured : restored;
}

// The targets come first, then a measurement at known reference powers; together they let
// SetLEDsByColor work out the final drives, with the mode object converting powers and giving the
// limit. The reference has to be taken straight after its measurement, while that is still the
// current one.
int CVlmVSMirva::MeasureLightDrives(CVlmAdjustData& adjust, CLightAdjustModeHandler& mode) {
    if (const int r = MeasureLightRange(adjust); r != 0) return r;
    SetReferencePowers(adjust, mode.m_xres);
    if (const int r = MeasureLight(kKeepDrive, adjust, true, nullptr); r != 0) return r;
    adjust.SetReferenceFromCurrent();
    adjust.DumpAdjustData();
    if (!adjust.SetLEDsByColor(mode)) return kNotHandled;
    adjust.DumpAdjustData();
    return SendAdjustData(adjust);
}

int CVlmVSMirva::MeasureShading(int windowId, CVlmImageRaster (&rasters)[2]) {
    CalibrationLines lines;
    const int r =
        ScanAdjustImagePair(lines, windowId, windowId == 255 ? "ShadingBlack" : "ShadingWhite");
    // Cleared even when the scan failed, so lines of an earlier calibration are not mistaken for
    // new ones. After a one-sided measurement the back raster stays empty.
    rasters[FRONT].Clear();
    rasters[BACK].Clear();
    if (r != 0) return r;
    for (int side = 0; side < SideCount(); ++side) MoveTo(lines.line[side], rasters[side]);
    return 0;
}

// Collects what must be equal for a stored calibration to fit a new scan. A window that is too
// short, or a divisor of 0, gives a description not marked valid.
AdjustDataCache::Side CVlmVSMirva::DescribeSide(int side) const {
    const W& w = m_WindowData[SCANNER][side];
    const int divisor = GetMeasurementDivisor();
    AdjustDataCache::Side s;
    if (w.GetSize() < W::kBasicSize || divisor == 0) return s;
    s.valid = true;
    s.width = CVlmSetting::GetWindowWidthPixels(SCANNER, side);
    s.left = static_cast<int>(std::int64_t{w.Signed(W::XAxisUpperLeft)} *
                              w.GetField(W::XAxisResolution) / divisor);
    s.xres = w.GetField(W::XAxisResolution);
    s.yres = w.GetField(W::YAxisResolution);
    s.spp = w.GetField(W::ImageComposition) == W::kColour ? 3 : 1;
    // Dropout and emphasis are recorded for single-plane scans only, so changing them between two
    // colour scans does not force a new calibration. They are read from the driver's page, because
    // the scanner's copy is cleared while the light is measured.
    if (s.spp == 1) {
        s.dropOut = m_FilterControl[DRIVER].GetDropOutColor(side);
        s.emphasis = m_FilterControl[DRIVER].GetEmphasisColor(side);
    }
    return s;
}

bool CVlmVSMirva::CacheRestore(CVlmAdjustData& adjust) const {
    AdjustDataCache::Side current[2];
    for (int side = 0; side < SideCount(); ++side) current[side] = DescribeSide(side);
    return m_AdjustDataCache &&
           m_AdjustDataCache->Restore(CacheIndex(), {current, std::size_t(SideCount())}, adjust);
}

void CVlmVSMirva::CacheStore(const CVlmAdjustData& adjust) {
    if (!m_AdjustDataCache) m_AdjustDataCache = std::make_unique<AdjustDataCache>();
    AdjustDataCache::Side sides[2];
    for (int side = 0; side < SideCount(); ++side) sides[side] = DescribeSide(side);
    m_AdjustDataCache->Store(CacheIndex(), {sides, std::size_t(SideCount())}, adjust, NowSeconds());
}

bool AdjustDataCache::IsFresh(int entry, long long now, long long span) const {
    // The mask keeps any number inside the two entries, one of which CacheIndex selects.
    const Entry& e = m_entries[entry & 1];
    return e.stored && now - e.time < span;
}

bool AdjustDataCache::Restore(int entry, std::span<const Side> current,
                              CVlmAdjustData& adjust) const {
    const Entry& e = m_entries[entry & 1];
    if (!e.stored || current.size() > 2) return false;
    for (std::size_t side = 0; side < current.size(); ++side) {
        // Only the sides of the new scan are compared. A two-sided calibration can thus serve a
        // one-sided scan with the same front, while a one-sided one cannot serve a two-sided scan,
        // as its back was never marked valid.
        if (!e.side[side].valid || !(e.side[side] == current[side])) return false;
    }
    return adjust.CopyBuffer(e.adjust);
}

void AdjustDataCache::Store(int entry, std::span<const Side> sides, const CVlmAdjustData& adjust,
                            long long now) {
    Entry& e = m_entries[entry & 1];
    // Starts from an empty entry so that a back side from an earlier two-sided calibration does
    // not survive a one-sided store.
    e = Entry{};
    for (std::size_t side = 0; side < sides.size() && side < 2; ++side) e.side[side] = sides[side];
    e.adjust.CopyBuffer(adjust);
    e.time = now;
    e.stored = true;
}

}  // namespace vscan
