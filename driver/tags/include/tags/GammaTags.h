#pragma once
// Gamma tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

inline constexpr LongItem kGammaModes[] = {{0}, {1}};  // a drawn curve, or one from the factor
inline constexpr LongItem kGammaKinds[] = {{0, "Standard"}, {1, "Custom"}};

using GammaColorC = ModelTagC<sdk::SDKTagLongC, TagId::GammaColor>;
using GammaGrayFrontC = ModelTagC<sdk::SDKTagLongC, TagId::GammaGrayFront>;
using GammaGrayBackC = ModelTagC<sdk::SDKTagLongC, TagId::GammaGrayBack>;
using GammaGrayLengthC = ModelTagC<sdk::SDKTagLongC, TagId::GammaGrayLength>;
using GammaRedFrontC = ModelTagC<sdk::SDKTagLongC, TagId::GammaRedFront>;
using GammaGreenFrontC = ModelTagC<sdk::SDKTagLongC, TagId::GammaGreenFront>;
using GammaBlueFrontC = ModelTagC<sdk::SDKTagLongC, TagId::GammaBlueFront>;
using GammaRedBackC = ModelTagC<sdk::SDKTagLongC, TagId::GammaRedBack>;
using GammaGreenBackC = ModelTagC<sdk::SDKTagLongC, TagId::GammaGreenBack>;
using GammaBlueBackC = ModelTagC<sdk::SDKTagLongC, TagId::GammaBlueBack>;
using GammaRedLengthC = ModelTagC<sdk::SDKTagLongC, TagId::GammaRedLength>;
using GammaGreenLengthC = ModelTagC<sdk::SDKTagLongC, TagId::GammaGreenLength>;
using GammaBlueLengthC = ModelTagC<sdk::SDKTagLongC, TagId::GammaBlueLength>;
using GammaModeC = ListTagC<TagId::GammaMode, kGammaModes, 1, -1>;
using GammaModeGrayFrontC = ListTagC<TagId::GammaModeGrayFront, kGammaModes, 1, -1>;
using GammaModeGrayBackC = ListTagC<TagId::GammaModeGrayBack, kGammaModes, 1, -1>;
using GammaModeRedFrontC = ListTagC<TagId::GammaModeRedFront, kGammaModes, 1, -1>;
using GammaModeGreenFrontC = ListTagC<TagId::GammaModeGreenFront, kGammaModes, 1, -1>;
using GammaModeBlueFrontC = ListTagC<TagId::GammaModeBlueFront, kGammaModes, 1, -1>;
using GammaModeRedBackC = ListTagC<TagId::GammaModeRedBack, kGammaModes, 1, -1>;
using GammaModeGreenBackC = ListTagC<TagId::GammaModeGreenBack, kGammaModes, 1, -1>;
using GammaModeBlueBackC = ListTagC<TagId::GammaModeBlueBack, kGammaModes, 1, -1>;
using GammaFactorC = ModelTagC<sdk::SDKTagRatC, TagId::GammaFactor>;
using GammaFactorLongC = RangeTagC<TagId::GammaFactorLong, 2, 50, 1, 10, 10>;
using GammaFactorGrayFrontC = ModelTagC<sdk::SDKTagRatC, TagId::GammaFactorGrayFront>;
using GammaFactorGrayBackC = ModelTagC<sdk::SDKTagRatC, TagId::GammaFactorGrayBack>;
using GammaFactorRedFrontC = ModelTagC<sdk::SDKTagRatC, TagId::GammaFactorRedFront>;
using GammaFactorGreenFrontC = ModelTagC<sdk::SDKTagRatC, TagId::GammaFactorGreenFront>;
using GammaFactorBlueFrontC = ModelTagC<sdk::SDKTagRatC, TagId::GammaFactorBlueFront>;
using GammaFactorRedBackC = ModelTagC<sdk::SDKTagRatC, TagId::GammaFactorRedBack>;
using GammaFactorGreenBackC = ModelTagC<sdk::SDKTagRatC, TagId::GammaFactorGreenBack>;
using GammaFactorBlueBackC = ModelTagC<sdk::SDKTagRatC, TagId::GammaFactorBlueBack>;
using GammaC = ListTagC<TagId::Gamma, kGammaKinds, 0, 0>;
using GammaOpenDialogEnabledC = ListTagC<TagId::GammaOpenDialogEnabled, kOffOn, 0, 0>;

}  // namespace tags
