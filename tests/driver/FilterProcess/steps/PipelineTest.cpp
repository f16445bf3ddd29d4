// The pipelines end to end over the image libraries' stand-ins: quarter turns in every format,
// band and whole-page mode alike, the skew correction's ways and their fall-backs.

#include "TestDriver.h"
#include "../Rig.h"

#include "CFilter/VlmipFilters.h"
#include "FilterProcess/FltPara.h"
#include "VlmClassLib/DriverLog.h"
#include "direction/Pages.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace vlm;
using namespace vlm::filter;

namespace {

/// The driver log's lines while it lives (from none); the log is off again when it goes, also
/// when a test ends early.
struct DriverLogLines {
    // The log callback is a plain function pointer, so its lambda can't capture `this`. The lines
    // therefore live in a function-level static, and this reference only gives tests a shorter way
    // to reach them.
    std::vector<std::string>& lines = Kept();
    // The log is given this flag's address, so the flag must stay in place as long as the log is
    // registered. The destructor body unregisters before members go. Copying is deleted for the
    // same reason: a copy's destructor would switch the log off while the first object still
    // counts on it.
    volatile std::uint16_t on = 1;
    DriverLogLines() {
        // The static list outlives each object, so lines of an earlier test would still be in it
        // without this. Clearing comes before registering, so the first new line is kept.
        lines.clear();
        vlm::SetDriverLog(&on, [](const char* text) {
            Kept().emplace_back(text);
            return 0;
        });
    }
    ~DriverLogLines() { vlm::SetDriverLog(nullptr, nullptr); }
    DriverLogLines(const DriverLogLines&) = delete;
    DriverLogLines& operator=(const DriverLogLines&) = delete;
    static std::vector<std::string>& Kept() {
        static std::vector<std::string> kept;
        return kept;
    }
};

// Every state bit that says the device did shading, gamma and edge: the default of this model.
constexpr std::uint32_t kDeviceDone = kStateDeviceShading | kStateDeviceGamma | kStateDeviceEdge;

// Builds a parameter block for a front page that asks for nothing special. Everything not named
// here is zero, so no turn, deskew record or text enhancement is requested. All widths agree with
// each other, as do all lengths, so a test that wants clipping or padding changes just one of
// them. Tests add wishes with `|=` to keep the front and device bits; the shading tests assign the
// state outright to drop them.
FLTPARAM Page(int width, int height, int bps, int spp) {
    FLTPARAM p{};
    p.BitsPerSample = p.TrueBitsPerSample = p.UsedBitsPerSample = bps;
    p.SamplesPerPixel = p.TrueSamplesPerPixel = spp;
    p.Photo = 1;
    p.Comp = p.TrueComp = 1;
    p.Width = p.TrueWidth = p.AddScaleWidth = p.ScanPageWidth = width;
    p.Length = p.TrueLength = p.AddScaleLength = p.ScanPageLength = height;
    p.XRes = p.YRes = {300, 1};
    p.ImageWidthRatio = p.ImageLengthRatio = {1, 1};
    p.NegaPosi = 1;
    p.ScannerState = kDeviceDone | kStateFront;
    return p;
}

// Fills the whole buffer from a linear congruential generator, so the same seed and size give the
// same bytes on every run. The unsigned product wraps at 32 bits by design. The top byte is taken
// because the low bits of such a generator repeat after very short periods.
std::unique_ptr<CImageInfo> Noise(int w, int h, int bps, int spp, std::uint32_t seed = 7) {
    auto image = std::make_unique<CImageInfo>(w, h, bps, spp, 0);
    image->SetResolution(300, 300);
    for (std::uint32_t i = 0; i < image->BufferSize(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        image->Buffer()[i] = static_cast<std::uint8_t>(seed >> 24);
    }
    return image;
}

// Reads one sample, for 1-bit and for pixel-ordered 8-bit images only. In 1-bit lines the leftmost
// pixel is the highest bit: x = 10 is byte 1, shift 7 - 2 = 5, and `k` is ignored. With three
// samples per pixel, x = 2 and k = 1 give byte 2 * 3 + 1 = 7. Line-ordered colour needs its own
// offset, as the mirror test computes.
int Sample(const CImageInfo& im, int x, int y, int k) {
    const std::uint8_t* line = im.Buffer() + static_cast<std::size_t>(y) * im.LineBytes();
    if (im.Bps() == 1) return (line[x / 8] >> (7 - x % 8)) & 1;
    return line[x * im.Spp() + k];
}

TEST(PageTurns, ArePixelExactAndNeitherStraightenNorMarkThePage) {
    const struct { int bps, spp; } formats[] = {{1, 1}, {8, 1}, {8, 3}};
    for (const auto& f : formats) {
        for (int angle : {90, 180, 270}) {
            SCOPED_TRACE(::testing::Message() << f.bps * f.spp << " bits, " << angle);
            rig::TestDriver driver;
            // Neither side is a multiple of 8, so 1-bit lines end in a partly used byte before and
            // after a quarter turn: 37 = 4 * 8 + 5 and 21 = 2 * 8 + 5. Unequal sides also make a
            // missing swap of width and height show.
            const int w = 37, h = 21;
            FLTPARAM page = Page(w, h, f.bps, f.spp);
            page.ImageRotateAngle = angle;
            auto source = Noise(w, h, f.bps, f.spp);
            // The copy must be taken first, because `release()` hands the source over to the
            // pipeline and the test may not touch it afterwards.
            std::unique_ptr<CImageInfo> original(source->Duplicate());
            driver.BeginFilterProcess(&page);
            std::unique_ptr<CImageInfo> out(
                driver.PageFilterProcess(source.release(), &page, 0, nullptr));
            driver.EndFilterProcess();
            const bool quarter = angle != 180;
            ASSERT_EQ(out->Width(), quarter ? h : w);
            ASSERT_EQ(out->Height(), quarter ? w : h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Where source pixel (x, y) must land; the half turn is the default and the
                    // quarter turns replace it. The top left pixel (0, 0) of the 37 x 21 page goes
                    // to (36, 20) at 180, to (20, 0) at 90 and to (0, 36) at 270. Every sample is
                    // compared exactly, so any resampling, shift or mark on the page fails the
                    // test.
                    int tx = w - 1 - x, ty = h - 1 - y;
                    if (angle == 90) tx = h - 1 - y, ty = x;
                    if (angle == 270) tx = y, ty = w - 1 - x;
                    for (int k = 0; k < f.spp; ++k)
                        ASSERT_EQ(Sample(*out, tx, ty, k), Sample(*original, x, y, k))
                            << x << "," << y;
                }
        }
    }
}

TEST(Pipelines, GiveTheSameBytesInBandsAndAsAWholePage) {
    const struct { int bps, spp; } formats[] = {{1, 1}, {8, 1}, {8, 3}};
    for (const auto& f : formats) {
        const int w = 45, h = 30;
        // This page is the common source of both runs. The whole-page run gets a duplicate, since
        // the pipeline takes its image over, and the bands are cut from the page itself
        // afterwards.
        auto page = Noise(w, h, f.bps, f.spp, 99);
        rig::TestDriver driver;
        FLTPARAM whole = Page(w, h, f.bps, f.spp);
        driver.BeginFilterProcess(&whole);
        std::unique_ptr<CImageInfo> one(
            driver.PageFilterProcess(page->Duplicate(), &whole, 0, nullptr));
        driver.EndFilterProcess();

        // The second run gets a fresh block instead of the used one, because steps write results
        // into it, as the skew correction does with `AddScaleWidth`. Reusing it could hide or
        // cause a difference between the runs.
        FLTPARAM banded = Page(w, h, f.bps, f.spp);
        driver.BeginFilterProcess(&banded);
        std::vector<std::uint8_t> bytes;
        // The bands add up to the 30 lines of the page and differ in height, so nothing can depend
        // on a constant band size.
        const int bands[] = {7, 13, 10};
        int y = 0;
        for (int lines : bands) {
            // The band takes the page's own `Sync()`, so its lines are laid out like the page's
            // and one `memcpy` can move them all. With another line length the copy would shear
            // the picture.
            auto band = std::make_unique<CImageInfo>(w, page->Sync(), lines, f.bps, f.spp, 0);
            std::memcpy(band->Buffer(), page->Buffer() + y * page->LineBytes(), band->BufferSize());
            y += lines;
            std::unique_ptr<CImageInfo> out(
                driver.BlockFilterProcess(band.release(), &banded, 0, nullptr));
            // Takes as many lines as the step returned, not as many as went in, because a step may
            // hold lines back from one band and deliver them with a later one.
            bytes.insert(bytes.end(), out->Buffer(),
                         out->Buffer() + out->LineBytes() * out->Height());
        }
        driver.EndFilterProcess();
        // Packed lines, no fill bytes, at an odd width.
        ASSERT_EQ(one->LineBytes(), (w * f.bps * f.spp + 7) / 8);
        // Both results must match as raw bytes, so any padding would have to match too. At width
        // 45 a line has 6 bytes in 1 bit ((45 + 7) / 8), 45 in grey and 135 in colour.
        EXPECT_EQ(bytes,
                  std::vector<std::uint8_t>(one->Buffer(), one->Buffer() + one->BufferSize()))
            << f.bps * f.spp << " bits";
    }
}

// A white sheet turned by `degrees` about the centre of a dark 8-bit page; its corners at 300 dpi.
struct SlantedSheet {
    std::unique_ptr<CImageInfo> image;
    // Tests put this record's address in `lpDeskewInfo`, so the `SlantedSheet` must live until the
    // pass has ended. Moving `image` out of it leaves the record usable.
    DeskewInfo info{};
};

// Draws the sheet by turning each page pixel back into the sheet's own axes and testing it there,
// which leaves no holes as painting forward would. The corners go the other way, from sheet to
// page. For a 300 x 400 sheet at 4 degrees on a 400 x 500 page, the left top corner is at (200 -
// 149.6 + 14.0, 250 - 10.5 - 199.5), which rounds to (64, 40).
SlantedSheet MakeSheet(int w, int h, int sheetW, int sheetH, double degrees) {
    SlantedSheet s;
    s.image = std::make_unique<CImageInfo>(w, h, 8, 1, 0);
    s.image->SetResolution(300, 300);
    const double a = degrees * 3.14159265358979 / 180, c = std::cos(a), n = std::sin(a);
    const double cx = w / 2.0, cy = h / 2.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = x - cx, dy = y - cy;
            // The inverse rotation: `u` runs along the sheet's width and `v` along its length,
            // both from the centre. As y grows downwards, positive degrees turn the sheet
            // clockwise on the page.
            const double u = c * dx + n * dy, v = -n * dx + c * dy;
            const bool in = std::abs(u) < sheetW / 2.0 && std::abs(v) < sheetH / 2.0;
            s.image->Buffer()[y * s.image->LineBytes() + x] = in ? 250 : 20;
        }
    auto corner = [&](double u, double v) {
        return DeskewPoint{static_cast<std::int32_t>(std::lround(cx + c * u - n * v)),
                           static_cast<std::int32_t>(std::lround(cy + n * u + c * v))};
    };
    s.info.kind = 1;
    s.info.leftTop = corner(-sheetW / 2.0, -sheetH / 2.0);
    s.info.rightTop = corner(sheetW / 2.0, -sheetH / 2.0);
    s.info.leftBottom = corner(-sheetW / 2.0, sheetH / 2.0);
    s.info.rightBottom = corner(sheetW / 2.0, sheetH / 2.0);
    // The direction of the sheet's top edge as whole numbers, scaled by 1000. At 4 degrees it is
    // (998, 70).
    s.info.slantVector = {static_cast<std::int32_t>(std::lround(1000 * c)),
                          static_cast<std::int32_t>(std::lround(1000 * n))};
    s.info.isPrecise = 1;
    // The same 300 as the image's resolution, so the corner coordinates are page pixels without
    // scaling.
    s.info.coordinateDpi = 300;
    return s;
}

/// `image` through the skew correction as one page's pass of `driver`.
std::unique_ptr<CImageInfo> SkewCorrected(rig::TestDriver& driver,
                                          std::unique_ptr<CImageInfo> image, FLTPARAM& page) {
    // One begin and one end per call make this a full pass, so whatever a pass keeps is dropped
    // between two calls with the same driver. The image is given up to the step, and the result
    // may be null, which is why callers assert it before use.
    driver.BeginFilterProcess(&page);
    std::unique_ptr<CImageInfo> out(driver.FLTSkewCorrection(image.release(), &page, 7, nullptr));
    driver.EndFilterProcess();
    return out;
}

TEST(SkewCorrection, StraightensBySheetCornersAndCutsToThePaper) {
    rig::TestDriver driver;
    SlantedSheet sheet = MakeSheet(400, 500, 300, 400, 4.0);
    FLTPARAM page = Page(400, 500, 8, 1);
    page.ScannerState |= kStateDeskew | kStateAutoSize;
    // This bit selects the straightening by the record's corners. Without it, the page is
    // straightened by the slant found in the image, as the test of the kept libraries shows with
    // both settings.
    page.ScannerState2 = kState2UsedImageRot;
    page.lpDeskewInfo = &sheet.info;
    std::unique_ptr<CImageInfo> out = SkewCorrected(driver, std::move(sheet.image), page);
    ASSERT_TRUE(out);
    // The corners were rounded to whole pixels and the cut is rounded again, so the size may miss
    // the sheet's 300 x 400 by a few pixels.
    EXPECT_NEAR(out->Width(), 300, 3);
    EXPECT_NEAR(out->Height(), 400, 3);
    // The block must carry the size that really came out, so that whoever reads it later agrees
    // with the image, whatever the tolerance above let through.
    EXPECT_EQ(page.AddScaleWidth, out->Width());
    EXPECT_EQ(page.AddScaleLength, out->Height());
    // Straight: the sheet's white reaches the inner corners; no background is left inside.
    long dark = 0;
    // A margin of 4 pixels is left out, because the sheet's edge may be blended with the
    // background there. The limit of 128 lies between the sheet's 250 and the background's 20.
    for (int y = 4; y < out->Height() - 4; ++y)
        for (int x = 4; x < out->Width() - 4; ++x)
            dark += out->Buffer()[y * out->LineBytes() + x] < 128;
    EXPECT_EQ(dark, 0);
}

// Each case spoils the deskew record in one way, and the page must then come back byte for byte.
// The record still exists in the last two cases, so the step has to look at its content and not
// only at the pointer.
TEST(SkewCorrection, WithoutPreciseCornersLeavesThePageAndSkipsTheFitting) {
    // No record, a record not marked precise, and one measured at no resolution.
    enum class Record { None, NotPrecise, NoResolution };
    for (Record kind : {Record::None, Record::NotPrecise, Record::NoResolution}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const bool none = kind == Record::None;
        rig::TestDriver driver;
        SlantedSheet sheet = MakeSheet(200, 150, 100, 100, 3.0);
        if (kind == Record::NotPrecise) sheet.info.isPrecise = 0;
        if (kind == Record::NoResolution) sheet.info.coordinateDpi = 0;
        FLTPARAM page = Page(200, 150, 8, 1);
        page.Length = 900;  // a fitting would pad to this
        page.ScannerState |= kStateDeskew;
        page.ScannerState2 = kState2UsedImageRot;
        page.lpDeskewInfo = none ? nullptr : &sheet.info;
        std::unique_ptr<CImageInfo> copy(sheet.image->Duplicate());
        std::unique_ptr<CImageInfo> out = SkewCorrected(driver, std::move(sheet.image), page);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->Height(), 150);
        EXPECT_EQ(0, std::memcmp(out->Buffer(), copy->Buffer(), copy->BufferSize()));
        // The deskew bit stays set when the corners are unusable. That differs from a rotation
        // that was tried and failed, which clears the bit and clips the page.
        EXPECT_TRUE(page.ScannerState & kStateDeskew);
    }
}

TEST(SkewCorrection, ItsLibrariesStayLoadedFromPageToPageUntilReleased) {
    // Each page is a pass of its own and makes its rotation anew; its libraries must not be
    // loaded, searched for and started again for every page. By the sheet's corners, and by the
    // found slant: straightened by the slant removal itself, or turned by the free rotation.
    const struct {
        bool byCorners;
        std::uint32_t alternative;
        std::vector<const char*> libraries;
    } kCases[] = {{true, 0, {"PageTurn.dll"}},
                  {false, 0, {"unskew.dll"}},
                  {false, kStateAlternative, {"unskew.dll", "pgturn.dll"}}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.libraries.back());
        // The later checks prove nothing if a library is already loaded, so a test that leaves one
        // behind makes this one stop here. `GetModuleHandleA` does not raise the library's
        // reference count, so asking does not keep it loaded.
        for (const char* name : c.libraries) ASSERT_EQ(::GetModuleHandleA(name), nullptr) << name;
        rig::TestDriver driver;
        // The second round is the real test: the first pass and its rotation are gone by then, and
        // the libraries must still be there. They are looked up after the pass has ended, so it is
        // the driver that holds them and not the pass.
        for (int pass = 0; pass < 2; ++pass) {
            SlantedSheet sheet = MakeSheet(400, 500, 300, 400, 4.0);
            FLTPARAM page = Page(400, 500, 8, 1);
            page.ScannerState |= kStateDeskew | c.alternative;
            page.ScannerState2 = c.byCorners ? std::uint32_t{kState2UsedImageRot} : 0u;
            page.lpDeskewInfo = &sheet.info;
            std::unique_ptr<CImageInfo> out = SkewCorrected(driver, std::move(sheet.image), page);
            ASSERT_TRUE(out);
            for (const char* name : c.libraries)
                EXPECT_NE(::GetModuleHandleA(name), nullptr) << name << " pass " << pass;
        }
        // Ending a pass does not unload the libraries; only this call does. After it the module
        // must be gone entirely, so each load needs its matching release.
        driver.ReleaseKeptLibraries();
        for (const char* name : c.libraries) EXPECT_EQ(::GetModuleHandleA(name), nullptr) << name;
    }
}

TEST(SkewCorrection, AnErrorOfTheSlantWayLeavesTheSpreadsFrontUnmirroredInItsOwnForm) {
    // The slant removal mirrors a spread's front and brings a 1-bit page to its normal form
    // before it asks the driver for its option; an error there must not leave the page so.
    struct FailingDriver : rig::TestDriver {
        // Errors travel as thrown `int` values. This one is raised in the middle of the slant way,
        // after the page has been changed, and the step must catch it and undo those changes,
        // since the test expects an image and no exception.
        bool IsSlantOptionOn() override { throw -4433; }
    };
    const struct {
        int bps;
        bool inverted;
    } cases[] = {{8, false}, {1, true}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bps);
        SCOPED_TRACE(c.inverted);
        FailingDriver driver;
        FLTPARAM page = Page(32, 4, c.bps, 1);
        // Together with the front bit from `Page` this makes the image the front of a spread, the
        // case in which the slant way mirrors it.
        page.ScannerState |= kStateDeskew | kStateSpreadSize;
        std::unique_ptr<CImageInfo> input = Noise(32, 4, c.bps, 1);
        // Only the flag is set. The content is noise, so its bits serve equally well in either
        // sense, and the test just compares them with the copy.
        input->SetInvertedFlag(c.inverted);
        std::unique_ptr<CImageInfo> copy(input->Duplicate());
        driver.BeginFilterProcess(&page);
        std::unique_ptr<CImageInfo> out(
            driver.SkewCorrectAndRotate(input.release(), &page, 7, nullptr));
        driver.EndFilterProcess();
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->IsInverted(), c.inverted);
        // The three rightmost columns are painted before anything else.
        int differ = 0;
        // The painted columns 29 to 31 are left out and the other 29 of each line must be as they
        // were. A page left mirrored would differ here, because noise does not read the same from
        // both sides.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 32 - 3; ++x)
                differ += Sample(*out, x, y, 0) != Sample(*copy, x, y, 0);
        EXPECT_EQ(differ, 0);
    }
}

TEST(SkewCorrection, AStraightenedOneBitPageKeepsItsOwnForm) {
    // The slant removal works on the page's normal form; whichever way straightens it, the page
    // comes back in the form it came in, its bits saying the same. A white sheet on black.
    const struct {
        std::uint32_t alternative;
        bool inverted;
    } cases[] = {{0, false}, {0, true}, {kStateAlternative, false}, {kStateAlternative, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alternative);
        SCOPED_TRACE(c.inverted);
        rig::TestDriver driver;
        // The 8-bit sheet serves as a stencil: wherever it is white, the 1-bit page gets a set
        // bit. The slant is thus in the picture itself and must be found there, as no deskew
        // record is passed.
        SlantedSheet sheet = MakeSheet(400, 500, 300, 400, 3.0);
        auto input = std::make_unique<CImageInfo>(400, 500, 1, 1, 0);
        input->SetResolution(300, 300);
        for (int y = 0; y < 500; ++y)
            for (int x = 0; x < 400; ++x)
                if (sheet.image->Buffer()[y * sheet.image->LineBytes() + x] > 128)
                    input->Buffer()[y * input->LineBytes() + x / 8] |=
                        static_cast<std::uint8_t>(0x80 >> (x % 8));
        // Done after the drawing, so that the picture is written once in the normal sense and then
        // turned into the other form as a whole.
        if (c.inverted) input->SetInvert(1);
        FLTPARAM page = Page(400, 500, 1, 1);
        page.ScannerState |= kStateDeskew | c.alternative;
        driver.BeginFilterProcess(&page);
        std::unique_ptr<CImageInfo> out(
            driver.SkewCorrectAndRotate(input.release(), &page, 7, nullptr));
        driver.EndFilterProcess();
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->IsInverted(), c.inverted);
        // Brings the result to the normal form, in which a set bit is white, so that one count
        // serves all cases. It must follow the check of `IsInverted()`, which it would otherwise
        // falsify.
        out->SetNormal(1);
        long white = 0, all = 0;
        // Only the middle half of each side is counted, which lies well inside the sheet whichever
        // way cut the page. For a 400 x 500 result that is 200 x 250 = 50000 pixels, of which more
        // than 45000 must be white. A page whose flag and bits disagree would come out almost
        // wholly black.
        for (int y = out->Height() / 4; y < out->Height() * 3 / 4; ++y)
            for (int x = out->Width() / 4; x < out->Width() * 3 / 4; ++x, ++all)
                white += Sample(*out, x, y, 0);
        EXPECT_GT(white, all * 9 / 10);
    }
}

TEST(SkewCorrection, ASpreadsFrontTurnedInPlaceLosesWhatLiesLeftOfItsWidth) {
    // The front of a spread is turned against its right edge; a narrower expected width cuts
    // the columns on the left, the rest moving left whole.
    const auto turned = [](int trueWidth, FLTPARAM& page) {
        rig::TestDriver driver;
        SlantedSheet sheet = MakeSheet(300, 200, 200, 150, 3.0);
        page = Page(300, 200, 8, 1);
        page.ScannerState |= kStateDeskew | kStateSpreadSize;
        page.ScannerState2 = kState2UsedImageRot;
        page.TrueWidth = trueWidth;
        page.lpDeskewInfo = &sheet.info;
        driver.BeginFilterProcess(&page);
        std::unique_ptr<CImageInfo> out(
            driver.SkewCorrectAndRotate(sheet.image.release(), &page, 7, nullptr));
        driver.EndFilterProcess();
        return out;
    };
    FLTPARAM whole{}, cut{};
    std::unique_ptr<CImageInfo> full = turned(300, whole);
    std::unique_ptr<CImageInfo> narrow = turned(200, cut);
    ASSERT_TRUE(full && narrow);
    ASSERT_EQ(full->Width(), 300);
    EXPECT_EQ(narrow->Width(), 200);
    // The expected width is kept and `Width` is brought down to it, so the block describes the
    // narrower image.
    EXPECT_EQ(cut.TrueWidth, 200);
    EXPECT_EQ(cut.Width, 200);
    ASSERT_EQ(narrow->Height(), full->Height());
    int differ = 0;
    // Column x of the narrow page is column x + 100 of the full one, as 300 - 200 = 100 columns
    // fall away on the left. Exact equality also shows that the rest was moved and not rotated or
    // scaled differently.
    for (int y = 0; y < narrow->Height(); ++y)
        for (int x = 0; x < 200; ++x)
            differ += Sample(*narrow, x, y, 0) != Sample(*full, x + 100, y, 0);
    EXPECT_EQ(differ, 0);
}

TEST(SkewCorrection, AFailedRotationClipsThePageInstead) {
    rig::TestDriver driver;
    SlantedSheet sheet = MakeSheet(200, 300, 60, 250, 2.0);  // paper narrower than 64 pixels
    FLTPARAM page = Page(200, 300, 8, 1);
    // The width the fall-back has to clip to. It differs both from the image's 200 and from the
    // sheet's 60, so the result shows which of them was used.
    page.AddScaleWidth = 120;
    page.ScannerState |= kStateDeskew;
    page.ScannerState2 = kState2UsedImageRot;
    page.lpDeskewInfo = &sheet.info;
    std::unique_ptr<CImageInfo> out = SkewCorrected(driver, std::move(sheet.image), page);
    ASSERT_TRUE(out);
    // Clearing the bit tells the rest of the program that this page was not straightened, although
    // an image came back.
    EXPECT_FALSE(page.ScannerState & kStateDeskew);
    EXPECT_EQ(out->Width(), 120);
    EXPECT_EQ(out->Height(), 300);
}

TEST(SkewCorrection, APageWithoutDeskewIsFittedToItsLengthWithTheFillOfItsKind) {
    // Padded after its own lines: a 1-bit page with the white of its Photo, any other page with
    // the first entry of the pass's gamma table, or 0 without one; a longer page is cut.
    const struct {
        // `lines` is the height of the input; the page asks for 50. The 40-line cases are padded
        // and the 70-line one is cut. In the latter nothing is left to fill, so its fill value is
        // never compared.
        int bps, photo, lines;
        bool gamma;
        std::uint8_t fill;
    } cases[] = {{8, 1, 40, true, 12},
                 {8, 1, 40, false, 0},
                 {1, 0, 40, false, 0xFF},
                 {1, 1, 40, false, 0x00},
                 {8, 1, 70, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bps << " bits, Photo " << c.photo << ", " << c.lines
                                        << " lines, gamma " << c.gamma);
        rig::TestDriver driver;
        FLTPARAM page = Page(64, 50, c.bps, 1);
        page.Photo = c.photo;
        std::unique_ptr<CImageInfo> input = Noise(64, c.lines, c.bps, 1);
        std::unique_ptr<CImageInfo> copy(input->Duplicate());
        driver.BeginFilterProcess(&page);
        // The table belongs to the pass, so it is set between begin and end. Raising all low
        // entries to 12 makes entry 0 differ from the 0 that is used without a table, so the two
        // sources of the fill can be told apart.
        if (c.gamma) {
            std::uint8_t table[256];
            for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(std::max(i, 12));
            driver.Pass(0).m_cfGmm = std::make_unique<CGamma>(8, table, table, table, 256);
        }
        std::unique_ptr<CImageInfo> out(
            driver.FLTSkewCorrection(input.release(), &page, 7, nullptr));
        driver.EndFilterProcess();
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(out->Height(), 50);
        const std::size_t line = out->LineBytes();
        // The bytes that must come through unchanged. In 8 bits that is 64 * 40 = 2560 of 3200, in
        // 1 bit 8 * 40 = 320 of 400. As the noise also has values below 12, the comparison shows
        // that the table gives the fill only and is not applied to the page's own lines.
        const std::size_t kept = line * std::min(c.lines, 50);
        EXPECT_EQ(0, std::memcmp(out->Buffer(), copy->Buffer(), kept));
        std::size_t other = 0;
        for (std::size_t i = kept; i < line * 50; ++i) other += out->Buffer()[i] != c.fill;
        EXPECT_EQ(other, 0u);
    }
}

// With this erase mode the 1-bit filter has no specks to remove, and it must not take that as a
// reason to return early. The inversion for transparency is still due, and it turns each byte 0x0F
// into 0xF0.
TEST(OneBitCleanUp, StillInvertsForTransparencyWhenTheOtherEraserDoesTheSpecks) {
    rig::TestDriver driver;
    driver.gomiEraseMode = 2;
    FLTPARAM page = Page(16, 2, 1, 1);
    page.ScannerState |= kStateGomiErase;
    page.TransparencyType = 1;
    driver.BeginFilterProcess(&page);
    auto band = std::make_unique<CImageInfo>(16, 2, 1, 1, 1);
    std::memset(band->Buffer(), 0x0F, band->BufferSize());
    std::unique_ptr<CImageInfo> out(driver.BinaryFilter(band.release(), &page, 3, nullptr));
    driver.EndFilterProcess();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Buffer()[0], 0xF0);
}

// Isolated dots go where speck erase asks for the isolated-dot eraser; a mark of several pixels
// stays. Where speck erase asks for the 1-bit filter instead, the eraser leaves the page alone.
TEST(OneBitCleanUp, TheIsolatedDotEraserTakesDotsAndLeavesMarks) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        rig::TestDriver driver;
        driver.gomiEraseMode = mode;
        FLTPARAM page = Page(16, 8, 1, 1);
        page.ScannerState |= kStateGomiErase;
        driver.BeginFilterProcess(&page);
        auto band = std::make_unique<CImageInfo>(16, 8, 1, 1, 0);
        band->SetInvertedFlag(true);  // 1 is black
        std::memset(band->Buffer(), 0, band->BufferSize());
        const auto set = [&](CImageInfo& im, int x, int y) {
            im.Buffer()[y * im.LineBytes() + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        };
        set(*band, 2, 2);
        // A solid block of 3 x 3 pixels, far enough from the single dot at (2, 2) that neither
        // touches the other.
        for (int y = 3; y < 6; ++y)
            for (int x = 10; x < 13; ++x) set(*band, x, y);
        // Kept only to compare addresses. After `release()` the step owns the image and may have
        // freed it, so this pointer must not be followed.
        CImageInfo* given = band.get();
        std::unique_ptr<CImageInfo> out(driver.IsolatedDotErase(band.release(), &page, 3, nullptr));
        driver.EndFilterProcess();
        ASSERT_TRUE(out);
        // In mode 1 the very same image comes back. In mode 2 the eraser writes its result into a
        // new image, so a different pointer is proof that it ran.
        EXPECT_EQ(out.get() == given, mode == 1);
        EXPECT_EQ(Sample(*out, 2, 2, 0), mode == 1 ? 1 : 0);
        for (int y = 3; y < 6; ++y)
            for (int x = 10; x < 13; ++x) EXPECT_EQ(Sample(*out, x, y, 0), 1) << x << "," << y;
        EXPECT_TRUE(out->IsInverted());
    }
}

TEST(Binarize, MakesOneBitPagesFromGreyFlaggedInverted) {
    rig::TestDriver driver;
    FLTPARAM page = Page(32, 4, 8, 1);
    // An 8-bit page with a target of 1 bit is what asks for binarisation.
    page.TrueBitsPerSample = 1;
    page.Photo = 0;
    auto grey = std::make_unique<CImageInfo>(32, 4, 8, 1, 1);
    // The left 16 pixels are dark and the right 16 light, so the edge falls between bytes 1 and 2
    // of a 1-bit line. Byte 0 is then wholly dark and byte 2 wholly light, whatever happens close
    // to the edge.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 32; ++x) grey->Buffer()[y * grey->LineBytes() + x] = x < 16 ? 10 : 240;
    driver.BeginFilterProcess(&page);
    std::unique_ptr<CImageInfo> out(driver.Binarize(grey.release(), &page, 3, nullptr, 0));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Bps(), 1);
    EXPECT_TRUE(out->IsInverted());
    EXPECT_EQ(out->Buffer()[0], 0xFF);  // black is 1
    EXPECT_EQ(out->Buffer()[2], 0x00);
    // The pass keeps its binarizer for the next page.
    EXPECT_TRUE(driver.Pass(0).m_cfBin);
    driver.EndFilterProcess();
    // Ending the pass drops the binarizer, so the next pass makes one from its own settings.
    // Anything that inspects it has to do so before the end.
    EXPECT_FALSE(driver.Pass(0).m_cfBin);
}

TEST(Pipelines, AFormatNoStepHandlesFailsThePageOnce) {
    rig::TestDriver driver;
    FLTPARAM page = Page(8, 8, 16, 3);
    page.ImageRotateAngle = 90;
    driver.BeginFilterProcess(&page);
    auto deep = std::make_unique<CImageInfo>(8, 8, 16, 3, 0);
    // Stays 0 if nothing is thrown, so a page that passes by mistake fails the comparison below
    // instead of ending the test unnoticed.
    int code = 0;
    try {
        driver.PageFilterProcess(deep.release(), &page, 0, nullptr);
    } catch (int c) {
        code = c;
    }
    // Placed after the catch, so the pass is closed on the failing path as well.
    driver.EndFilterProcess();
    // The turn refuses the page; the step frees it and the pipeline reports the empty result.
    EXPECT_EQ(code, -4500);
}

}  // namespace

namespace {

TEST(DebugDumps, WriteTheirNumberedFileAndCountUp) {
    rig::TestDriver driver;
    driver.tempFolder = "C:\\";
    // The entry is both switch and counter: 7 turns the dump on and names the file with three
    // digits, 007. After the write it must be 8, so the next dump does not overwrite this one.
    driver.dwords["ClipDebug"] = 7;
    FLTPARAM page = Page(16, 4, 8, 1);
    driver.BeginFilterProcess(&page);
    std::unique_ptr<CImageInfo> out(
        driver.PageFilterProcess(Noise(16, 4, 8, 1).release(), &page, 0, nullptr));
    driver.EndFilterProcess();
    EXPECT_NE(::GetFileAttributesA("C:\\ClipDebug007.bmp"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(driver.dwords["ClipDebug"], 8u);
    // A switch that is off writes nothing.
    EXPECT_EQ(::GetFileAttributesA("C:\\GammaDebug000.bmp"), INVALID_FILE_ATTRIBUTES);
}

}  // namespace

namespace {

// The filler's height is the page's length less the lines delivered: 50 - 42 = 8. With all 50
// delivered there is nothing to add, and the answer is null instead of an image without lines. The
// padding is white, 0xFF in 8 bits.
TEST(ShortPages, ArePaddedWithExactlyTheMissingLines) {
    rig::TestDriver driver;
    CFltParam page;
    page.block = Page(20, 50, 8, 1);
    page->YPosition = 5;  // would be clipped off a first band
    page->TransferWidthSync = 20;
    driver.BeginFilterProcess(&page.block);
    page.linesDelivered = 42;
    std::unique_ptr<CImageInfo> filler(driver.FilterShortPageFiller(page));
    driver.EndFilterProcess();
    ASSERT_TRUE(filler);
    EXPECT_EQ(filler->Height(), 8);
    EXPECT_EQ(filler->Width(), 20);
    EXPECT_EQ(filler->Buffer()[0], 0xFF);
    page.linesDelivered = 50;
    EXPECT_EQ(driver.FilterShortPageFiller(page), nullptr);
}

TEST(ShortPages, AFillerThatItsFirstStepsRefuseFailsThePage) {
    rig::TestDriver driver;
    CFltParam page;
    page.block = Page(20, 50, 12, 1);
    // Twenty samples of 12 bits need 20 * 12 / 8 = 30 bytes a line, but only 20 are announced, so
    // the first steps can't unpack the filler.
    page->TransferWidthSync = 20;  // too short for 20 packed 12-bit samples
    driver.BeginFilterProcess(&page.block);
    page.linesDelivered = 42;
    int code = 0;
    try {
        // The result is deleted at once, so that nothing leaks if the call should return an image
        // instead of throwing.
        delete driver.FilterShortPageFiller(page);
    } catch (int c) {
        code = c;
    }
    driver.EndFilterProcess();
    EXPECT_EQ(code, -4500);
}

}  // namespace

namespace {

TEST(TextDirection, IsReportedAsRecognizedAngleAndAFailedRecognitionLeavesThePage) {
    rig::TestDriver driver;
    FLTPARAM page = Page(200, 120, 8, 1);
    page.ScannerState |= kStateDirectionRecognition;
    // Noise holds no text, so no particular direction can be demanded. The test asks only that
    // exactly one answer is reported, that it lies within 0 to 4 and that an image comes back.
    std::unique_ptr<CImageInfo> out = SkewCorrected(driver, Noise(200, 120, 8, 1), page);
    ASSERT_TRUE(out);
    ASSERT_EQ(driver.tags.size(), 1u);
    EXPECT_EQ(driver.tags[0].first, 1841);
    EXPECT_GE(driver.tags[0].second, 0);
    EXPECT_LE(driver.tags[0].second, 4);
    // Without automatic page size a page found at 90 or 270 keeps its orientation.
    if (driver.tags[0].second == 2 || driver.tags[0].second == 4 || driver.tags[0].second <= 1) {
        EXPECT_EQ(out->Width(), 200);
    }
}

// The page-rotation setting turns the front by 90 and the back by 270, pixel for pixel, whatever
// the page's angle says; a colour page is refused.
TEST(TurnBy90, TurnsTheFrontBy90AndTheBackBy270AndRefusesColour) {
    const struct {
        int bps, spp;
        bool front;
        int thrown;
    } cases[] = {
        {1, 1, true, 0}, {1, 1, false, 0}, {8, 1, true, 0}, {8, 1, false, 0}, {8, 3, true, -4433}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.bps * c.spp << " bits, " << (c.front ? "front" : "back"));
        rig::TestDriver driver;
        const int w = 13, h = 20;
        FLTPARAM page = Page(w, h, c.bps, c.spp);
        page.ScannerState |= kStateRotatePage;
        // Without the front bit the page counts as a back, which is turned the other way.
        if (!c.front) page.ScannerState &= ~kStateFront;
        page.ImageRotateAngle = 180;  // not this step's business
        auto source = Noise(w, h, c.bps, c.spp);
        std::unique_ptr<CImageInfo> original(source->Duplicate());
        std::unique_ptr<CImageInfo> out;
        // `ThrownBy` gives the thrown code, or 0 when nothing was thrown. On a throw the
        // assignment never happens and `out` stays null, so the colour case must leave the loop
        // before the image is read.
        ASSERT_EQ(rig::ThrownBy(
                      [&] { out.reset(driver.FltRotate90(source.release(), &page, 7, nullptr)); }),
                  c.thrown);
        if (c.thrown) continue;
        ASSERT_EQ(out->Width(), h);
        ASSERT_EQ(out->Height(), w);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The front takes (x, y) to (h - 1 - y, x) and the back to (y, w - 1 - x). With 13
                // x 20 pixels, the corner (0, 0) lands at (19, 0) on a front and at (0, 12) on a
                // back.
                const int tx = c.front ? h - 1 - y : y, ty = c.front ? x : w - 1 - x;
                ASSERT_EQ(Sample(*out, tx, ty, 0), Sample(*original, x, y, 0)) << x << "," << y;
            }
        EXPECT_EQ(page.AddScaleWidth, w);  // the block is left as it was
    }
    // Without the page-rotation bit the step must hand back the same image, not a copy of it.
    rig::TestDriver driver;
    FLTPARAM page = Page(8, 4, 8, 1);
    auto image = Noise(8, 4, 8, 1);
    CImageInfo* given = image.get();
    std::unique_ptr<CImageInfo> out(driver.FltRotate90(image.release(), &page, 7, nullptr));
    EXPECT_EQ(out.get(), given);
}

// The mirror turns every format it handles left to right, also a band that an earlier step left
// without lines, and refuses the others.
TEST(Mirror, TurnsEveryFormatItHandlesLeftToRightAndRefusesTheOthers) {
    const struct {
        int bps, spp, order, lines;
        bool handled;
    } cases[] = {{1, 1, 0, 3, true}, {8, 1, 0, 3, true}, {8, 3, 0, 3, true},   {8, 3, 1, 3, true},
                 {1, 1, 0, 0, true}, {8, 1, 0, 0, true}, {16, 1, 0, 3, false}, {8, 2, 0, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bps << " x " << c.spp << " order " << c.order << ", "
                                          << c.lines << " lines");
        rig::TestDriver driver;
        const int w = 13;
        FLTPARAM page = Page(w, c.lines, c.bps, c.spp);
        page.ScannerState |= kStateMirror;
        auto image = std::make_unique<CImageInfo>(w, c.lines, c.bps, c.spp, c.order);
        // As 37 is odd, any 256 consecutive bytes of this pattern are all different, so samples
        // that were swapped wrongly or not at all are noticed.
        for (std::uint32_t i = 0; i < image->BufferSize(); ++i)
            image->Buffer()[i] = static_cast<std::uint8_t>(i * 37 + 11);
        std::unique_ptr<CImageInfo> original(image->Duplicate());
        if (!c.handled) {
            int code = 0;
            try {
                driver.MirrorPage(image.release(), &page, 3, nullptr);
            } catch (int thrown) {
                code = thrown;
            }
            EXPECT_EQ(code, -4433);
            continue;
        }
        CImageInfo* given = image.get();
        std::unique_ptr<CImageInfo> out;
        ASSERT_EQ(rig::ThrownBy(
                      [&] { out.reset(driver.MirrorPage(image.release(), &page, 3, nullptr)); }),
                  0);
        // The mirror works in place. A new image here would mean that the given one had to be
        // freed somewhere else.
        ASSERT_EQ(out.get(), given);
        ASSERT_EQ(out->Height(), c.lines);
        const int planes = c.order == 1 ? 3 : 1;
        for (int y = 0; y < c.lines; ++y)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < c.spp; ++k) {
                    // Line-ordered colour keeps each sample in its own plane.
                    const auto at = [&](const CImageInfo& im, int px) {
                        if (planes == 1) return Sample(im, px, y, k);
                        // In line order a line holds a full row of each colour in turn, `Sync()`
                        // bytes apart. The third colour of pixel px therefore lies at 2 * `Sync()`
                        // + px in the line.
                        return int{im.Buffer()[y * im.LineBytes() + k * im.Sync() + px]};
                    };
                    ASSERT_EQ(at(*out, w - 1 - x), at(*original, x)) << x << "," << y;
                }
    }
    // Without the setting the page passes as it is.
    rig::TestDriver driver;
    // A 16-bit page is refused when mirroring is asked for, so its passing here shows that the
    // setting is looked at before the format.
    FLTPARAM plain = Page(8, 2, 16, 1);
    auto deep = std::make_unique<CImageInfo>(8, 2, 16, 1, 0);
    CImageInfo* given = deep.get();
    std::unique_ptr<CImageInfo> out(driver.MirrorPage(deep.release(), &plain, 3, nullptr));
    EXPECT_EQ(out.get(), given);
    // A missing image is passed on as null, so an empty result of an earlier step does not become
    // an error here.
    EXPECT_EQ(driver.MirrorPage(nullptr, &plain, 3, nullptr), nullptr);
}

// A page cut into bands gives the bytes of the whole page: mirrored or cleaned behind the median
// filter, whose first band of one line comes out empty, and binarised by text enhancement from
// bands whose lines lie as tightly as the scanner packs them.
TEST(Pipelines, GiveTheWholePagesBytesInBandsWhenMirroredOrTextEnhanced) {
    const struct {
        const char* what;
        std::uint32_t state;
        int trueBits, mode;
        // Each list adds up to the 30 lines of the page. The leading band of one line gives the
        // median no neighbours below, so its output has to wait for the second band.
        std::vector<int> bands;
    } cases[] = {
        {"mirrored behind the median", kStateMedian | kStateMirror, 8, 0, {1, 17, 12}},
        {"cleaned behind the median", kStateMedian | kStateNotchErase, 1, 0, {1, 17, 12}},
        {"text enhancement, mode 0", kStateTextEnhanceBinarize, 1, 0, {9, 11, 10}},
        {"text enhancement, mode 3", kStateTextEnhanceBinarize, 1, 3, {9, 11, 10}},
    };
    const int w = 45, h = 30;  // lines of 45 bytes: not a multiple of 4
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto grey = std::make_unique<CImageInfo>(w, w, h, 8, 1, 0);
        // Strokes across a shaded paper, so that each row differs from the rows above it.
        std::uint32_t seed = 5;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const bool ink = (x + 3 * y) % 13 < 3 || (x * y) % 17 == 0;
                // Ink lies between 40 and 55, as the top four bits of the seed add 0 to 15. The
                // paper darkens from 230 on the first row to 143 on the last, so the two never
                // overlap, and a binarizer that carries its state wrongly from band to band has a
                // gradient to fail on.
                grey->Buffer()[y * w + x] =
                    static_cast<std::uint8_t>(ink ? 40 + (seed >> 28) : 230 - 3 * y);
            }
        grey->SetResolution(300, 300);
        // Builds a new block for each run, so that nothing the whole-page run wrote into its block
        // reaches the run in bands.
        const auto setUp = [&] {
            FLTPARAM page = Page(w, h, 8, 1);
            page.ScannerState |= c.state;
            page.TrueBitsPerSample = c.trueBits;
            page.TextEnhancedMode = c.mode;
            page.TextEnhancedBrightness = 128;
            return page;
        };
        rig::TestDriver driver;
        FLTPARAM whole = setUp();
        driver.BeginFilterProcess(&whole);
        std::unique_ptr<CImageInfo> one(
            driver.PageFilterProcess(grey->Duplicate(), &whole, 0, nullptr));
        driver.EndFilterProcess();
        ASSERT_TRUE(one);
        ASSERT_EQ(one->Height(), h);

        FLTPARAM banded = setUp();
        driver.BeginFilterProcess(&banded);
        std::vector<std::uint8_t> bytes;
        int y = 0;
        for (int lines : c.bands) {
            auto band = std::make_unique<CImageInfo>(w, w, lines, 8, 1, 0);
            std::memcpy(band->Buffer(), grey->Buffer() + y * w, band->BufferSize());
            band->SetResolution(300, 300);
            y += lines;
            std::unique_ptr<CImageInfo> out;
            // Catching the code here makes a failure name the line at which the band began,
            // instead of ending the test with a bare exception.
            ASSERT_EQ(rig::ThrownBy([&] {
                          out.reset(driver.BlockFilterProcess(band.release(), &banded, 0, nullptr));
                      }),
                      0)
                << "band at line " << y - lines;
            ASSERT_TRUE(out);
            // A band that comes out empty has height 0 and adds nothing, but it must still be an
            // image: null counts as a failure.
            bytes.insert(bytes.end(), out->Buffer(),
                         out->Buffer() + out->LineBytes() * out->Height());
        }
        driver.EndFilterProcess();
        EXPECT_EQ(bytes,
                  std::vector<std::uint8_t>(one->Buffer(), one->Buffer() + one->BufferSize()));
    }
}

// A page of text fed turned comes out upright with the angle code of its direction, whether it
// reaches the recognition in 1 bit or in grey, which the recognition binarises for itself; a
// quarter turn is made only with automatic page size, which then takes the turned sides.
TEST(TextDirection, APageOfTextFedTurnedIsReportedAndTurnedUpright) {
    const qx::quality::DirectionPage text = qx::quality::MakeDirectionPage(0, 200);
    ASSERT_EQ(text.demand, qx::quality::DirectionDemand::Upright);
    const int uw = text.upright.width, uh = text.upright.height;
    // The code is one more than the quarter turns the page was fed with: 2 for one, 3 for two, 4
    // for three. A half turn keeps the sides and is always undone. The third and fourth cases
    // differ only in automatic size, which decides whether a quarter turn is undone or merely
    // reported.
    const struct {
        int bps, quarters;
        bool autoSize;
        std::int32_t code;
        bool turned;
    } cases[] = {{1, 2, false, 3, true},
                 {8, 2, false, 3, true},
                 {1, 1, false, 2, false},
                 {1, 1, true, 2, true},
                 {8, 3, true, 4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bps << " bits, fed turned by " << c.quarters * 90
                                          << (c.autoSize ? ", automatic size" : ""));
        const qx::quality::BitPage fed = qx::quality::Turned(text.upright, c.quarters);
        const int w = fed.width, h = fed.height;
        auto image = std::make_unique<CImageInfo>(w, h, c.bps, 1, 0);
        image->SetResolution(200, 200);
        for (int y = 0; y < h; ++y) {
            std::uint8_t* line = image->Buffer() + static_cast<std::size_t>(y) * image->LineBytes();
            if (c.bps == 1) {
                // Only the used bytes of a line are copied, because the two images may space their
                // lines differently.
                std::memcpy(line, fed.rows.data() + static_cast<std::size_t>(y) * fed.lineBytes,
                            static_cast<std::size_t>(w + 7) / 8);  // 1 is white, as scanned
            } else {
                for (int x = 0; x < w; ++x) line[x] = fed.Black(x, y) ? 20 : 235;
            }
        }
        rig::TestDriver driver;
        FLTPARAM page = Page(w, h, c.bps, 1);
        // The block's resolution is changed along with the image's, as `Page` sets 300 and this
        // text was made for 200.
        page.XRes = page.YRes = {200, 1};
        page.ScannerState |= kStateDirectionRecognition;
        if (c.autoSize) page.ScannerState |= kStateAutoSize;
        std::unique_ptr<CImageInfo> out = SkewCorrected(driver, std::move(image), page);
        ASSERT_TRUE(out);
        ASSERT_EQ(driver.tags.size(), 1u);
        EXPECT_EQ(driver.tags[0], std::make_pair(1841, c.code));
        const qx::quality::BitPage& expected = c.turned ? text.upright : fed;
        ASSERT_EQ(out->Width(), expected.width);
        ASSERT_EQ(out->Height(), expected.height);
        if (c.turned && c.quarters % 2 == 1) {
            EXPECT_EQ(page.AddScaleWidth, uw);  // the fed page's height
            // In 1 bit the length after a quarter turn is rounded up to a multiple of 8, so 1001
            // would become 1008. The image itself keeps the exact height, which was checked above.
            EXPECT_EQ(page.AddScaleLength, c.bps == 1 ? (uh + 7) / 8 * 8 : uh);
        } else {
            EXPECT_EQ(page.AddScaleWidth, w);
            EXPECT_EQ(page.AddScaleLength, h);
        }
        int wrong = 0;
        // Compares the meaning of the pixels instead of their values: black is 0 in 1 bit and 20
        // in grey. Each page is thus checked against the same bit picture.
        for (int y = 0; y < expected.height; ++y)
            for (int x = 0; x < expected.width; ++x)
                wrong += (Sample(*out, x, y, 0) == (c.bps == 1 ? 0 : 20)) != expected.Black(x, y);
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace

#include "FilterProcess/Shading.h"

namespace {

TEST(SoftwareShading, CorrectsBySidesReferencesAndRefusesWhatItLacks) {
    std::vector<std::uint8_t> black(16, 0), grey(16, 200);
    for (std::size_t i = 8; i < 16; ++i) grey[i] = 100;  // the back side's half
    ShadingDataBlock data{};
    data.pbShadingDataBlack = black.data();
    data.pbShadingDataGray = grey.data();
    data.count = 8;
    data.resolutionNumerator = 300;
    data.resolutionDenominator = 1;
    // The front is measured against white 200: the gain is (65280 + 199) / 200 = 327 in 1/256
    // steps, and 100 * 327 / 256 gives 127. The back uses the second half with white 100: the gain
    // is 653, and 100 * 653 / 256 gives 255. Taking the wrong half would swap the two results.
    const struct {
        bool front;
        int expected;
    } sides[] = {{true, 100 * ((255 * 256 + 199) / 200) / 256}, {false, 255}};
    for (const auto& side : sides) {
        rig::TestDriver driver;
        FLTPARAM page = Page(8, 2, 8, 1);
        // Assigned and not or-ed, so that the bits saying the device did the shading are gone. The
        // front bit alone decides which half of the references is read.
        page.ScannerState = side.front ? std::uint32_t{kStateFront} : 0u;
        driver.BeginFilterProcess(&page);
        auto image = std::make_unique<CImageInfo>(8, 2, 8, 1, 1);
        std::memset(image->Buffer(), 100, image->BufferSize());
        std::unique_ptr<CImageInfo> out(driver.SoftwareShading(image.release(), &page, &data));
        driver.EndFilterProcess();
        EXPECT_EQ(out->Buffer()[0], side.expected) << side.front;
    }

    // A missing reference, or a white maximum of 0, is an error, not a page read past its end.
    const struct {
        const char* dword;
        bool noGrey;
    } faults[] = {{"Shading White Max", false}, {nullptr, true}};
    for (const auto& fault : faults) {
        rig::TestDriver driver;
        if (fault.dword) driver.dwords[fault.dword] = 0;
        // A copy of the block is spoiled, so the next case starts again from the good one.
        ShadingDataBlock broken = data;
        if (fault.noGrey) broken.pbShadingDataGray = nullptr;
        FLTPARAM page = Page(8, 2, 8, 1);
        page.ScannerState = kStateFront;
        driver.BeginFilterProcess(&page);
        EXPECT_THROW(driver.SoftwareShading(new CImageInfo(8, 2, 8, 1, 1), &page, &broken), int);
        driver.EndFilterProcess();
    }
}

// A light-curve file: the 4-byte header, then one 600-dpi record per curve, each of 16-bit words.
// A record may claim more bytes than it holds.
struct CurveRecord;
void WriteLightCurves(const std::string& path, const std::vector<CurveRecord>& records);

TEST(SoftwareShading, AColourPageIsShadedByItsColourReferencesAlone) {
    // One reference line per colour; the grey one is not read for colour.
    std::vector<std::uint8_t> black(8, 0), red(8, 200), green(8, 100), blue(8, 250), grey(8, 180);
    ShadingDataBlock data{};
    data.pbShadingDataBlack = black.data();
    data.pbShadingDataColorR = red.data();
    data.pbShadingDataColorG = green.data();
    data.pbShadingDataColorB = blue.data();
    data.pbShadingDataGray = grey.data();
    data.count = 4;
    data.resolutionNumerator = 300;
    data.resolutionDenominator = 1;
    // A sample of 100 against each white: red's maximum is 243, the others' 255; at or above its
    // white a sample is full.
    const int expected[] = {100 * ((243 * 256 + 199) / 200) / 256, 255,
                            100 * ((255 * 256 + 249) / 250) / 256};
    const std::string folder = testing::TempDir();
    // The light curves are looked for beside the shading file. Removing them makes sure that the
    // case with alternative processing finds none and has to shade plainly, even if an earlier run
    // left the file there.
    std::remove((folder + "LightAdj.dat").c_str());
    const struct {
        const char* name;
        std::uint32_t state;
        bool grey;
    } cases[] = {{"plain", 0, true},
                 {"without a grey reference", 0, false},
                 {"alternative processing, no light curve to be had", kStateAlternative, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig::TestDriver driver;
        driver.shadingFile = folder + "Shading0.dat";
        ShadingDataBlock block = data;
        if (!c.grey) block.pbShadingDataGray = nullptr;
        FLTPARAM page = Page(4, 2, 8, 3);
        page.ScannerState = kStateFront | c.state;
        driver.BeginFilterProcess(&page);
        auto image = std::make_unique<CImageInfo>(4, 2, 8, 3, static_cast<int>(PIXEL_ORDER));
        std::memset(image->Buffer(), 100, image->BufferSize());
        std::unique_ptr<CImageInfo> out;
        EXPECT_EQ(rig::ThrownBy(
                      [&] { out.reset(driver.SoftwareShading(image.release(), &page, &block)); }),
                  0);
        driver.EndFilterProcess();
        EXPECT_NE(out, nullptr);
        if (!out) continue;
        // The three samples must become 121, 255 and 102: the gains are 312 for red and 262 for
        // blue, while green is already at its white. Shaded by the grey reference of 180, all
        // three would be 141, so a wrong use of it shows. The first pixel of the first line and
        // the last of the last line are checked.
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(Sample(*out, 0, 0, k), expected[k]) << "sample " << k;
            EXPECT_EQ(Sample(*out, 3, 1, k), expected[k]) << "sample " << k;
        }
    }
}

struct CurveRecord {
    // The low part holds the lens position; 0x10 marks a main curve and 0x20 a sub curve.
    int kind;
    std::vector<std::uint16_t> words;
    std::uint32_t claimed = 0;  // 0: the words' own length
};

// After the four header bytes, each record has one byte of kind and three 32-bit values: 600 and 1
// as the resolution, then the length in bytes. With eight words a record takes 13 + 16 = 29 bytes,
// so a file with both curves has 62.
void WriteLightCurves(const std::string& path, const std::vector<CurveRecord>& records) {
    std::vector<std::uint8_t> bytes(4, 0);
    const auto put = [&](std::uint32_t v) {
        // Bytes are put out lowest first and one at a time, so no structure padding can get into
        // the file.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    for (const CurveRecord& r : records) {
        bytes.push_back(static_cast<std::uint8_t>(r.kind));
        put(600);
        put(1);
        put(r.claimed ? r.claimed : static_cast<std::uint32_t>(r.words.size() * 2));
        for (std::uint16_t w : r.words) {
            bytes.push_back(static_cast<std::uint8_t>(w));
            bytes.push_back(static_cast<std::uint8_t>(w >> 8));
        }
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    // `ASSERT_NE` leaves only this function, which has to return void for it. The calling test
    // goes on, though it is marked as failed.
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// A 16-bit sample corrected against a white span: the gain table of a 4095 maximum, rounded.
int Corrected16(int sample, int span) {
    // The gain is rounded up and the product to the nearest, in steps of 1/4096. Sample 64 against
    // a span of 2048 has gain 8190 and becomes 128; against a span of 128 it has gain 131040 and
    // becomes 2048. The 64-bit type is needed because a large sample times such a gain does not
    // fit into 32 bits.
    const std::int64_t gain = (4095 * 4096 + span - 1) / span;
    return static_cast<int>(std::min<std::int64_t>((sample * gain + 2048) / 4096, 4095));
}

TEST(SoftwareShading, LightCurveFollowsThePageResolutionAndFallsBackToPlainShading) {
    // References measured at 300 dpi for a 300-dpi page, so they keep every sample; the curves,
    // measured at 600 dpi, keep every second one.
    constexpr int kLens = 1, kSample = 64, kWhite = 2048;
    std::vector<std::uint8_t> black(16, 0), grey(16);
    // Writes the white value 2048 = 0x0800 as 16-bit words, low byte first: 0x00, then 0x08.
    for (std::size_t i = 0; i < grey.size(); i += 2) {
        grey[i] = kWhite & 0xFF;
        grey[i + 1] = kWhite >> 8;
    }
    ShadingDataBlock data{};
    data.pbShadingDataBlack = black.data();
    data.pbShadingDataGray = grey.data();
    data.count = 8;
    data.resolutionNumerator = 300;
    data.resolutionDenominator = 1;
    // The main curve halves the white span; the sub curve gives each line its own factor.
    const std::vector<std::uint16_t> main(8, 2048);
    const std::vector<std::uint16_t> sub = {512, 1024, 1536, 2048, 2560, 3072, 3584, 4032};
    const auto curved = [&](int entry) { return (kWhite / 2 * sub[entry] + 2048) / 4096; };

    const struct {
        const char* name;
        std::vector<CurveRecord> records;
        std::vector<int> spans;  // of lines 0 to 3
        const char* traced;      // how the fallback's error is named in the log, if it is
        bool file = true;
    } cases[] = {
        {"both curves",
         {{kLens | 0x10, main}, {kLens | 0x20, sub}},
         {curved(0), curved(2), curved(4), curved(6)},
         nullptr},
        {"no sub curve",
         {{kLens | 0x10, main}},
         {kWhite, kWhite, kWhite, kWhite},
         " : PIX_ERR_NOTFOUND"},
        {"a sub curve too large for memory",
         {{kLens | 0x10, main}, {kLens | 0x20, {}, 0x7FFFFFF0u}},
         {kWhite, kWhite, kWhite, kWhite},
         nullptr},
        {"no light-curve file", {}, {kWhite, kWhite, kWhite, kWhite}, " : PIX_ERR_OPEN", false},
    };
    const std::string folder = testing::TempDir();
    DriverLogLines log;
    std::vector<std::string>& lines = log.lines;
    // The length is checked first; without that, a line shorter than the tail would make the
    // unsigned subtraction wrap around.
    const auto endsWith = [](const std::string& line, const std::string& tail) {
        return line.size() >= tail.size() &&
               line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One log serves all cases, so the lines of the case before must go, or its error could
        // satisfy this one's check.
        lines.clear();
        if (c.file)
            WriteLightCurves(folder + "LightAdj.dat", c.records);
        else
            std::remove((folder + "LightAdj.dat").c_str());
        rig::TestDriver driver;
        driver.shadingFile = folder + "Shading0.dat";
        FLTPARAM page = Page(4, 4, 16, 1);
        page.ScannerState = kStateFront | kStateAlternative;
        // Selects the records with this lens position. The kinds written to the file carry the
        // same number in their low part.
        page.CondenserLensPosition = kLens;
        driver.BeginFilterProcess(&page);
        auto image = std::make_unique<CImageInfo>(4, 4, 16, 1, 1);
        auto* words = reinterpret_cast<std::uint16_t*>(image->Buffer());
        std::fill(words, words + 16, static_cast<std::uint16_t>(kSample));
        std::unique_ptr<CImageInfo> out;
        EXPECT_EQ(rig::ThrownBy(
                      [&] { out.reset(driver.SoftwareShading(image.release(), &page, &data)); }),
                  0);
        driver.EndFilterProcess();
        ASSERT_NE(out, nullptr);
        const auto* result = reinterpret_cast<const std::uint16_t*>(out->Buffer());
        // If the fall-back left some lines corrected by the curves and others not, this would
        // show, as every line is checked against its own span.
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(result[y * 4 + 1], Corrected16(kSample, c.spans[y])) << "line " << y;
        if (c.traced) {
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return endsWith(l, c.traced); }));
        }
    }
    // The file lies in the shared temporary folder, where a later test with alternative processing
    // would pick up these curves.
    std::remove((folder + "LightAdj.dat").c_str());
}

}  // namespace

#include "testsupport/Watcher.h"

namespace {

TEST(BlankPages, AreJudgedByTheirDarkPixelsAndEveryJudgementIsLogged) {
    DriverLogLines log;
    std::vector<std::string>& lines = log.lines;
    // A white page has no dark pixels: any threshold calls it blank, and 0 never does.
    const struct {
        // The white page has 0 dark pixels, and the two cases fix the border: a threshold of 0
        // gives verdict 0 and a threshold of 1 gives 1. So the count has to be below the
        // threshold, and equal is not enough.
        int threshold;
        std::uint8_t verdict;
    } cases[] = {{0, 0}, {1, 1}};
    for (const auto& c : cases) {
        rig::TestDriver driver;
        FLTPARAM page = Page(16, 16, 8, 1);
        page.BlankRequest = 1;
        page.BlankValue2 = 128;
        page.BlankThreshold = c.threshold;
        auto image = std::make_unique<CImageInfo>(16, 16, 8, 1, 0);
        image->SetResolution(300, 300);
        std::memset(image->Buffer(), 0xFF, image->BufferSize());
        lines.clear();
        std::unique_ptr<CImageInfo> out(driver.BlankPageTest(image.release(), &page, 7, nullptr));
        ASSERT_TRUE(out);
        EXPECT_EQ(page.BlankVerdict, c.verdict) << c.threshold;
        // The whole line is compared, wording, double space and all, so a change to the trace text
        // must be made here too. It is demanded for both verdicts.
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "IsBlankPage  xpos 0, ypos 0, width 16, height 16, sync 16"),
                  lines.end())
            << c.threshold;
    }
}

TEST(Binarize, TheTableBinarisersLibraryStaysLoadedFromPageToPageUntilReleased) {
    // Each page is a pass of its own and makes its binariser anew; its library must not be
    // loaded, searched for and started again for every page.
    ASSERT_EQ(::GetModuleHandleA("ToneMap_Ex.dll"), nullptr);
    rig::TestDriver driver;
    FLTPARAM page = Page(64, 8, 8, 1);
    page.TrueBitsPerSample = 1;
    page.ScannerState |= kStateTextEnhanceBinarize;
    page.TextEnhancedMode = 1;
    // The pass drops its binarizer when it ends, yet the library must still be loaded afterwards,
    // so something that outlives the pass has to hold it.
    for (int pass = 0; pass < 2; ++pass) {
        driver.BeginFilterProcess(&page);
        std::unique_ptr<CImageInfo> out(
            driver.Binarize(Noise(64, 8, 8, 1).release(), &page, 3, nullptr, 0));
        driver.EndFilterProcess();
        ASSERT_TRUE(out);
        EXPECT_NE(::GetModuleHandleA("ToneMap_Ex.dll"), nullptr) << pass;
    }
    driver.ReleaseKeptLibraries();
    EXPECT_EQ(::GetModuleHandleA("ToneMap_Ex.dll"), nullptr);
}

TEST(Binarize, TextEnhancementPicksTheBinarizerOfItsModeAndRefusesAnUnknownOne) {
    for (int mode : {0, 1, 3}) {
        rig::TestDriver driver;
        FLTPARAM page = Page(64, 8, 8, 1);
        page.TrueBitsPerSample = 1;
        page.ScannerState |= kStateTextEnhanceBinarize;
        page.TextEnhancedMode = mode;
        page.TextEnhancedBrightness = 128;
        driver.BeginFilterProcess(&page);
        std::unique_ptr<CImageInfo> out(
            driver.Binarize(Noise(64, 8, 8, 1).release(), &page, 3, nullptr, 0));
        driver.EndFilterProcess();
        ASSERT_TRUE(out) << mode;
        EXPECT_EQ(out->Bps(), 1) << mode;
    }
    rig::TestDriver driver;
    FLTPARAM page = Page(64, 8, 8, 1);
    page.TrueBitsPerSample = 1;
    page.ScannerState |= kStateTextEnhanceBinarize;
    page.TextEnhancedMode = 2;
    // Has to be announced before the call, since an unknown mode raises this message box. The step
    // then answers null and does not throw.
    testsupport::ExpectBox(L"No Code Here");
    driver.BeginFilterProcess(&page);
    EXPECT_EQ(driver.Binarize(Noise(64, 8, 8, 1).release(), &page, 3, nullptr, 0), nullptr);
    driver.EndFilterProcess();
}

// The binarizer follows the page's settings when the pass makes it, and the pass keeps it: a
// later page of the pass is binarised by it even when its brightness differs.
TEST(Binarize, ChoosesItsBinarizerByTheSettingsAndKeepsItForThePass) {
    const struct {
        const char* what;
        std::uint32_t state;
        std::int32_t brightness, textMode, textBrightness, textContrast;
        std::int32_t mode, level, slice;  // slice 0: derived from the level
    } cases[] = {
        {"plain", 0, 100, 0, 0, 0, 0, 155, 0},
        {"plain, no brightness", 0, 0, 0, 0, 0, 0, 127, 0},
        {"mode 1 state", kStateTextEnhance, 100, 0, 0, 0, 1, 128, 0},
        {"mode 0 state", kStateAlternative, 100, 0, 0, 0, 0, 128, 0},
        {"both states", kStateTextEnhance | kStateAlternative, 100, 0, 0, 0, 1, 128, 0},
        {"advanced II, no levels", kStateTextEnhanceBinarize, 100, 3, 0, 0, 8, 128, 4},
        {"advanced II", kStateTextEnhanceBinarize | kStateTextEnhance, 100, 3, 200, 6, 8, 200, 6},
    };
    // For a plain page the level is 255 - 100 = 155, or 127 when no brightness is given; the other
    // modes start from 128 or from the text brightness. Where no slice is listed it is half the
    // level plus one: 155 gives 78, 127 gives 64 and 128 gives 65.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rig::Recorder recorder;
        rig::TestDriver driver;
        FLTPARAM page = Page(16, 4, 8, 1);
        page.TrueBitsPerSample = 1;
        page.ScannerState |= c.state;
        page.Brightness = c.brightness;
        page.TextEnhancedMode = c.textMode;
        page.TextEnhancedBrightness = c.textBrightness;
        page.TextEnhancedContrast = c.textContrast;
        driver.BeginFilterProcess(&page);
        std::unique_ptr<CImageInfo> out(
            driver.Binarize(Noise(16, 4, 8, 1).release(), &page, 3, nullptr, 0));
        ASSERT_TRUE(out);
        // Both brightness fields change between the pages, whichever of them the mode reads. A
        // binarizer made anew for the second page would ask for another level and be counted
        // below.
        page.Brightness = 20;
        page.TextEnhancedBrightness = 20;
        out.reset(driver.Binarize(Noise(16, 4, 8, 1).release(), &page, 3, nullptr, 0));
        ASSERT_TRUE(out);
        // The pass holds its binarizer through a base pointer, and the record is reached through
        // `CBinalise`. This must come before the end of the pass, which deletes the object.
        auto* binalise = dynamic_cast<CBinalise*>(driver.Pass(0).m_cfBin.get());
        ASSERT_NE(binalise, nullptr);
        EXPECT_EQ(binalise->GetRecord().mode, c.mode);
        EXPECT_EQ(binalise->GetRecord().sliceLevel2, c.slice ? c.slice : c.level / 2 + 1);
        driver.EndFilterProcess();
        int levels = 0, binarised = 0;
        for (const std::string& name : recorder.Names()) {
            levels += name == "BrightnessToSlicelevel";
            binarised += name == "BinalizeRectEx";
        }
        EXPECT_EQ(levels, 1);  // one binarizer made for both pages
        EXPECT_EQ(binarised, 2);
        const RecordedCall* level = recorder.Find("BrightnessToSlicelevel");
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->value, c.level);
    }
}

// A fault inside the outside size detector is a software error of the page, not the end of the
// process; the detection after it works as before.
TEST(PageSizeDetection, AFaultInsideTheDetectorIsASoftwareErrorAndTheNextPageIsDetected) {
    rig::Recorder recorder;
    rig::TestDriver driver;
    DriverLogLines log;
    // Left, top, width and height. Read as right and bottom edges the last two would give 90 x 40,
    // but the page below must be 100 x 60.
    const std::int32_t found[4] = {10, 20, 100, 60};
    std::memcpy(recorder.State().rect, found, sizeof found);
    FLTPARAM page = Page(200, 150, 8, 1);
    page.ScannerState |= kStateAutoSize;
    driver.BeginFilterProcess(&page);
    recorder.State().detectFaults = 1;
    std::unique_ptr<CImageInfo> out(
        driver.PreDetectPageSize(Noise(200, 150, 8, 1).release(), &page, 3, nullptr));
    EXPECT_FALSE(out);
    // The detector resets this when it faults. A 0 therefore proves that the null result came from
    // the fault and not from a step that never called the detector, and it lets the second
    // detection succeed.
    EXPECT_EQ(recorder.State().detectFaults, 0) << "the detector ran and faulted";
    const bool traced = std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& l) {
        return l.find(" : PIX_ERR_SOFTWARE") != std::string::npos;
    });
    EXPECT_TRUE(traced);
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& l) {
        return l.find("-4433") != std::string::npos;
    }));

    // Runs in the same pass, without a new begin, so the fault must leave the pass itself fit for
    // use.
    out.reset(driver.PreDetectPageSize(Noise(200, 150, 8, 1).release(), &page, 3, nullptr));
    driver.EndFilterProcess();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Width(), 100);
    EXPECT_EQ(out->Height(), 60);
}

// The outline mask works on a whole page that asks for it and masks only where the outline was
// found; a 1-bit page comes back in the sense it came in.
TEST(OutlineMask, MasksAWholePageThatAsksForItWhereTheOutlineWasFound) {
    // An answer of 0 means that the outline was found, 1 that it was not. The outline is released
    // in both cases, so a failed search must not skip the release. The flags are 7 for a whole
    // page and 1 for a band; a band is not even searched.
    const struct {
        const char* what;
        std::int32_t cropDetect;
        std::uint32_t flags;
        int answer;
        std::vector<std::string> calls;
    } cases[] = {
        {"found", 1, 7, 0, {"DetectOutline", "ImageMask", "ReleaseOutline"}},
        {"not found", 1, 7, 1, {"DetectOutline", "ReleaseOutline"}},
        {"not asked for", 0, 7, 0, {}},
        {"a band", 1, 1, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rig::Recorder recorder;
        recorder.State().result = c.answer;
        rig::TestDriver driver;
        FLTPARAM page = Page(16, 4, 1, 1);
        page.CropDetect = c.cropDetect;
        auto image = Noise(16, 4, 1, 1);
        // An image without a resolution makes the step take the block's 300, which is checked at
        // the end for the cases that reach the library.
        image->SetResolution(0, 0);
        std::unique_ptr<CImageInfo> original(image->Duplicate());
        CImageInfo* given = image.get();
        // Drops calls recorded while the case was being prepared, so that the list holds those of
        // the step alone.
        recorder.Clear();
        std::unique_ptr<CImageInfo> out(
            driver.OutlineMask(image.release(), &page, c.flags, nullptr));
        ASSERT_EQ(out.get(), given);
        EXPECT_EQ(recorder.Names(), c.calls);
        EXPECT_FALSE(out->IsInverted());
        EXPECT_EQ(std::memcmp(out->Buffer(), original->Buffer(), out->BufferSize()), 0);
        if (!c.calls.empty()) {
            EXPECT_EQ(out->XResolution(), 300);  // from the block
        }
    }
}

// A step whose library fails after it made its new image frees both images, each with its trace,
// and gives no image; the turn by 90 passes its error on.
TEST(PageSteps, AFailureAfterTheNewImageFreesBothImagesWithTheirTraces) {
    DriverLogLines log;
    std::vector<std::string>& lines = log.lines;
    using Run = CImageInfo* (*)(rig::TestDriver&, CImageInfo*, FLTPARAM*);
    const struct {
        const char* what;
        int bps;
        std::uint32_t state;
        int gomiEraseMode;
        // A plain function pointer, so the lambdas in the table can't capture anything and get the
        // driver, image and block as arguments.
        Run run;
    } cases[] = {
        {"binarisation", 8, 0, 1,
         [](rig::TestDriver& d, CImageInfo* i, FLTPARAM* p) {
             return d.Binarize(i, p, 3, nullptr, 0);
         }},
        {"notch erase", 1, kStateNotchErase, 1,
         [](rig::TestDriver& d, CImageInfo* i, FLTPARAM* p) {
             return d.BinaryFilter(i, p, 3, nullptr);
         }},
        {"isolated dots", 1, kStateGomiErase, 2,
         [](rig::TestDriver& d, CImageInfo* i, FLTPARAM* p) {
             return d.IsolatedDotErase(i, p, 3, nullptr);
         }},
        {"turn by the page's angle of a 16-bit page", 16, 0, 1,
         [](rig::TestDriver& d, CImageInfo* i, FLTPARAM* p) {
             p->ImageRotateAngle = 90;
             return d.FLTSkewCorrection(i, p, 7, nullptr);
         }},
        {"turn by 90 of a 16-bit page", 16, kStateRotatePage, 1,
         [](rig::TestDriver& d, CImageInfo* i, FLTPARAM* p) {
             // Only this step lets the error through. The lambda checks the code and then answers
             // null itself, so that all cases share the same check below.
             EXPECT_EQ(rig::ThrownBy([&] { d.FltRotate90(i, p, 3, nullptr); }), -4433);
             return static_cast<CImageInfo*>(nullptr);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rig::Recorder recorder;
        recorder.State().lastError = 87;  // every vlmip call fails
        rig::TestDriver driver;
        driver.gomiEraseMode = c.gomiEraseMode;
        FLTPARAM page = Page(16, 4, c.bps, 1);
        page.TrueBitsPerSample = 1;
        page.ScannerState |= c.state;
        driver.BeginFilterProcess(&page);
        auto* image = new CImageInfo(16, 4, c.bps, 1, 0);
        char given[40];
        // The expected trace is written while the image still exists. The cast keeps the low 32
        // bits of the address, which gives eight digits, and with the 14 characters before them
        // the text fits easily into the buffer.
        std::snprintf(given, sizeof given, "delete pImg 0x%08x",
                      static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(image)));
        lines.clear();
        EXPECT_EQ(c.run(driver, image, &page), nullptr);
        driver.EndFilterProcess();
        std::vector<std::string> deletes;
        for (const std::string& line : lines)
            if (line.rfind("delete pImg 0x", 0) == 0) deletes.push_back(line);
        // One delete is for the image given and one for the image the step had made. One line
        // would mean a leak, and a repeated address a double free. Their order is left open.
        EXPECT_EQ(deletes.size(), 2u);
        // `EXPECT_EQ` does not stop the test, so without this the next lines would read past a
        // shorter list.
        if (deletes.size() != 2) continue;
        EXPECT_NE(deletes[0], deletes[1]);
        EXPECT_TRUE(deletes[0] == given || deletes[1] == given);
    }
}

// The table output answers 0 and the advanced engine -1 when they made no page: the page must fail,
// not go on unwritten as a good one.
TEST(Binarize, ABinarizerWhoseLibraryMadeNoPageFailsThePage) {
    // The two libraries use 0 in opposite ways: it is a failure for the table output in mode 1 and
    // a success for the advanced engine in mode 0. Each answer must therefore be judged by the
    // binarizer that got it; one common test for 0 would get one of them wrong.
    const struct {
        int mode, answer;
        bool fails;
    } kCases[] = {{1, 0, true}, {1, 1, false}, {0, -1, true}, {0, 0, false}};
    for (const auto& c : kCases) {
        rig::Recorder recorder;
        recorder.State().result = c.answer;
        rig::Boxes boxes;  // the stand-in engine has no icon window
        rig::TestDriver driver;
        FLTPARAM page = Page(64, 8, 8, 1);
        page.TrueBitsPerSample = 1;
        page.ScannerState |= kStateTextEnhanceBinarize;
        page.TextEnhancedMode = c.mode;
        page.TextEnhancedBrightness = 128;
        driver.BeginFilterProcess(&page);
        std::unique_ptr<CImageInfo> out(
            driver.Binarize(Noise(64, 8, 8, 1).release(), &page, 3, nullptr, 0));
        driver.EndFilterProcess();
        EXPECT_EQ(out == nullptr, c.fails) << "mode " << c.mode << " answer " << c.answer;
    }
}

}  // namespace
