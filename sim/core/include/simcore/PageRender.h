#pragma once
// Turns a sheet into the raw byte stream of a page, as the sensor would deliver it: full-width raw
// lines at the window's resolution, both sides interleaved in duplex, colour as a raw line of red,
// then green, then blue, 8-bit or packed 12-bit samples, no padding. A page is rendered line by
// line as it is read and kept, so a sheet that repeats with the same settings costs one copy.

#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "simcore/Sensor.h"
#include "simcore/Sheet.h"
#include "simcore/State.h"

namespace simcore {

enum class Light : std::uint8_t { Sheet = 0, Dark = 1, Lit = 2 };

/// Everything that decides the bytes of a page. Plain bytes, compared whole.
struct RenderSettings {
    std::int32_t xResolution;  // 300 or 600
    std::int32_t yResolution;
    std::int32_t unit;    // units per inch of the window values
    std::int32_t top;     // window top, may be negative
    std::int32_t length;  // window length
    std::int32_t sensorOffsetUm;
    std::uint8_t colour;  // 1: three planes
    std::uint8_t bits;    // 8 or 12
    std::uint8_t sides;   // bit 0 front, bit 1 back
    std::uint8_t autoSize;
    Light light;
    std::uint8_t dropOut[2];   // page 0x36 drop-out colour per side, 0..3
    std::uint8_t emphasis[2];  // page 0x36 emphasis colour per side, 0..3
    std::uint8_t reserved[3];
    std::uint8_t adjust[32];
};
static_assert(sizeof(RenderSettings) == 68);

/// Placement of the sheet in the page, in window units, with the results the device reports.
struct PageGeometry {
    std::uint32_t lineBytes = 0;
    std::uint32_t lines = 0;  // 0 for an endless calibration stream
    std::int32_t sheetWidth = 0;
    std::int32_t sheetLength = 0;
    std::int32_t sheetLeft = 0;                  // from the image line's left edge
    std::int32_t delayFront = 0, delayBack = 0;  // lines
};

PageGeometry LayOut(const RenderSettings& settings, int sheetWidth, int sheetLength);

/// One page being rendered. Lines are made in order as they are needed.
class Page {
public:
    Page(const RenderSettings& settings, const SheetSpec& sheet,
         std::shared_ptr<const FaceImage> front, std::shared_ptr<const FaceImage> back);

    const RenderSettings& Settings() const { return m_settings; }
    const SheetSpec& Sheet() const { return m_sheet; }
    const PageGeometry& Geometry() const { return m_geometry; }
    /// Total bytes; 0 for an endless calibration stream.
    std::uint64_t Bytes() const { return std::uint64_t{m_geometry.lines} * m_geometry.lineBytes; }

    /// Copies page bytes from `position` into `out` (an endless stream repeats its line).
    void Read(std::uint64_t position, std::span<std::uint8_t> out);
    /// Makes one raw line into `out` (lineBytes long), without keeping it.
    void RenderLine(std::uint32_t line, std::span<std::uint8_t> out) const;
    std::size_t KeptBytes() const { return m_kept.size(); }
    /// Keep every line rendered (true by default for pages that fit the cache's budget).
    void SetKeep(bool keep) { m_keep = keep; }

private:
    /// Reflectance of each sensor pixel of one line, per stream and plane, in 1/4096.
    struct Reflectances {
        explicit Reflectances(int count)
            : pixels(count), values(static_cast<std::size_t>(count) * 3 * 2) {}
        std::uint32_t* Row(int stream, int plane) {
            return values.data() + (static_cast<std::size_t>(stream) * 3 + plane) * pixels;
        }
        const std::uint32_t* Row(int stream, int plane) const {
            return values.data() + (static_cast<std::size_t>(stream) * 3 + plane) * pixels;
        }
        int pixels;
        std::vector<std::uint32_t> values;
    };
    /// What one stream's pixels see of `line`: the sheet and its face, the background beside it,
    /// or the lamp's light or dark for calibration.
    void ReflectStream(std::uint32_t line, int stream, int planes, Reflectances& reflect) const;
    /// One plane of the raw line: the sensor's samples of every stream, packed into `target`.
    /// `samples` is room for one plane's samples.
    void WritePlane(int plane, const Reflectances& reflect, std::span<std::uint16_t> samples,
                    std::span<std::uint8_t> target) const;
    std::uint8_t GreyOf(int side, const std::uint8_t* rgb) const;

    RenderSettings m_settings;
    SheetSpec m_sheet;
    std::shared_ptr<const FaceImage> m_faces[2];
    PageGeometry m_geometry;
    int m_perGroup = 3;
    int m_samples = 0;  // samples of one plane of a raw line
    std::vector<std::uint32_t> m_pixelToSample[2];
    std::vector<std::uint32_t> m_unused;
    PlaneResponse m_response[2][3];  // by side and plane
    bool m_keep = true;
    std::vector<std::uint8_t> m_kept;
    std::uint32_t m_keptLines = 0;
};

/// Pages kept for sheets that come again, up to a byte budget, the least recently used dropped.
class PageCache {
public:
    explicit PageCache(std::size_t budgetBytes = 192u << 20) : m_budget(budgetBytes) {}

    /// The page for these settings and sheet, made (and its faces fetched) when not kept. Null with
    /// `error` set when a face cannot be had.
    std::shared_ptr<Page> Get(const RenderSettings& settings, const SheetSpec& sheet,
                              SheetSource& source, std::string& error);

private:
    void Trim();
    std::size_t m_budget;
    std::list<std::shared_ptr<Page>> m_pages;  // most recent first
};

}  // namespace simcore
