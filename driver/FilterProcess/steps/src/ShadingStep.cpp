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

constexpr int kErrOpen = -4515;
constexpr int kErrNotFound = -4514;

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
    auto shading = std::make_unique<CShading>();
    const bool colour = image.Spp() == 3;
    if (page.BitsPerSample == 8) {
        shading->Create(static_cast<int>(GetGeneralDword("Shading White Max", 255)),
                        static_cast<int>(GetGeneralDword("Shading Red Max", 243)),
                        static_cast<int>(GetGeneralDword("Shading Green Max", 255)),
                        static_cast<int>(GetGeneralDword("Shading Blue Max", 255)));
    } else if (page.BitsPerSample == 12 || page.BitsPerSample == 16) {
        shading->Create(4095, 0, 0, 0);
    } else {
        QX_FILTER_THROW(kErrSoftware);
    }
    // A table that the routine will read must be there, and the references need a resolution.
    if (colour ? !(shading->m_pRed && shading->m_pGreen && shading->m_pBlue) : !shading->m_pWhite)
        QX_FILTER_THROW(kErrSoftware);
    if (data.resolutionNumerator <= 0 || data.resolutionDenominator <= 0 ||
        page.XRes.denominator <= 0)
        QX_FILTER_THROW(kErrSoftware);
    const std::int32_t n = page.XRes.numerator * data.resolutionDenominator;
    const std::int32_t d = page.XRes.denominator * data.resolutionNumerator;
    const int bits = page.BitsPerSample == 16 ? page.UsedBitsPerSample : page.BitsPerSample;
    if (!shading->Setup(image.Width(), image.LineBytes(), bits, image.Spp(), n, d))
        QX_FILTER_THROW(kErrSoftware);

    const ReferenceLine line(data, page);
    const bool enhanced = (page.ScannerState & kStateEnhancedShading) != 0;
    Load(shading->m_pBlack,
         line.Read(enhanced ? data.pbShadingDataEnhancedBlack : data.pbShadingDataBlack));
    if (GetGeneralDword("ShadingDebug", 0) != 0)
        WriteWords(GetTempFolder() + "ShBlack.txt", shading->m_pBlack->Data());

    const int dropOut = (page.ScannerState & kStateFront) ? page.FrontDropOut : page.BackDropOut;
    const int emphasis = page.ColorEmphasis;
    CShadingTable* planes[] = {shading->m_pRed, shading->m_pGreen, shading->m_pBlue};
    const auto zeroOthers = [&](int colour) {
        for (int k = 0; k < 3; ++k)
            if (k + 1 != colour && planes[k]) planes[k]->Fill(0, line.length, 0, 0);
    };
    if (dropOut >= 1 && dropOut <= 3) {
        Load(
            shading->m_pWhite,
            line.Read(enhanced ? ByColour(dropOut, data.pbShadingDataEnhancedR,
                                          data.pbShadingDataEnhancedG, data.pbShadingDataEnhancedB)
                               : ByColour(dropOut, data.pbShadingDataDropOutR,
                                          data.pbShadingDataDropOutG, data.pbShadingDataDropOutB)));
        zeroOthers(dropOut);
    } else if (emphasis >= 1 && emphasis <= 3) {
        Load(shading->m_pWhite,
             line.Read(enhanced
                           ? ByColour(emphasis, data.pbShadingDataEmphasisAndEnhancedR,
                                      data.pbShadingDataEmphasisAndEnhancedG,
                                      data.pbShadingDataEmphasisAndEnhancedB)
                           : ByColour(emphasis, data.pbShadingDataEmphasisR,
                                      data.pbShadingDataEmphasisG, data.pbShadingDataEmphasisB)));
        zeroOthers(emphasis);
    } else if (page.ScannerState & kStateAlternative) {
        PrepareLightCurve(*shading, page, data, enhanced);
    } else {
        if (shading->m_pWhite)
            Load(shading->m_pWhite,
                 line.Read(enhanced ? data.pbShadingDataEnhancedGray : data.pbShadingDataGray));
        const std::uint8_t* colours[] = {
            enhanced ? data.pbShadingDataEnhancedR : data.pbShadingDataColorR,
            enhanced ? data.pbShadingDataEnhancedG : data.pbShadingDataColorG,
            enhanced ? data.pbShadingDataEnhancedB : data.pbShadingDataColorB};
        for (int k = 0; k < 3; ++k)
            if (planes[k] && (colour || colours[k])) Load(planes[k], line.Read(colours[k]));
    }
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
        std::string name = shadingName;
        const std::size_t slash = name.find_last_of('\\');
        name =
            (slash == std::string::npos ? std::string() : name.substr(0, slash)) + "\\LightAdj.dat";
        CShadingFile file;
        if (!file.Open(name.c_str())) QX_FILTER_THROW(kErrOpen);
        const auto readCurve = [&](int kind) {
            std::uint32_t length = 0;
            if (!file.FindRecord(kind, 600, 1, &length)) QX_FILTER_THROW(kErrNotFound);
            std::vector<std::uint8_t> curve(length);
            if (!file.ReadData(curve.data(), length)) QX_FILTER_THROW(kErrNotFound);
            return curve;
        };
        std::vector<std::uint8_t> main = readCurve(page.CondenserLensPosition | 0x10);
        const std::vector<std::uint8_t> sub = readCurve(page.CondenserLensPosition | 0x20);
        SplitEvenOdd16(reinterpret_cast<std::uint16_t*>(main.data()),
                       static_cast<int>(main.size() / 2), 1);
        // The main curve scales the white reference once; the sub curve follows the lines. Both
        // were measured at 600 dpi, so both are resampled from there, not from the references'
        // resolution: the temporary object's white table holds them at the page's resolution.
        CShading scale;
        scale.Create(4095, 0, 0, 0);
        scale.Setup(shading.m_pixels, shading.m_bytesPerLine, shading.m_bits,
                    shading.m_samplesPerPixel, page.XRes.numerator, page.XRes.denominator * 600);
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
        greyAlone(kErrNoMemory);
    }
}

}  // namespace vlm::filter
