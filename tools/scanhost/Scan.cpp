/*
 * Carries out one scan and turns its outcome into the exit code. Run prepares the scanner, opens
 * and starts the driver, applies the options, connects, and then reads pages until the driver has
 * no more, saving each one through WritePng. The steps build on one another, so the first failure
 * ends the run with a message on `err`. Progress and page lines go to `out`.
 */
#include "Scan.h"

#include <windows.h>

#include <string>

#include "PngWriter.h"
#include "Setup.h"
#include "host/IsisHost.h"

namespace scanhost {
namespace {

// The tags from 256 to 283 carry the numbers that TIFF gives the same properties. Some are set on
// the driver before the scan, and some are read back from each page in Save.
constexpr std::uint16_t kSamplesPerPixel = 277;
constexpr std::uint16_t kBitsPerSample = 258;
constexpr std::uint16_t kPhotoMetric = 262;
constexpr std::uint16_t kImageWidth = 256;
constexpr std::uint16_t kImageLength = 257;
constexpr std::uint16_t kXResolution = 282;
constexpr std::uint16_t kYResolution = 283;
constexpr std::uint16_t kScanType = 1300;
constexpr std::int32_t kScanTypeDuplex = 4;
constexpr std::uint16_t kAutoSize = 1403;              // the page's size found on the sheet
constexpr std::uint16_t kDeskew = 4176;                // the page straightened on the host
constexpr std::uint16_t kBlankSkip = 5440;             // blank pages dropped
constexpr std::uint16_t kModeEx = 1880;                // the one-value image mode
constexpr std::int32_t kModeExText = 0x110100;         // black and white with text enhancement
constexpr std::int32_t kModeExAutoColor = 0x10000000;  // colour or black and white by page
constexpr std::int32_t kRequestSize = 65535;
constexpr std::uint32_t kSetDialog = 288;  // the driver's settings dialog: l1 owner, l2 flags

// Holds the driver host for the length of one run. The host is built from the driver's name in the
// constructor, but Go asks whether it loaded only after PrepareScanner, so a bad sheet is reported
// ahead of a missing driver.
class Run {
public:
    Run(const Options& o, std::FILE* out, std::FILE* err)
        : m_o(o), m_out(out), m_err(err), m_host(o.driver) {}

    // Answers 0 or 1. The result of creating the output folder is not looked at, since the folder
    // may exist already; one that cannot be made shows up when the first page is saved.
    int Go() {
        std::string error;
        if (!PrepareScanner(m_o, error)) {
            std::fprintf(m_err, "scanhost: %s\n", error.c_str());
            return 1;
        }
        if (!m_host.Loaded()) {
            std::fprintf(m_err, "scanhost: cannot load the driver %s\n",
                         Narrow(m_o.driver).c_str());
            return 1;
        }
        if (!Check(m_host.Open(1), "opening the driver") ||
            !Check(m_host.Start(), "starting the driver"))
            return 1;
        if (!ApplySettings()) return 1;
        // Comes after ApplySettings, so the command line's values are already set when the dialog
        // is requested, and before the sink is connected.
        if (m_o.dialog && !Check(m_host.Send(kSetDialog, 0, 0), "the settings dialog")) return 1;
        if (!Check(m_host.ConnectSink(), "connecting")) return 1;
        ::CreateDirectoryW(m_o.out.c_str(), nullptr);
        return ScanAll();
    }

private:
    // Negative results are failures; zero and positive ones pass. Answering a bool lets callers
    // chain calls with `||` and stop at the first failure, which has then been printed already.
    bool Check(std::int32_t result, const char* what) {
        if (result >= 0) return true;
        std::fprintf(m_err, "scanhost: %s: %s\n", what, m_host.ErrorText(result).c_str());
        return false;
    }

    bool ApplySettings() {
        // "text" and "auto" go through the single mode tag; the other three are described by
        // samples and bits instead.
        if (m_o.mode && (*m_o.mode == "text" || *m_o.mode == "auto")) {
            const std::int32_t mode = *m_o.mode == "text" ? kModeExText : kModeExAutoColor;
            if (!Check(m_host.SetLong(kModeEx, mode), "setting the mode")) return false;
        } else if (m_o.mode) {
            // Color gives 3 samples of 8 bits, gray 1 of 8 and bw 1 of 1. That makes 24, 8 and 1
            // bits per pixel, the three depths WritePng can write.
            const bool color = *m_o.mode == "color";
            const bool bitonal = *m_o.mode == "bw";
            if (!Check(m_host.SetLong(kSamplesPerPixel, color ? 3 : 1), "setting the mode") ||
                !Check(m_host.SetLong(kBitsPerSample, bitonal ? 1 : 8), "setting the mode")) {
                return false;
            }
        }
        if (m_o.dpi) {
            // Resolutions are rationals, so 300 dpi is sent as 300/1, the same for both axes.
            if (!Check(m_host.SetRational(kXResolution, *m_o.dpi, 1), "setting the resolution") ||
                !Check(m_host.SetRational(kYResolution, *m_o.dpi, 1), "setting the resolution")) {
                return false;
            }
        }
        if (!ChoosePageSize()) return false;
        if (m_o.deskew && !Check(m_host.SetLong(kDeskew, 1), "setting deskew")) return false;
        if (m_o.skipBlank && !Check(m_host.SetLong(kBlankSkip, 1), "setting blank skip"))
            return false;
        // Blank skip reads both sides of each sheet already; a two-sided scan type would put
        // the skip off again.
        if (m_o.duplex && !m_o.skipBlank &&
            !Check(m_host.SetLong(kScanType, kScanTypeDuplex), "setting duplex"))
            return false;
        // Must stay last, so that a tag given by hand overrides what the options above have set:
        // ChoosePageSize writes 1 to tag 1403, and --set 1403=0 then takes it back.
        for (const auto& [tag, value] : m_o.sets) {
            const std::string what = "setting tag " + std::to_string(tag);
            if (!Check(m_host.SetLong(tag, value), what.c_str())) return false;
        }
        return true;
    }

    /// Each page takes the size of its own sheet (automatic size), since no one fixed page size
    /// holds both the letter and the A4 form of the samples whole. A driver without automatic
    /// size keeps its own page size; --set 1403=0 keeps it on any driver.
    bool ChoosePageSize() {
        // Sent on every run, with or without --auto-size; the option only decides whether a
        // refusal is an error or just a note on `out`.
        const std::int32_t result = m_host.SetLong(kAutoSize, 1);
        if (m_o.autoSize) return Check(result, "setting auto size");
        if (result < 0)
            std::fprintf(m_out, "the driver has no automatic size: its own page size applies\n");
        return true;
    }

    // Running out of pages is the normal end once at least one page was saved; with none it is an
    // error, and the driver's text says why. Batch separators are not counted as pages.
    int ScanAll() {
        int pages = 0;
        for (;;) {
            // Made anew in each round, so no tags or bytes of the previous page carry over.
            host::Page page;
            std::int32_t result = 0;
            switch (m_host.ReadPage(page, kRequestSize, result)) {
            case host::PageEnd::kPage:
                // Counted before saving, so the first file is page-0001.png.
                ++pages;
                if (!Save(page, pages)) return 1;
                break;
            case host::PageEnd::kBatchSeparator:
                std::fprintf(m_out, "batch separator after page %d\n", pages);
                break;
            case host::PageEnd::kNoPage:
                if (pages == 0) {
                    std::fprintf(m_err, "scanhost: %s\n", m_host.ErrorText(result).c_str());
                    return 1;
                }
                return 0;
            case host::PageEnd::kError:
                // The failing page was not counted: after two good pages the message names page 3.
                std::fprintf(m_err, "scanhost: page %d: %s\n", pages + 1,
                             m_host.ErrorText(result).c_str());
                return 1;
            }
        }
    }

    bool Save(const host::Page& page, int number) {
        PageImage image;
        image.width = page.Long(kImageWidth);
        image.length = page.Long(kImageLength);
        // Where the page lacks these tags it is taken as 8-bit gray with 0 as black.
        image.bitsPerSample = page.Long(kBitsPerSample, 8);
        image.samplesPerPixel = page.Long(kSamplesPerPixel, 1);
        image.photometric = page.Long(kPhotoMetric, 1);
        // Borrowed, not copied; `page` outlives the WritePng call that reads it.
        image.bytes = &page.bytes;
        wchar_t name[32];
        wsprintfW(name, L"page-%04d.png", number);
        const std::wstring path = m_o.out + L"\\" + name;
        const std::string error = WritePng(path, image);
        const auto res = page.rationals.find(kXResolution);
        // Used only for the printed line. 600/2 shows as 300, the division drops any fraction, and
        // a missing resolution or a zero denominator shows as 0.
        const int dpi = res == page.rationals.end() || res->second.second == 0
                            ? 0
                            : res->second.first / res->second.second;
        if (!error.empty()) {
            std::fprintf(m_err, "scanhost: %s: %s\n", Narrow(path).c_str(), error.c_str());
            return false;
        }
        // The byte count is that of the scanned data, not of the PNG file.
        std::fprintf(m_out, "%s  %d x %d  %d bit  %d dpi  %u bytes\n", Narrow(name).c_str(),
                     image.width, image.length, image.bitsPerSample * image.samplesPerPixel, dpi,
                     static_cast<unsigned>(page.bytes.size()));
        return true;
    }

    // A reference, so the caller's Options must outlive the Run.
    const Options& m_o;
    std::FILE* m_out;
    std::FILE* m_err;
    host::IsisHost m_host;
};

}  // namespace

int RunScan(const Options& options, std::FILE* out, std::FILE* err) {
    // Help is answered before a Run exists, so no driver is loaded and no settings are written.
    if (options.help) {
        std::fputs(kUsage, out);
        return 0;
    }
    return Run(options, out, err).Go();
}

}  // namespace scanhost
