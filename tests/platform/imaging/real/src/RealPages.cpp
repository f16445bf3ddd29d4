/*
 * Joins a scan and its truth picture, found by page name in one folder, into a sheet with one ink
 * or paper value per pixel. Both pictures pass through ReadPng, so they arrive as packed RGB
 * whatever the files hold. A PNG that cannot be read or written ends in a std::runtime_error whose
 * text begins with its path.
 */
#include "real/RealPages.h"

#include <png.h>

#include <stdexcept>

namespace qx::quality {
namespace {

constexpr int kPageDpi = 300;  // the contests' scans are close to it

}  // namespace

const std::vector<RealPageName>& RealPages() {
    static const std::vector<RealPageName> pages = {
        {"2009-P01", false},  {"2009-P02", false},  {"2009-P03", false},  {"2009-P04", false},
        {"2009-P05", false},  {"2013-PR01", false}, {"2013-PR02", false}, {"2013-PR03", false},
        {"2013-PR04", false}, {"2013-PR05", true},  {"2013-PR06", true},  {"2013-PR07", true},
        {"2013-PR08", true},
    };
    return pages;
}

std::string RealPagesFolder() { return QX_REAL_PAGES; }

RgbImage ReadPng(const std::string& path) {
    // The simplified interface reports errors in the image record, with no jump out of our frames.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error(path + ": " + image.message);
    // Set between the two read calls: the first fills in the file's own format, and both
    // PNG_IMAGE_SIZE and the second call go by the value found here. Grey, palette and 16-bit
    // files are converted to 8-bit RGB.
    image.format = PNG_FORMAT_RGB;
    RgbImage out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
        const std::string message = image.message;
        png_image_free(&image);
        throw std::runtime_error(path + ": " + message);
    }
    return out;
}

void WritePng(const std::string& path, int width, int height, int channels,
              const std::vector<std::uint8_t>& pixels) {
    // A buffer longer than needed passes and its rest is ignored; 2 x 2 pixels in RGB need at
    // least 12 bytes.
    if (width <= 0 || height <= 0 || (channels != 1 && channels != 3) ||
        pixels.size() < static_cast<std::size_t>(width) * height * channels)
        throw std::runtime_error(path + ": no image to write");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = channels == 1 ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr))
        throw std::runtime_error(path + ": " + image.message);
}

DegradedSheet LoadRealPage(const std::string& name) {
    const std::string base = RealPagesFolder() + "/" + name;
    RgbImage face = ReadPng(base + ".png");
    const RgbImage truth = ReadPng(base + "_gt.png");
    // Both pictures are read below with one pixel index, so their sizes must agree exactly.
    if (truth.width != face.width || truth.height != face.height)
        throw std::runtime_error(name + ": the truth is not the size of the page");
    DegradedSheet sheet;
    sheet.name = name;
    sheet.dpi = kPageDpi;
    sheet.width = face.width;
    sheet.height = face.height;
    sheet.rgb = std::move(face.rgb);
    sheet.truth.resize(static_cast<std::size_t>(sheet.width) * sheet.height);
    // The red byte alone decides, which is enough for a grey truth because its three bytes are
    // equal: 127 becomes ink, 128 paper.
    for (std::size_t i = 0; i < sheet.truth.size(); ++i)
        sheet.truth[i] = truth.rgb[3 * i] < 128 ? kInk : kPaper;
    return sheet;
}

}  // namespace qx::quality
