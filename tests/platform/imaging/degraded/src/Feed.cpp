/*
 * Feeds a DegradedSheet through a simulated scanner and hands back the page it delivers. The
 * exported functions share one Scanner, created on first use and guarded by a mutex. For a page,
 * Scanner puts the sheet in the feeder, sends the mode pages, the window and the scan command to
 * the virtual scanner, then reads until a short read. The virtual scanner reaches the simulated
 * device through the callbacks Write, Read and None, which end in Run. A failed step becomes text
 * in ScannedPage::error, which ScannedGreyOf and ScannedBitsOf turn into an exception.
 */
#include "degraded/Feed.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "Exports.h"
#include "Host.h"
#include "simcore/Device.h"
#include "simcore/PageRender.h"
#include "simcore/RawLine.h"
#include "simcore/Sheet.h"
#include "simcore/State.h"
#include "testsupport/CommandLength.h"
#include "testsupport/ImagingEntries.h"
#include "vlmip/vlmip.h"

namespace qx::quality {
namespace {

constexpr int kUnit = 1200;      // window units per inch, as the driver sets them
constexpr int kSensorDpi = 300;  // the sensor reads at 300 dpi; other resolutions are made
constexpr int kFailed = -4561;   // a check condition, as the driver's transport answers it
constexpr std::uint32_t kChunk = 0x8000;
// The drop-out page's edge emphasis, at the driver's default intensity: with it a page at 300
// dpi is the one `./dev scan --mode gray` delivers of the same sheet, but for a few pixels.
constexpr int kEdgeEmphasisAt = 7;
constexpr int kDriversEdgeEmphasis = 3;
constexpr std::uint32_t kMaxTransfer = 0x40000;
constexpr std::uint8_t kMiddleLevel = 128;
constexpr std::uint8_t kLineArtComposition = 0, kGreyComposition = 2;

/// The faces of the degraded sheets, each known by a name of its own so that the device's page
/// cache never takes one sheet's page for another's.
class Faces : public simcore::SheetSource {
public:
    // Knows just the sheet last given to Put. An empty face is no error and leaves the text alone,
    // while an unknown name sets it; both return null.
    std::shared_ptr<const simcore::FaceImage> Face(const simcore::FaceSpec& face,
                                                   std::string& error) override {
        if (face.kind == simcore::FaceKind::Empty) return nullptr;
        if (m_current && face.kind == simcore::FaceKind::File && m_name == face.path)
            return m_current;
        error = "no such degraded sheet";
        return nullptr;
    }
    // Replaces the sheet held before, so the returned spec can be resolved until the next Put. The
    // pixels are copied, so the image does not depend on the caller's sheet.
    simcore::FaceSpec Put(const DegradedSheet& sheet, int serial) {
        auto image = std::make_shared<simcore::FaceImage>();
        image->width = sheet.width;
        image->height = sheet.height;
        image->dpi = sheet.dpi;
        image->rgb = sheet.rgb;
        m_current = std::move(image);
        m_name = "degraded-" + std::to_string(serial);
        return simcore::FileFace(m_name, sheet.dpi);
    }

private:
    std::shared_ptr<const simcore::FaceImage> m_current;
    std::string m_name;
};

class StillClock : public simcore::Clock {
public:
    std::uint64_t NowMs() override { return 1000; }
};

// High byte first: 1200 is stored as 04 B0. The buffer must already reach past at + 1.
void PutBE16(std::vector<std::uint8_t>& b, std::size_t at, int v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}
void PutBE32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

/// The simulated device under the virtual scanner, bound through the driver's three callbacks.
class Scanner {
public:
    // The first failure stays in m_error, and the checks on it skip the steps that follow. The
    // callbacks get this object's address as their context, so it has to stay where it was built.
    Scanner() : m_state(std::make_unique<simcore::DeviceState>()) {
        simcore::PowerOn(*m_state);
        vscan::DefaultHost().Reset();
        testsupport::RegisterImagingEntries();
        if (::CreateVirtualScan() != 1) m_error = "the virtual scanner did not start";
        const vscan::DriverInformation record{&Write, &Read, &None, this, kMaxTransfer};
        if (m_error.empty() && ::SetDriverInformation(&record) != 1)
            m_error = "the virtual scanner did not take the device";
        std::vector<std::uint8_t> units(20, 0);
        units[4] = 0x03;  // the measurement-units page
        units[5] = 6;
        PutBE16(units, 8, kUnit);
        const std::uint8_t modeSelect[6] = {0x15, 0x10, 0, 0, 20, 0};
        if (m_error.empty() && ::ExecWrite(modeSelect, units.data(), 20) != 0)
            m_error = "the measurement units were refused";
    }
    // The body runs while the members still exist, so the virtual scanner is shut down before the
    // device state its callbacks use goes away.
    ~Scanner() { ::DestroyVirtualScan(); }

    ScannedPage Feed(const DegradedSheet& sheet, FeedMode mode) {
        ScannedPage page;
        if (!m_error.empty()) {
            page.error = m_error;
            return page;
        }
        m_state->feeder[0] = simcore::MakeSheet(m_faces.Put(sheet, ++m_serial));
        m_state->feederCount = 1;
        const int width = sheet.width * kUnit / sheet.dpi,
                  length = sheet.height * kUnit / sheet.dpi;
        // The sheet goes in at the middle of the feeder, as far from the sensor's left end as its
        // far edge is from the right.
        const int left = (SensorLineUnits() - width) / 2;
        if (DefinePage(0x32, {}) != 0 ||
            DefinePage(0x36, {{kEdgeEmphasisAt, kDriversEdgeEmphasis}}) != 0 ||
            DefinePage(0x30, {}) != 0) {
            page.error = "a scan-mode page was refused";
            return page;
        }
        if (SetWindow(sheet.dpi, left, width, length, mode) != 0) {
            page.error = "the window was refused";
            return page;
        }
        const std::uint8_t scan[6] = {0x1B, 0, 0, 0, 1, 0};
        const std::uint8_t window = 0;
        if (::ExecWrite(scan, &window, 1) != 0) {
            page.error = "the scan did not start";
            return page;
        }
        // Worked out from the window, not from a reply of the scanner. Rounding down twice can
        // lose a column: 101 pixels at 250 dpi are 484 units, which come back as 100.
        page.width = width * sheet.dpi / kUnit;
        if (!ReadPage(page.grey)) {
            page.error = "the page could not be read";
            return page;
        }
        const int lineBytes = mode == FeedMode::Grey ? page.width : (page.width + 7) / 8;
        page.height = lineBytes > 0 ? static_cast<int>(page.grey.size() / lineBytes) : 0;
        // The device sends white as 1; the driver turns a 1-bit page over to 1 for black.
        if (mode == FeedMode::BlackAndWhite)
            for (std::uint8_t& b : page.grey) b = static_cast<std::uint8_t>(~b);
        return page;
    }

private:
    /// The width of the sensor's image line, in window units.
    static int SensorLineUnits() {
        return simcore::SensorLayout::At(kSensorDpi).pixels * kUnit / kSensorDpi;
    }
    // Each pair gives an offset into the whole 20-byte list, counted from its start, and the value
    // to put there; bytes not named stay 0. Returns 0 when the page is accepted.
    int DefinePage(int code, std::initializer_list<std::pair<int, int>> bytes) {
        std::vector<std::uint8_t> page(20, 0);
        page[4] = static_cast<std::uint8_t>(code);
        for (auto [at, v] : bytes) page[at] = static_cast<std::uint8_t>(v);
        const std::uint8_t cdb[6] = {0xD6, 0x10, 0, 0, 20, 0};
        return ::ExecWrite(cdb, page.data(), 20);
    }
    /// A grey 8-bit or a 1-bit window at `dpi`, the driver's middle brightness and contrast (the
    /// brightness is the 1-bit page's threshold, as the driver sends it).
    int SetWindow(int dpi, int left, int width, int length, FeedMode mode) {
        // An 8-byte header, whose last byte gives the descriptor's length, then the 48-byte
        // descriptor. The offsets below count from the header's start, so the resolutions at 10
        // and 12 are bytes 2 and 4 of the descriptor.
        std::vector<std::uint8_t> b(8 + 48, 0);
        b[7] = 48;
        PutBE16(b, 10, dpi);
        PutBE16(b, 12, dpi);
        PutBE32(b, 14, static_cast<std::uint32_t>(left));
        PutBE32(b, 18, 0);
        PutBE32(b, 22, static_cast<std::uint32_t>(width));
        PutBE32(b, 26, static_cast<std::uint32_t>(length));
        const bool grey = mode == FeedMode::Grey;
        b[30] = kMiddleLevel;             // brightness
        if (!grey) b[31] = kMiddleLevel;  // threshold
        b[32] = kMiddleLevel;             // contrast
        b[33] = grey ? kGreyComposition : kLineArtComposition;
        b[34] = grey ? 8 : 1;
        const std::uint8_t cdb[10] = {
            0x24, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(b.size()), 0};
        return ::ExecWrite(cdb, b.data(), static_cast<std::uint32_t>(b.size()));
    }
    /// Reads the page until the short read that ends it.
    bool ReadPage(std::vector<std::uint8_t>& page) {
        std::vector<std::uint8_t> buffer(kChunk);
        for (;;) {
            const std::uint8_t cdb[10] = {
                0x28, 0, 0, 0, 0, 0, kChunk >> 16, (kChunk >> 8) & 0xFF, kChunk & 0xFF, 0};
            // 0 means that the whole chunk arrived. Anything else is looked up in the sense data,
            // since the normal end of a page also comes back as a nonzero result.
            const int r = ::ExecRead(cdb, buffer.data(), kChunk);
            if (r == 0) {
                page.insert(page.end(), buffer.begin(), buffer.end());
                continue;
            }
            std::uint8_t sense[14] = {};
            ::GetSenseData(sense, 14);
            // Bytes 3 to 6, high byte first, tell how much of the request was not delivered. With
            // 0x6000 missing of 0x8000, the first 0x2000 bytes are kept.
            const std::uint32_t residue = static_cast<std::uint32_t>(sense[3]) << 24 |
                                          sense[4] << 16 | sense[5] << 8 | sense[6];
            // The bound matters as much as the flag: a residue above kChunk would put the copy's
            // end before the buffer's start. A residue equal to kChunk adds nothing, as when the
            // page ended exactly with the chunk before.
            const bool shortRead = (sense[2] & 0x20) != 0 && residue <= kChunk;
            if (!shortRead) return false;
            page.insert(page.end(), buffer.begin(), buffer.begin() + (kChunk - residue));
            return true;
        }
    }

    int Run(const std::uint8_t* cdb, simcore::Direction direction,
            std::span<const std::uint8_t> out, std::span<std::uint8_t> in) {
        // The Device lives for one command; what must last between commands is in m_state, m_faces
        // and m_pages, which are handed to it.
        simcore::Device device(*m_state, m_faces, m_pages, m_clock);
        const simcore::Command command{
            {cdb, testsupport::CommandLength(cdb[0])}, direction, out, in};
        if (device.Execute(command).outcome == simcore::Outcome::Good) return 0;
        // The sense data is fetched at once and passed to the virtual scanner before the failure
        // is returned, so the reason is in place when the caller sees kFailed.
        std::uint8_t senseCdb[6] = {0x03, 0, 0, 0, 14, 0};
        std::uint8_t sense[14] = {};
        device.Execute({{senseCdb, 6}, simcore::Direction::In, {}, {sense, 14}});
        ::SetSenseData(sense, 14);
        return kFailed;
    }
    static int VLM_STDCALL Write(const std::uint8_t* cdb, const std::uint8_t* data, std::uint32_t n,
                                 void* self) {
        return static_cast<Scanner*>(self)->Run(cdb, simcore::Direction::Out, {data, n}, {});
    }
    static int VLM_STDCALL Read(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t n,
                                void* self) {
        return static_cast<Scanner*>(self)->Run(cdb, simcore::Direction::In, {}, {data, n});
    }
    static int VLM_STDCALL None(const std::uint8_t* cdb, std::uint32_t, void* self) {
        return static_cast<Scanner*>(self)->Run(cdb, simcore::Direction::None, {}, {});
    }

    std::unique_ptr<simcore::DeviceState> m_state;
    Faces m_faces;
    simcore::PageCache m_pages{0};  // every sheet is fed once
    StillClock m_clock;
    std::string m_error;
    int m_serial = 0;
};

}  // namespace

ScannedPage FeedThroughScanner(const DegradedSheet& sheet, FeedMode mode) {
    static std::mutex lock;
    // Taken before the static Scanner is first touched and held for the whole page, as the feeder
    // and the faces hold one sheet at a time.
    std::lock_guard guard(lock);
    static Scanner scanner;
    return scanner.Feed(sheet, mode);
}

std::vector<std::uint8_t> ScannedGreyOf(const DegradedSheet& sheet) {
    const ScannedPage page = FeedThroughScanner(sheet);
    if (!page.error.empty()) throw std::runtime_error(sheet.name + ": " + page.error);
    // Starts as paper white, so what the scan did not cover needs no further step. The overlap is
    // copied from the top left corner, without scaling.
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(sheet.width) * sheet.height, 255);
    const int width = std::min(page.width, sheet.width),
              height = std::min(page.height, sheet.height);
    for (int y = 0; y < height; ++y)
        std::copy_n(page.grey.begin() + static_cast<std::ptrdiff_t>(y) * page.width, width,
                    grey.begin() + static_cast<std::ptrdiff_t>(y) * sheet.width);
    return grey;
}

std::vector<std::uint8_t> ScannedBitsOf(const DegradedSheet& sheet) {
    const ScannedPage page = FeedThroughScanner(sheet, FeedMode::BlackAndWhite);
    if (!page.error.empty()) throw std::runtime_error(sheet.name + ": " + page.error);
    const int lineBytes = (sheet.width + 7) / 8, pageBytes = (page.width + 7) / 8;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(lineBytes) * sheet.height, 0);
    const int height = std::min(page.height, sheet.height);
    // Goes bit by bit up to the narrower width rather than copying bytes: Feed inverted the
    // padding bits too, and a byte copy could carry them along as black.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < std::min(page.width, sheet.width); ++x)
            if ((page.grey[static_cast<std::size_t>(y) * pageBytes + x / 8] >> (7 - x % 8)) & 1)
                bits[static_cast<std::size_t>(y) * lineBytes + x / 8] |=
                    static_cast<std::uint8_t>(0x80 >> (x % 8));
    return bits;
}

}  // namespace qx::quality
