#pragma once
// Image format tags: the packed Mode view over the sample, bit-depth and palette tags, the
// compression list of the image type, and Dither.

#include "sdk/StandardTags.h"
#include "tags/ModelTag.h"

namespace tags {

/// Whether a text tag's current text is the choice item of value 2 (for Dither, the second
/// binarisation, "Error Diffusion"); false for a text not in the choice or any error.
bool HasChoiceValue2(sdk::SDKTagBaseC& tag);

/// After a real change of the image format: the preference no longer matches, and the panel
/// shows brightness and contrast anew.
void FormatChanged(ModelTagDriverI& driver);

class ModeC : public ModelTagC<sdk::SDKTagModeC, TagId::Mode> {
public:
    using ModelTagC::ModelTagC;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
};

/// SamplesPerPixel and BitsPerSample: the further windows of a side whose first window detects
/// the page type are bitonal; a change refreshes the panel.
template <typename Base, TagId kId>
class FormatPartTagC : public ModelTagC<Base, kId> {
public:
    using ModelTagC<Base, kId>::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override;
};

using SamplesPerPixelC = FormatPartTagC<sdk::SDKTagSamplesPerPixelC, TagId::SamplesPerPixel>;
using BitsPerSampleC = FormatPartTagC<sdk::SDKTagBitsPerSampleC, TagId::BitsPerSample>;
using PhotoMetricC = ModelTagC<sdk::SDKTagPhotoMetricC, TagId::PhotoMetric>;
using ScanBitsPerPixelC = ModelTagC<sdk::SDKTagScanBitsPerPixelC, TagId::ScanBitsPerPixel>;

/// ModeLimit keeps its value while a main settings dialog is open.
class ModeLimitC : public ModelTagC<sdk::SDKTagModeLimitC, TagId::ModeLimit> {
public:
    using ModelTagC::ModelTagC;
    void SetDefault() override;
};

/// Compression: the codes that the model table offers for the image type; the scan reads 1 for
/// a stored code that the list no longer holds.
class CompressionC : public ModelTagC<sdk::SDKTagCompressionC, TagId::Compression> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::int32_t DriverGetLong(std::int32_t element) override;
};

using Group3OptionsC = ModelTagC<sdk::SDKTagGroup3OptionsC, TagId::Group3Options>;
using KFactorC = ModelTagC<sdk::SDKTagKFactorC, TagId::KFactor>;
using PlanarConfigurationC = ModelTagC<sdk::SDKTagPlanarConfigurationC, TagId::PlanarConfiguration>;
using FillOrderC = ModelTagC<sdk::SDKTagFillOrderC, TagId::FillOrder>;

/// Dither: a change refreshes the panel.
class DitherC : public ModelTagC<sdk::SDKTagDitherC, TagId::Dither> {
public:
    using ModelTagC::ModelTagC;
    void SetAscii(const char* text) override;
    void RestoreValue() override;
};

using ColorReductMethodC = ModelTagC<sdk::SDKTagColorReductMethodC, TagId::ColorReductMethod>;
using ColorMapC = ModelTagC<sdk::SDKTagColorMapC, TagId::ColorMap>;

}  // namespace tags
