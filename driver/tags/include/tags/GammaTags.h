#pragma once
// Gamma tags.

#include "sdk/StandardTags.h"
#include "tags/ModelTag.h"

namespace tags {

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
using GammaModeC = ModelTagC<sdk::SDKTagLongC, TagId::GammaMode>;
using GammaModeGrayFrontC = ModelTagC<sdk::SDKTagLongC, TagId::GammaModeGrayFront>;
using GammaModeGrayBackC = ModelTagC<sdk::SDKTagLongC, TagId::GammaModeGrayBack>;
using GammaModeRedFrontC = ModelTagC<sdk::SDKTagLongC, TagId::GammaModeRedFront>;
using GammaModeGreenFrontC = ModelTagC<sdk::SDKTagLongC, TagId::GammaModeGreenFront>;
using GammaModeBlueFrontC = ModelTagC<sdk::SDKTagLongC, TagId::GammaModeBlueFront>;
using GammaModeRedBackC = ModelTagC<sdk::SDKTagLongC, TagId::GammaModeRedBack>;
using GammaModeGreenBackC = ModelTagC<sdk::SDKTagLongC, TagId::GammaModeGreenBack>;
using GammaModeBlueBackC = ModelTagC<sdk::SDKTagLongC, TagId::GammaModeBlueBack>;
using GammaFactorC = ModelTagC<sdk::SDKTagRatC, TagId::GammaFactor>;
using GammaFactorLongC = ModelTagC<sdk::SDKTagLongC, TagId::GammaFactorLong>;
using GammaFactorGrayFrontC = ModelTagC<sdk::SDKTagRatC, TagId::GammaFactorGrayFront>;
using GammaFactorGrayBackC = ModelTagC<sdk::SDKTagRatC, TagId::GammaFactorGrayBack>;
using GammaFactorRedFrontC = ModelTagC<sdk::SDKTagRatC, TagId::GammaFactorRedFront>;
using GammaFactorGreenFrontC = ModelTagC<sdk::SDKTagRatC, TagId::GammaFactorGreenFront>;
using GammaFactorBlueFrontC = ModelTagC<sdk::SDKTagRatC, TagId::GammaFactorBlueFront>;
using GammaFactorRedBackC = ModelTagC<sdk::SDKTagRatC, TagId::GammaFactorRedBack>;
using GammaFactorGreenBackC = ModelTagC<sdk::SDKTagRatC, TagId::GammaFactorGreenBack>;
using GammaFactorBlueBackC = ModelTagC<sdk::SDKTagRatC, TagId::GammaFactorBlueBack>;
using GammaC = ModelTagC<sdk::SDKTagLongC, TagId::Gamma>;
using GammaOpenDialogEnabledC = ModelTagC<sdk::SDKTagLongC, TagId::GammaOpenDialogEnabled>;

}  // namespace tags
