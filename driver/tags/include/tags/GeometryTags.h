#pragma once
// Resolution and scan area tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

using PageSizeC = ModelTagC<sdk::SDKTagAsciiC, TagId::PageSize>;
using XResolutionC = ModelTagC<sdk::SDKTagXResolutionC, TagId::XResolution>;
using YResolutionC = ModelTagC<sdk::SDKTagYResolutionC, TagId::YResolution>;
using ScanOrientationC = ModelTagC<sdk::SDKTagLongC, TagId::ScanOrientation>;
using DataOrientationC = ModelTagC<sdk::SDKTagLongC, TagId::DataOrientation>;
using PageOrientationC = ModelTagC<sdk::SDKTagLongC, TagId::PageOrientation>;
using FeedOrientationC = ModelTagC<sdk::SDKTagLongC, TagId::FeedOrientation>;
using TotalOrientationC = ModelTagC<sdk::SDKTagLongC, TagId::TotalOrientation>;
using SnapCoordsC = ListTagC<TagId::SnapCoords, kOffOn, 1, 0>;
using XPositionInchC = ModelTagC<sdk::SDKTagRatC, TagId::XPositionInch>;
using YPositionInchC = ModelTagC<sdk::SDKTagRatC, TagId::YPositionInch>;
using ImageWidthInchC = ModelTagC<sdk::SDKTagRatC, TagId::ImageWidthInch>;
using ImageLengthInchC = ModelTagC<sdk::SDKTagRatC, TagId::ImageLengthInch>;
using XPositionC = ModelTagC<sdk::SDKTagLongC, TagId::XPosition>;
using YPositionC = ModelTagC<sdk::SDKTagLongC, TagId::YPosition>;
using ImageWidthC = ModelTagC<sdk::SDKTagLongC, TagId::ImageWidth>;
using ImageLengthC = ModelTagC<sdk::SDKTagLongC, TagId::ImageLength>;

}  // namespace tags
