/*
 * Enables the double-feed settings from the sensors in use and reports whether a document is
 * loaded. The zone tags depend on a bit mask held by the position tag.
 */
#include "tags/DoubleFeedTags.h"

#include "tags/ModelTags.h"

namespace tags {
namespace {

constexpr std::int32_t kLoadSheet = 1;

}  // namespace

bool DetectDoubleFeedPositionC::IsEnabled() const {
    return ModelTags().m_DetectDoubleFeedUltrasonic.GetLong(0) != 0;
}

// The mask has one bit per sensor: a value of 5 enables the zones of sensors 0 and 2 but not
// sensor 1. Start and end of a zone share a bit.
template <TagId kId, int kSensor, int kBound>
bool DoubleFeedZoneC<kId, kSensor, kBound>::IsEnabled() const {
    return (this->ModelTags().m_DetectDoubleFeedPosition.GetLong(0) & (1 << kSensor)) != 0;
}

template class DoubleFeedZoneC<TagId::DetectDoubleFeedIndifferentStartPositionY_Left, 0, 0>;
template class DoubleFeedZoneC<TagId::DetectDoubleFeedIndifferentEndPositionY_Left, 0, 1>;
template class DoubleFeedZoneC<TagId::DetectDoubleFeedIndifferentStartPositionY_Center, 1, 0>;
template class DoubleFeedZoneC<TagId::DetectDoubleFeedIndifferentEndPositionY_Center, 1, 1>;
template class DoubleFeedZoneC<TagId::DetectDoubleFeedIndifferentStartPositionY_Right, 2, 0>;
template class DoubleFeedZoneC<TagId::DetectDoubleFeedIndifferentEndPositionY_Right, 2, 1>;

// The driver call throws an int on failure, which is read here as no document.
std::int32_t DocumentDetectedC::GetLong(std::int32_t) const {
    try {
        Model().ObjectPosition(kLoadSheet);
        return 1;
    } catch (int) {
        return 0;
    }
}

}  // namespace tags
