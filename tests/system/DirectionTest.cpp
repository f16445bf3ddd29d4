// Text direction with automatic size: a sheet of text fed the wrong way round arrives upright, and
// every sheet, whichever way it was fed, arrives at its own size. The sheets are the sample
// receipt, a card cut from it, narrower than its distance from the scanner's edge, and an A5
// page of two narrow columns in large print; the pages are compared with the faces cell by cell, so
// a page turned the wrong way or cut from the wrong place shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../../sim/src/SharedDevice.h"
#include "Rig.h"
#include "direction/Pages.h"
#include "sim/Control.h"
#include "testsupport/TestFiles.h"

namespace systemtest {
namespace {

constexpr std::uint16_t kPhotoMetric = 262, kRecognizeDirection = 1840;
// A tenth of an inch: fine enough to tell lines of text apart, coarse enough that the sensor's
// blur and the binarisation at a stroke's edge do not count.
constexpr double kCellInches = 0.1;
// A cell holds ink when this share of its pixels is dark.
constexpr double kInkedShare = 0.04;
// The ink agreement of a page with its face upright is some 0.85 to 0.98; turned any way, or cut
// from the wrong place, below 0.25.
constexpr double kUpright = 0.7, kTurned = 0.5;
constexpr ScanSetup kBlackAndWhite{
    .bits = 1, .dpi = 300, .duplex = false, .scanAhead = false, .autoSize = true};

/// A face as the test draws it from the sample: upright, or turned clockwise in quarter turns.
struct Face {
    int width = 0, length = 0, dpi = 0;
    std::vector<bool> dark;
    bool Dark(int x, int y) const {
        return dark[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)];
    }
};

/// The top left `width` x `length` inches of a sample face, in ink and paper.
Face Cut(const simcore::FaceImage& image, double width, double length) {
    Face face;
    face.dpi = image.dpi;
    face.width = std::min(image.width, static_cast<int>(width * image.dpi));
    face.length = std::min(image.height, static_cast<int>(length * image.dpi));
    for (int y = 0; y < face.length; ++y)
        for (int x = 0; x < face.width; ++x) {
            const std::uint8_t* p = image.Pixel(x, y);
            face.dark.push_back((p[0] + p[1] + p[2]) / 3 < 128);
        }
    return face;
}

/// A page of the direction set as a face.
Face FaceOf(const qx::quality::BitPage& page) {
    Face face;
    face.dpi = page.dpi;
    face.width = page.width;
    face.length = page.height;
    for (int y = 0; y < face.length; ++y)
        for (int x = 0; x < face.width; ++x) face.dark.push_back(page.Black(x, y));
    return face;
}

/// The A5 page of two narrow columns in large print at 300 dpi.
Face TwoColumns() {
    const auto& kinds = qx::quality::DirectionKinds();
    const int kind = static_cast<int>(
        std::find(kinds.begin(), kinds.end(), "two columns, large print") - kinds.begin());
    return FaceOf(qx::quality::MakeDirectionPage(kind, 300).upright);
}

/// Where pixel (x, y) of `face` turned clockwise by `quarters` lies in `face` upright.
void Upright(const Face& face, int quarters, int x, int y, int& ux, int& uy) {
    switch (quarters % 4) {
    case 1:  // (ux, uy) went to (length - 1 - uy, ux)
        ux = y, uy = face.length - 1 - x;
        break;
    case 2:
        ux = face.width - 1 - x, uy = face.length - 1 - y;
        break;
    case 3:  // (ux, uy) went to (uy, width - 1 - ux)
        ux = face.width - 1 - y, uy = x;
        break;
    default:
        ux = x, uy = y;
    }
}

/// Writes `face` turned clockwise by `quarters` as a bitmap the simulated scanner feeds.
bool WriteTurned(const std::string& path, const Face& face, int quarters) {
    const bool across = quarters % 2 == 1;
    return testsupport::WriteBitmap(path, across ? face.length : face.width,
                                    across ? face.width : face.length, [&](int x, int y) {
                                        int ux = 0, uy = 0;
                                        Upright(face, quarters, x, y, ux, uy);
                                        const std::uint8_t v = face.Dark(ux, uy) ? 20 : 255;
                                        return testsupport::Rgb{v, v, v};
                                    });
}

/// Whether a pixel of a black-and-white or grey page is ink.
bool PageDark(const host::Page& page, int x, int y) {
    const int width = page.Long(kImageWidth);
    const bool whiteIsZero = page.Long(kPhotoMetric, 1) == 0;
    bool dark = false;
    if (page.Long(kBitsPerSample, 8) == 1) {
        const std::size_t line = (static_cast<std::size_t>(width) + 7) / 8;
        const bool bit =
            (page.bytes[static_cast<std::size_t>(y) * line + x / 8] >> (7 - x % 8)) & 1;
        dark = !bit;
    } else {
        dark = page.bytes[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x] < 128;
    }
    return dark != whiteIsZero;
}

/// Of the cells that hold ink on the upright face or on the page, the share that hold it on both:
/// near 1 for the face upright in the page, low for a page turned or cut elsewhere.
double InkAgreement(const host::Page& page, int dpi, const Face& face) {
    const int width = page.Long(kImageWidth), length = page.Long(kImageLength);
    const auto inked = [](int x0, int y0, int cell, int w, int l, auto dark) {
        int count = 0, all = 0;
        for (int y = y0; y < y0 + cell && y < l; ++y)
            for (int x = x0; x < x0 + cell && x < w; ++x) {
                ++all;
                count += dark(x, y);
            }
        return all > 0 && count > kInkedShare * all;
    };
    const int faceCell = static_cast<int>(kCellInches * face.dpi);
    const int pageCell = static_cast<int>(kCellInches * dpi);
    int either = 0, both = 0;
    for (int row = 0; (row + 1) * faceCell <= face.length; ++row)
        for (int column = 0; (column + 1) * faceCell <= face.width; ++column) {
            const bool onFace = inked(column * faceCell, row * faceCell, faceCell, face.width,
                                      face.length, [&](int x, int y) { return face.Dark(x, y); });
            const bool onPage = inked(column * pageCell, row * pageCell, pageCell, width, length,
                                      [&](int x, int y) { return PageDark(page, x, y); });
            either += onFace || onPage;
            both += onFace && onPage;
        }
    return either > 0 ? static_cast<double>(both) / either : 0;
}

class Direction : public ::testing::Test {
protected:
    struct Sheet {
        const Face* face;
        int quarters;
        std::string path, name;
    };
    struct NamedFace {
        const char* name;
        Face face;
    };

    void SetUp() override {
        const std::shared_ptr<const simcore::FaceImage> receipt =
            sim::DrawSample(simcore::SampleId::Receipt);
        ASSERT_TRUE(receipt);
        // The receipt whole, and a business card cut from its top left corner: its header and
        // its first items, further from either edge of the scanner than it is wide.
        const double inches = receipt->dpi;
        m_faces = {{"receipt", Cut(*receipt, receipt->width / inches, receipt->height / inches)},
                   {"card", Cut(*receipt, 2, 3.5)},
                   {"two columns", TwoColumns()}};
        for (const auto& [name, face] : m_faces) {
            for (int quarters = 0; quarters < 4; ++quarters) {
                const std::string path = testsupport::TemporaryPath(
                    std::string(name) + "-" + std::to_string(quarters * 90) + ".bmp");
                ASSERT_TRUE(WriteTurned(path, face, quarters));
                m_sheets.push_back(
                    {&face, quarters, path,
                     std::string(name) + " fed turned by " + std::to_string(quarters * 90)});
            }
        }
    }

    /// Every sheet, in the order they are fed.
    std::vector<const Sheet*> Fed() const {
        std::vector<const Sheet*> fed;
        for (const Sheet& sheet : m_sheets) fed.push_back(&sheet);
        return fed;
    }

    /// Every sheet of `fed` once, in one batch.
    bool LoadAll(const std::vector<const Sheet*>& fed) const {
        std::vector<sim::SheetSpec> sheets;
        for (const Sheet* sheet : fed) {
            const std::wstring path(sheet->path.begin(), sheet->path.end());
            sheets.push_back(sim::ImageSheet(path, {}, sheet->face->dpi));
        }
        sim::Control::ClearFeeder();
        std::string error;
        const bool loaded = sim::Control::LoadSheets(sheets, &error);
        EXPECT_TRUE(loaded) << error;
        return loaded;
    }

    std::vector<NamedFace> m_faces;
    std::vector<Sheet> m_sheets;
};

TEST_F(Direction, EachSheetArrivesUprightAtItsOwnSizeWhicheverWayItWasFed) {
    const struct {
        const char* name;
        ScanSetup setup;
    } settings[] = {
        {"black and white, 300 dpi", kBlackAndWhite},
        {"grey, 200 dpi, ahead",
         {.bits = 8, .dpi = 200, .duplex = false, .scanAhead = true, .autoSize = true}},
    };
    for (const auto& s : settings) {
        SCOPED_TRACE(s.name);
        Scanner scanner;
        ASSERT_EQ(scanner.Host().SetLong(kRecognizeDirection, 1), 0);
        ASSERT_TRUE(scanner.Configure(s.setup));
        const std::vector<const Sheet*> fed = Fed();
        ASSERT_TRUE(LoadAll(fed));
        const Batch batch = scanner.Read();
        EXPECT_EQ(batch.Code(), kNoPage);
        EXPECT_EQ(batch.pages.size(), fed.size());
        const int dpi = s.setup.dpi;
        for (std::size_t i = 0; i < std::min(batch.pages.size(), fed.size()); ++i) {
            const host::Page& page = batch.pages[i];
            const Sheet& sheet = *fed[i];
            SCOPED_TRACE(sheet.name);
            const int width = page.Long(kImageWidth), length = page.Long(kImageLength);
            const std::size_t line = s.setup.bits == 1 ? (static_cast<std::size_t>(width) + 7) / 8
                                                       : static_cast<std::size_t>(width);
            ASSERT_EQ(page.bytes.size(), line * static_cast<std::size_t>(length));
            // Within a millimetre of the sheet upright.
            EXPECT_NEAR(width, sheet.face->width * dpi / sheet.face->dpi, dpi / 25.4);
            EXPECT_NEAR(length, sheet.face->length * dpi / sheet.face->dpi, dpi / 25.4);
            EXPECT_GE(InkAgreement(page, dpi, *sheet.face), kUpright);
        }
    }
}

TEST_F(Direction, TheComparisonTellsATurnedPageFromAnUprightOne) {
    // The measurement itself: without text direction, a sheet fed turned keeps its turn.
    Scanner scanner;
    ASSERT_TRUE(scanner.Configure(kBlackAndWhite));
    ASSERT_TRUE(LoadAll(Fed()));
    const Batch batch = scanner.Read();
    ASSERT_EQ(batch.pages.size(), m_sheets.size());
    for (std::size_t i = 0; i < batch.pages.size(); ++i) {
        SCOPED_TRACE(m_sheets[i].name);
        const double agreement =
            InkAgreement(batch.pages[i], kBlackAndWhite.dpi, *m_sheets[i].face);
        if (m_sheets[i].quarters == 0) {
            EXPECT_GE(agreement, kUpright);
        } else {
            EXPECT_LT(agreement, kTurned);
        }
    }
}

}  // namespace
}  // namespace systemtest
