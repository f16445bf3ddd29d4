/*
 * Turns a sheet's face pictures and a scan's settings into the bytes a scanner would send, line by
 * line. PageCache::Get returns a Page it still holds or builds one, and the Page constructor fixes
 * the geometry, the pixel-to-sample tables and the sensor responses once. Page::Read then maps a
 * byte range to lines, and each line goes from reflectances (ReflectStream) through response
 * levels in sensor order (WritePlane) to 8-bit or packed 12-bit samples. A line count of 0 marks a
 * calibration page, which repeats one line endlessly.
 */
#include "simcore/PageRender.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "simcore/RawLine.h"

namespace simcore {

namespace {

constexpr std::uint16_t kUnusedSample = 4095;  // overlaps carry a bright value that shows
constexpr std::uint32_t kBackground = 123;     // reflectance 0.03 in 1/4096: the dark roller
constexpr std::uint32_t kFull = 4096;

// Rounds 0..255 to 0..4096, so that 255 gives exactly 4096 and 128 gives 2056.
std::uint32_t Reflectance(std::uint8_t v) { return (v * kFull + 127) / 255; }

// The sides value is a bit set, as Device::Scan fills it: 1 front, 2 back, 3 both.
bool IsDuplex(const RenderSettings& s) { return s.sides == 3; }

// Drop-out is tested before emphasis, the same precedence as in GreyOf, so that the factor and the
// grey value follow the same setting.
LightFactor FactorOf(const RenderSettings& s, int side) {
    if (s.colour) return {1, 1};
    if (s.dropOut[side] >= 1 && s.dropOut[side] <= 3) return {1, 1};
    if (s.emphasis[side] >= 1 && s.emphasis[side] <= 3) return {10, 8};
    return {15, 8};
}

/// Sides that are read, in the order of their streams.
int SideCount(const RenderSettings& s) { return IsDuplex(s) ? 2 : 1; }
// A back-only scan has a single stream, number 0, that reads side 1; stream and side numbers agree
// only in the other cases.
int SensorSide(const RenderSettings& s, int stream) {
    return IsDuplex(s) ? stream : (s.sides == 2 ? 1 : 0);
}

}  // namespace

// Lengths are in settings units, not pixels. At 300 dpi a simplex line has 936 * 3 = 2808 samples,
// so 4212 bytes a plane at 12 bits and 12636 in colour.
PageGeometry LayOut(const RenderSettings& s, int sheetWidth, int sheetLength) {
    PageGeometry g;
    const SensorLayout layout = SensorLayout::At(s.xResolution);
    const int perGroup = IsDuplex(s) ? 6 : 3;
    const std::uint32_t samples = static_cast<std::uint32_t>(layout.groups * perGroup);
    // Two samples share three bytes; an odd last sample still takes a full triple, as Pack12
    // writes it.
    const std::uint32_t planeBytes = s.bits == 12 ? (samples + 1) / 2 * 3 : samples;
    g.lineBytes = planeBytes * (s.colour ? 3u : 1u);
    g.sheetWidth = sheetWidth;
    g.sheetLength = sheetLength;
    // The sheet is centred under the sensor. With unit 1200, 2552 pixels at 300 dpi span 10208
    // units, so a sheet 10200 wide starts at 4; a sheet wider than the sensor gets a negative
    // left.
    const int lineUnits = layout.pixels * s.unit / std::max(1, s.xResolution);
    g.sheetLeft = (lineUnits - sheetWidth) / 2;
    if (s.light != Light::Sheet) return g;  // an endless stream of one line

    const std::int64_t yRes = std::max(1, s.yResolution);
    const std::int64_t unit = std::max(1, s.unit);
    std::int64_t lines = std::int64_t{std::max(0, s.length)} * yRes / unit;
    if (s.autoSize) {
        // With a window that starts above the sheet, the same margin is added below it: top -100
        // and length 1000 give end 1100, and 1200 units are read. Automatic size can only shorten
        // the window.
        const std::int64_t end = sheetLength + std::max<std::int64_t>(0, -std::int64_t{s.top});
        lines = std::min(lines, (end - s.top) * yRes / unit);
    }
    // One sensor sits further along the path, so its side starts later by the offset in lines:
    // 2540 um at 300 dpi is 30 lines. The page grows by as many, so that the later side still gets
    // its full length.
    if (IsDuplex(s) && s.sensorOffsetUm != 0) {
        const std::int64_t delay = std::llabs(std::int64_t{s.sensorOffsetUm}) * yRes / 25400;
        lines += delay;
        (s.sensorOffsetUm > 0 ? g.delayBack : g.delayFront) = static_cast<std::int32_t>(delay);
    }
    // The lower bound of 1 matters: a real page with 0 lines would be served by Read as a
    // calibration stream.
    g.lines = static_cast<std::uint32_t>(std::clamp<std::int64_t>(lines, 1, 1 << 20));
    return g;
}

// Sheet sizes come in 1/1200 inch and are converted to settings units here. A missing size is
// taken from the front picture, even for a back-only scan: 2550 pixels at 300 dpi make 10200.
Page::Page(const RenderSettings& settings, const SheetSpec& sheet,
           std::shared_ptr<const FaceImage> front, std::shared_ptr<const FaceImage> back)
    : m_settings(settings), m_sheet(sheet), m_faces{std::move(front), std::move(back)} {
    const int unit = std::max(1, m_settings.unit);
    int width = sheet.width, length = sheet.length;
    if (width <= 0) width = m_faces[0] ? m_faces[0]->width * 1200 / m_faces[0]->dpi : kLetterWidth;
    if (length <= 0)
        length = m_faces[0] ? m_faces[0]->height * 1200 / m_faces[0]->dpi : kLetterLength;
    m_geometry = LayOut(m_settings, width * unit / 1200, length * unit / 1200);

    const SensorLayout layout = SensorLayout::At(m_settings.xResolution);
    const bool duplex = IsDuplex(m_settings);
    m_perGroup = duplex ? 6 : 3;
    m_samples = layout.groups * m_perGroup;
    m_pixelToSample[0] = PixelToSample(layout, duplex ? Stream::DuplexFront : Stream::Simplex);
    if (duplex) m_pixelToSample[1] = PixelToSample(layout, Stream::DuplexBack);
    m_unused = UnusedSamples(layout, duplex);

    for (int stream = 0; stream < SideCount(m_settings); ++stream) {
        // A one-sided scan uses the front's analog values even when it reads the back: calibration
        // fills only those.
        const Analog analog = Analog::FromAdjust(m_settings.adjust, duplex ? stream : 0);
        const int side = SensorSide(m_settings, stream);
        for (int plane = 0; plane < 3; ++plane) {
            // Without colour the three entries hold the same response, driven as plane 1;
            // WritePlane picks entry 1.
            const int drivePlane = m_settings.colour ? plane : 1;
            m_response[stream][plane] =
                PlaneResponse(side, drivePlane, layout.pixels, m_settings.xResolution, analog,
                              analog.drive[drivePlane], FactorOf(m_settings, side));
        }
    }
}

// Drop-out takes one channel alone, emphasis averages the other two, and otherwise the weights add
// up to 1000. For (200, 100, 50), emphasis 1 gives 75 and the weighted grey is 124.
std::uint8_t Page::GreyOf(int side, const std::uint8_t* rgb) const {
    const int drop = m_settings.dropOut[side];
    if (drop >= 1 && drop <= 3) return rgb[drop - 1];
    switch (m_settings.emphasis[side]) {
    case 1:
        return static_cast<std::uint8_t>((rgb[1] + rgb[2]) / 2);
    case 2:
        return static_cast<std::uint8_t>((rgb[0] + rgb[2]) / 2);
    case 3:
        return static_cast<std::uint8_t>((rgb[0] + rgb[1]) / 2);
    default:
        return static_cast<std::uint8_t>((rgb[0] * 299 + rgb[1] * 587 + rgb[2] * 114) / 1000);
    }
}

// Fills the stream's rows with reflectances in pixel order. Each pixel centre is rotated about the
// sheet's centre into sheet coordinates, then looked up in the face picture.
void Page::ReflectStream(std::uint32_t line, int stream, int planes, Reflectances& reflect) const {
    const int pixels = reflect.pixels;
    const int side = SensorSide(m_settings, stream);
    if (m_settings.light != Light::Sheet) {
        const std::uint32_t v = m_settings.light == Light::Lit ? kFull : 0;
        for (int plane = 0; plane < planes; ++plane)
            std::fill_n(reflect.Row(stream, plane), pixels, v);
        return;
    }
    const FaceImage* face = m_faces[side].get();
    const int unit = std::max(1, m_settings.unit);
    const std::int64_t delay = side == 0 ? m_geometry.delayFront : m_geometry.delayBack;
    const double y = m_settings.top + (static_cast<double>(line) - delay + 0.5) * unit /
                                          std::max(1, m_settings.yResolution);
    const double step = static_cast<double>(unit) / m_settings.xResolution;
    const double angle = m_sheet.skewMilliDegrees / 1000.0 * 3.14159265358979323846 / 180.0;
    const double cs = std::cos(angle), sn = std::sin(angle);
    const double cx = m_geometry.sheetWidth / 2.0, cy = m_geometry.sheetLength / 2.0;
    const double dx0 = 0.5 * step - m_geometry.sheetLeft - cx, dy = y - cy;
    // Sheet coordinates in 1/65536 unit, stepped along the line.
    constexpr double kFix = 65536.0;
    std::int64_t u = std::llround((dx0 * cs + dy * sn + cx) * kFix);
    std::int64_t v = std::llround((-dx0 * sn + dy * cs + cy) * kFix);
    // The step is rounded once and added for each pixel, so the error grows by at most half of
    // 1/65536 unit a pixel, under 0.04 unit across 5104 pixels.
    const std::int64_t du = std::llround(step * cs * kFix), dv = std::llround(-step * sn * kFix);
    const std::int64_t width = std::int64_t{m_geometry.sheetWidth} << 16;
    const std::int64_t length = std::int64_t{m_geometry.sheetLength} << 16;
    const double toFace = face ? static_cast<double>(face->dpi) / unit : 0.0;
    static constexpr std::uint8_t kWhite[3] = {255, 255, 255};
    for (int x = 0; x < pixels; ++x, u += du, v += dv) {
        // This test must come before the lookup: past it u and v are not negative, so the picture
        // indexes below are not either.
        if (u < 0 || v < 0 || u >= width || v >= length) {
            for (int plane = 0; plane < planes; ++plane)
                reflect.Row(stream, plane)[x] = kBackground;
            continue;
        }
        const std::uint8_t* rgb = kWhite;
        if (face) {
            const int fx = static_cast<int>((u >> 16) * toFace),
                      fy = static_cast<int>((v >> 16) * toFace);
            // A picture smaller than the sheet leaves the rest of the sheet white, as does a side
            // with no picture.
            if (fx < face->width && fy < face->height) rgb = face->Pixel(fx, fy);
        }
        if (planes == 3) {
            for (int plane = 0; plane < 3; ++plane)
                reflect.Row(stream, plane)[x] = Reflectance(rgb[plane]);
        } else {
            reflect.Row(stream, 0)[x] = Reflectance(GreyOf(side, rgb));
        }
    }
}

// The buffer is refilled for each plane, because slots that no pixel maps to must carry the
// filler. In duplex both streams write into this one buffer, in different slots of each group.
void Page::WritePlane(int plane, const Reflectances& reflect, std::span<std::uint16_t> samples,
                      std::span<std::uint8_t> target) const {
    std::fill(samples.begin(), samples.end(), kUnusedSample);
    for (int stream = 0; stream < SideCount(m_settings); ++stream) {
        const auto& table = m_pixelToSample[stream];
        const auto& response = m_response[stream][m_settings.colour ? plane : 1];
        const std::uint32_t* r = reflect.Row(stream, plane);
        for (int x = 0; x < reflect.pixels; ++x)
            samples[table[static_cast<std::size_t>(x)]] = response.Level(r[x], x);
    }
    if (m_settings.bits == 12) {
        Pack12(samples, target);
    } else {
        for (std::size_t i = 0; i < samples.size() && i < target.size(); ++i) {
            // Keeps the upper eight of twelve bits, so 4095 becomes 255.
            target[i] = static_cast<std::uint8_t>(samples[i] >> 4);
        }
    }
}

// Planes follow one another within a line, each planeBytes long; out must hold a whole line.
void Page::RenderLine(std::uint32_t line, std::span<std::uint8_t> out) const {
    const int planes = m_settings.colour ? 3 : 1;
    const std::size_t planeBytes = m_geometry.lineBytes / planes;
    Reflectances reflect(SensorLayout::At(m_settings.xResolution).pixels);
    for (int stream = 0; stream < SideCount(m_settings); ++stream)
        ReflectStream(line, stream, planes, reflect);
    std::vector<std::uint16_t> samples(static_cast<std::size_t>(m_samples));
    for (int plane = 0; plane < planes; ++plane)
        WritePlane(plane, reflect, samples, out.subspan(plane * planeBytes, planeBytes));
}

// Accepts ranges that start or end inside a line. On a real page, bytes past the end are left
// unwritten.
void Page::Read(std::uint64_t position, std::span<std::uint8_t> out) {
    const std::uint32_t lineBytes = m_geometry.lineBytes;
    if (lineBytes == 0 || out.empty()) return;
    if (m_geometry.lines == 0) {  // calibration: the same line for ever
        if (m_keptLines == 0) {
            m_kept.resize(lineBytes);
            RenderLine(0, m_kept);
            m_keptLines = 1;
        }
        std::size_t done = 0;
        while (done < out.size()) {
            // With 4212-byte lines, position 5000 starts at byte 788 and copies at most 3424 bytes
            // before wrapping.
            const std::size_t at = static_cast<std::size_t>((position + done) % lineBytes);
            const std::size_t n = std::min<std::size_t>(lineBytes - at, out.size() - done);
            std::memcpy(out.data() + done, m_kept.data() + at, n);
            done += n;
        }
        return;
    }
    const std::uint64_t end = std::min<std::uint64_t>(position + out.size(), Bytes());
    if (position >= end) return;
    const auto lastLine = static_cast<std::uint32_t>((end - 1) / lineBytes);
    if (m_keep) {
        if (m_kept.capacity() < Bytes()) m_kept.reserve(static_cast<std::size_t>(Bytes()));
        // m_keptLines is both the number of stored lines and the next one to render, so lines are
        // appended in order without gaps. A read far ahead renders everything before it too.
        while (m_keptLines <= lastLine) {
            const std::size_t at = m_kept.size();
            m_kept.resize(at + lineBytes);
            RenderLine(m_keptLines, std::span(m_kept).subspan(at, lineBytes));
            ++m_keptLines;
        }
        std::memcpy(out.data(), m_kept.data() + position, static_cast<std::size_t>(end - position));
        return;
    }
    // A page too big to keep is rendered afresh for each read; a line split between two reads is
    // rendered twice.
    std::vector<std::uint8_t> line(lineBytes);
    for (std::uint64_t p = position; p < end;) {
        const auto index = static_cast<std::uint32_t>(p / lineBytes);
        const std::size_t at = static_cast<std::size_t>(p % lineBytes);
        const std::size_t n = std::min<std::uint64_t>(lineBytes - at, end - p);
        RenderLine(index, line);
        std::memcpy(out.data() + (p - position), line.data() + at, n);
        p += n;
    }
}

// Keeps the most recently used page at the front. Returns null only when a face fails with an
// error text.
std::shared_ptr<Page> PageCache::Get(const RenderSettings& settings, const SheetSpec& sheet,
                                     SheetSource& source, std::string& error) {
    for (auto it = m_pages.begin(); it != m_pages.end(); ++it) {
        // The settings are compared byte by byte, padding included, which is why SettingsForScan
        // zeroes the structure first. Calibration pages match whatever the sheet is.
        if (std::memcmp(&(*it)->Settings(), &settings, sizeof settings) == 0 &&
            ((*it)->Geometry().lines == 0 || SameSheet((*it)->Sheet(), sheet))) {
            m_pages.splice(m_pages.begin(), m_pages, it);
            return m_pages.front();
        }
    }
    std::shared_ptr<const FaceImage> faces[2];
    if (settings.light == Light::Sheet) {
        const FaceSpec* descriptions[2] = {&sheet.front, &sheet.back};
        for (int side = 0; side < 2; ++side) {
            faces[side] = source.Face(*descriptions[side], error);
            // A null face with an empty error counts as a blank side. An old text left in error
            // would turn it into a failure, so StartSheet clears it first.
            if (!faces[side] && !error.empty()) return nullptr;
        }
    }
    auto page = std::make_shared<Page>(
        settings, settings.light == Light::Sheet ? sheet : SheetSpec{}, faces[0], faces[1]);
    page->SetKeep(page->Bytes() <= m_budget);
    m_pages.push_front(page);
    Trim();
    return page;
}

// The total also counts erased pages, so once it passes the budget, that page and those behind it
// go. The front page stays even when it alone is over budget; a caller's shared pointer keeps an
// erased page alive.
void PageCache::Trim() {
    std::size_t total = 0;
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        total += static_cast<std::size_t>((*it)->Bytes());
        if (it != m_pages.begin() && total > m_budget) {
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace simcore
