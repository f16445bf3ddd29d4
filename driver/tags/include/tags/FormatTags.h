#pragma once
// Image format tags.

#include "sdk/StandardTags.h"
#include "tags/ModelTag.h"

namespace tags {

using ModeC = ModelTagC<sdk::SDKTagModeC, TagId::Mode>;
using SamplesPerPixelC = ModelTagC<sdk::SDKTagSamplesPerPixelC, TagId::SamplesPerPixel>;
using BitsPerSampleC = ModelTagC<sdk::SDKTagBitsPerSampleC, TagId::BitsPerSample>;
using PhotoMetricC = ModelTagC<sdk::SDKTagPhotoMetricC, TagId::PhotoMetric>;
using ScanBitsPerPixelC = ModelTagC<sdk::SDKTagScanBitsPerPixelC, TagId::ScanBitsPerPixel>;
using ModeLimitC = ModelTagC<sdk::SDKTagModeLimitC, TagId::ModeLimit>;
using CompressionC = ModelTagC<sdk::SDKTagCompressionC, TagId::Compression>;
using Group3OptionsC = ModelTagC<sdk::SDKTagGroup3OptionsC, TagId::Group3Options>;
using KFactorC = ModelTagC<sdk::SDKTagKFactorC, TagId::KFactor>;
using PlanarConfigurationC = ModelTagC<sdk::SDKTagPlanarConfigurationC, TagId::PlanarConfiguration>;
using FillOrderC = ModelTagC<sdk::SDKTagFillOrderC, TagId::FillOrder>;
using DitherC = ModelTagC<sdk::SDKTagDitherC, TagId::Dither>;
using ColorReductMethodC = ModelTagC<sdk::SDKTagColorReductMethodC, TagId::ColorReductMethod>;
using ColorMapC = ModelTagC<sdk::SDKTagColorMapC, TagId::ColorMap>;

}  // namespace tags
