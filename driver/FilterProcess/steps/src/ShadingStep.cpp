// The software shading step: the pass's correction object built from the page's references, then
// applied to every image of the pass.

#include "FilterProcess/FilterProcess.h"

#include "FilterProcess/Samples.h"
#include "FilterProcess/Shading.h"

#include "VlmClassLib/DriverLog.h"
#include "VlmClassLib/ImageRecord.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace vlm::filter {
namespace {

// The geometry of one side's reference line.
struct ReferenceLine {
    std::uint32_t count;   // bytes of one side
    std::uint32_t offset;  // 0 for the front, count for the back
    int bits;
    std::uint32_t samples;
    std::uint32_t length;  // bytes of the line as the tables hold it

    ReferenceLine(const ShadingDataBlock& data, const FLTPARAM& page)
        : count(data.count),
          offset((page.ScannerState & kStateFront) ? 0 : data.count),
          bits(page.BitsPerSample),
          samples(data.count * 8 / static_cast<std::uint32_t>(std::max(page.BitsPerSample, 1))),
          length((samples * static_cast<std::uint32_t>((page.BitsPerSample + 7) / 8 * 8) + 31) /
                 32 * 4) {}

    /// The side's line of `reference`, at most what it holds and zeros after; 12-bit lines are
    /// unpacked into words and their halves separated.
    std::vector<std::uint8_t> Read(const std::uint8_t* reference) const {
        if (!reference) QX_FILTER_THROW(kErrSoftware);
        const std::uint8_t* side = reference + offset;
        if (bits == 12) {
            std::vector<std::uint16_t> words(std::max<std::size_t>(samples, 1));
            UnpackPacked12Split(words.data(), side,
                                static_cast<int>(std::min(samples, count * 2 / 3)));
            std::vector<std::uint8_t> line(length, 0);
            std::memcpy(line.data(), words.data(),
                        std::min<std::size_t>(line.size(), samples * 2u));
            return line;
        }
        std::vector<std::uint8_t> line(length, 0);
        std::memcpy(line.data(), side, std::min(length, count));
        return line;
    }
};

void Load(CShadingTable* table, const std::vector<std::uint8_t>& line) {
    if (table) table->SetData(line.data(), static_cast<std::uint32_t>(line.size()), nullptr, 0);
}

void WriteWords(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (FILE* file = std::fopen(path.c_str(), "w")) {
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            std::fprintf(file, "%d\n", bytes[i] | bytes[i + 1] << 8);
        std::fclose(file);
    }
}

const std::uint8_t* ByColour(int colour, const std::uint8_t* red, const std::uint8_t* green,
                             const std::uint8_t* blue) {
    return colour == 1 ? red : colour == 2 ? green : blue;
}

/// A page colour setting of 1 to 3 (red, green, blue); others mean none.
bool IsOneColour(int colour) { return colour >= 1 && colour <= 3; }

constexpr int kShadingFullScale = 4095;  // the white level of 12- and 16-bit lines

/// The correction's tables for the page's sample depth: 8-bit lines take their white levels
/// from the settings.
std::unique_ptr<CShading> CreateShading(FilterProcess& process, int bitsPerSample) {
    auto shading = std::make_unique<CShading>();
    const auto level = [&process](const char* name, std::uint32_t fallback) {
        return static_cast<int>(process.GetGeneralDword(name, fallback));
    };
    if (bitsPerSample == 8) {
        shading->Create(level("Shading White Max", 255), level("Shading Red Max", 243),
                        level("Shading Green Max", 255), level("Shading Blue Max", 255));
    } else if (bitsPerSample == 12 || bitsPerSample == 16) {
        shading->Create(kShadingFullScale, 0, 0, 0);
    } else {
        QX_FILTER_THROW(kErrSoftware);
    }
    return shading;
}

/// Sets the correction up for the image's lines, the references resampled from their resolution
/// to the page's. A table that the routine will read must be there, and the references need a
/// resolution.
void SetupForImage(CShading& shading, const CImageInfo& image, const FLTPARAM& page,
                   const ShadingDataBlock& data) {
    const bool colour = image.Spp() == 3;
    if (colour ? !(shading.m_pRed && shading.m_pGreen && shading.m_pBlue) : !shading.m_pWhite)
        QX_FILTER_THROW(kErrSoftware);
    if (data.resolutionNumerator <= 0 || data.resolutionDenominator <= 0 ||
        page.XRes.denominator <= 0)
        QX_FILTER_THROW(kErrSoftware);
    const std::int32_t n = page.XRes.numerator * data.resolutionDenominator;
    const std::int32_t d = page.XRes.denominator * data.resolutionNumerator;
    const int bits = page.BitsPerSample == 16 ? page.UsedBitsPerSample : page.BitsPerSample;
    if (!shading.Setup(image.Width(), image.LineBytes(), bits, image.Spp(), n, d))
        QX_FILTER_THROW(kErrSoftware);
}

/// The white reference of the one colour a drop-out or an emphasis reads.
const std::uint8_t* OneColourReference(const ShadingDataBlock& data, bool dropOut, int colour,
                                       bool enhanced) {
    if (dropOut)
        return enhanced ? ByColour(colour, data.pbShadingDataEnhancedR, data.pbShadingDataEnhancedG,
                                   data.pbShadingDataEnhancedB)
                        : ByColour(colour, data.pbShadingDataDropOutR, data.pbShadingDataDropOutG,
                                   data.pbShadingDataDropOutB);
    return enhanced ? ByColour(colour, data.pbShadingDataEmphasisAndEnhancedR,
                               data.pbShadingDataEmphasisAndEnhancedG,
                               data.pbShadingDataEmphasisAndEnhancedB)
                    : ByColour(colour, data.pbShadingDataEmphasisR, data.pbShadingDataEmphasisG,
                               data.pbShadingDataEmphasisB);
}

/// The one colour's reference as the white one; the other colours' tables are zeroed.
void LoadOneColour(CShading& shading, const ReferenceLine& line, const std::uint8_t* reference,
                   int colour) {
    Load(shading.m_pWhite, line.Read(reference));
    CShadingTable* planes[] = {shading.m_pRed, shading.m_pGreen, shading.m_pBlue};
    for (int k = 0; k < 3; ++k)
        if (k + 1 != colour && planes[k]) planes[k]->Fill(0, line.length, 0, 0);
}

/// For grey, the grey reference; for colour, each colour's reference. Each also takes the other
/// references the block has; a colour page does not read the grey one.
void LoadGreyAndColours(CShading& shading, const ReferenceLine& line, const ShadingDataBlock& data,
                        bool enhanced, bool colour) {
    const std::uint8_t* grey = enhanced ? data.pbShadingDataEnhancedGray : data.pbShadingDataGray;
    if (shading.m_pWhite && (!colour || grey)) Load(shading.m_pWhite, line.Read(grey));
    CShadingTable* planes[] = {shading.m_pRed, shading.m_pGreen, shading.m_pBlue};
    const std::uint8_t* references[] = {
        enhanced ? data.pbShadingDataEnhancedR : data.pbShadingDataColorR,
        enhanced ? data.pbShadingDataEnhancedG : data.pbShadingDataColorG,
        enhanced ? data.pbShadingDataEnhancedB : data.pbShadingDataColorB};
    for (int k = 0; k < 3; ++k)
        if (planes[k] && (colour || references[k])) Load(planes[k], line.Read(references[k]));
}

/// The light-adjustment file beside the shading file.
std::string LightAdjustmentFile(const std::string& shadingFile) {
    const std::size_t slash = shadingFile.find_last_of('\\');
    return (slash == std::string::npos ? std::string() : shadingFile.substr(0, slash)) +
           "\\LightAdj.dat";
}

constexpr int kLightCurveDpi = 600;  // the resolution the light curves were measured at
constexpr int kMainCurve = 0x10, kSubCurve = 0x20;  // record kinds, with the lens position

std::vector<std::uint8_t> ReadCurve(CShadingFile& file, int kind) {
    std::uint32_t length = 0;
    if (!file.FindRecord(kind, kLightCurveDpi, 1, &length)) QX_FILTER_THROW(kErrNotFound);
    std::vector<std::uint8_t> curve(length);
    if (!file.ReadData(curve.data(), length)) QX_FILTER_THROW(kErrNotFound);
    return curve;
}

}  // namespace

CImageInfo* FilterProcess::SoftwareShading(CImageInfo* image, FLTPARAM* page, void* shadingData) {
    if (!image) return nullptr;
    const auto* data = static_cast<const ShadingDataBlock*>(shadingData);
    if (!data || (page->ScannerState & kStateDeviceShading)) return image;
    if (GetGeneralDword("Shading Cancel", 0) != 0) return image;
    try {
        auto& shading = Pass(page->FilterIndex).m_cfShading;
        if (!shading) shading = BuildShading(*image, *page, *data);
        shading->SetBytesPerLine(image->Sync());
        shading->SetPixelOrder(image->Spp() == 3 &&
                               image->RGBOrder() == static_cast<int>(PIXEL_ORDER));
        shading->Apply(image->Buffer(), image->BufferSize(), shading->m_lineIndex);
    } catch (const std::bad_alloc&) {
        delete image;
        QX_FILTER_THROW(kErrNoMemory);
    } catch (...) {
        delete image;
        throw;
    }
    return image;
}

std::unique_ptr<CShading> FilterProcess::BuildShading(const CImageInfo& image, const FLTPARAM& page,
                                                      const ShadingDataBlock& data) {
    std::unique_ptr<CShading> shading = CreateShading(*this, page.BitsPerSample);
    SetupForImage(*shading, image, page, data);
    const ReferenceLine line(data, page);
    const bool enhanced = (page.ScannerState & kStateEnhancedShading) != 0;
    Load(shading->m_pBlack,
         line.Read(enhanced ? data.pbShadingDataEnhancedBlack : data.pbShadingDataBlack));
    if (GetGeneralDword("ShadingDebug", 0) != 0)
        WriteWords(GetTempFolder() + "ShBlack.txt", shading->m_pBlack->Data());

    const int dropOut = (page.ScannerState & kStateFront) ? page.FrontDropOut : page.BackDropOut;
    const int emphasis = page.ColorEmphasis;
    if (IsOneColour(dropOut))
        LoadOneColour(*shading, line, OneColourReference(data, true, dropOut, enhanced), dropOut);
    else if (IsOneColour(emphasis))
        LoadOneColour(*shading, line, OneColourReference(data, false, emphasis, enhanced),
                      emphasis);
    else if ((page.ScannerState & kStateAlternative) && image.Spp() == 1)
        // The light curve corrects grey lines only; colour lines read their own references.
        PrepareLightCurve(*shading, page, data, enhanced);
    else
        LoadGreyAndColours(*shading, line, data, enhanced, image.Spp() == 3);
    return shading;
}

void FilterProcess::PrepareLightCurve(CShading& shading, const FLTPARAM& page,
                                      const ShadingDataBlock& data, bool enhanced) {
    const ReferenceLine line(data, page);
    const std::vector<std::uint8_t> grey =
        line.Read(enhanced ? data.pbShadingDataEnhancedGray : data.pbShadingDataGray);
    // Without the light curve the page gets plain shading with the grey reference.
    const auto greyAlone = [&](int code) {
        DriverLogF("light curve not used (%d)", code);
        Load(shading.m_pWhite, grey);
        if (GetGeneralDword("ShadingDebug", 0) != 0)
            WriteWords(GetTempFolder() + "ShMainNoLens.txt", shading.m_pWhite->Data());
    };
    try {
        const char* shadingName = GetShadingFileName();
        if (!shadingName || !*shadingName) QX_FILTER_THROW(kErrOpen);
        CShadingFile file;
        if (!file.Open(LightAdjustmentFile(shadingName).c_str())) QX_FILTER_THROW(kErrOpen);
        std::vector<std::uint8_t> main = ReadCurve(file, page.CondenserLensPosition | kMainCurve);
        const std::vector<std::uint8_t> sub =
            ReadCurve(file, page.CondenserLensPosition | kSubCurve);
        SplitEvenOdd16(reinterpret_cast<std::uint16_t*>(main.data()),
                       static_cast<int>(main.size() / 2), 1);
        // The main curve scales the white reference once; the sub curve follows the lines. Both
        // were measured at 600 dpi, so both are resampled from there, not from the references'
        // resolution: the temporary object's white table holds them at the page's resolution.
        CShading scale;
        scale.Create(kShadingFullScale, 0, 0, 0);
        scale.Setup(shading.m_pixels, shading.m_bytesPerLine, shading.m_bits,
                    shading.m_samplesPerPixel, page.XRes.numerator,
                    page.XRes.denominator * kLightCurveDpi);
        scale.m_pBlack->Fill(0, line.length, 0, 0);
        scale.m_pWhite->SetData(main.data(), static_cast<std::uint32_t>(main.size()), sub.data(),
                                static_cast<std::uint32_t>(sub.size()));
        if (GetGeneralDword("ShadingDebug", 0) != 0) {
            WriteWords(GetTempFolder() + "MLgtCur.txt", scale.m_pWhite->Data());
            WriteWords(GetTempFolder() + "SLgtCur.txt", scale.m_pWhite->SecondData());
        }
        shading.m_pWhite->SetData(grey.data(), static_cast<std::uint32_t>(grey.size()), nullptr, 0);
        shading.m_pWhite->SecondData() = scale.m_pWhite->SecondData();
        std::vector<std::uint8_t>& white = shading.m_pWhite->Data();
        scale.SetBytesPerLine(static_cast<int>(white.size()));
        scale.ApplyCurve(white.data(), white.size(), 0);
        if (GetGeneralDword("ShadingDebug", 0) != 0)
            WriteWords(GetTempFolder() + "ShMain.txt", white);
        shading.m_lineIndex = page.AbsoluteYPosition;
        shading.m_curveEntries = static_cast<std::int32_t>(sub.size() / 2);
    } catch (int code) {
        greyAlone(code);
    } catch (const std::bad_alloc&) {
        TraceError(kErrNoMemory, __FILE__, __LINE__);
        greyAlone(kErrNoMemory);
    }
}

}  // namespace vlm::filter
