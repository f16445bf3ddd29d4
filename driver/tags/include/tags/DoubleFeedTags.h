#pragma once
// Double-feed detection tags: the checks the feeder makes on each sheet, the ultrasonic sensor
// mask and its zones, and the live query for a document in the feeder.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

inline constexpr LongItem kSensorMasks[] = {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}};

/// A tag whose set and restore tell the preference of a real change.
template <typename T>
class SetNoticeC : public T {
public:
    using T::T;
    void SetLong(std::int32_t element, std::int32_t value) override {
        this->SetWithNotice(element, value);
    }
    void RestoreValue() override { this->RestoreWithNotice(); }
};

using DetectDoubleFeedThicknessC =
    SetNoticeC<OfferedListTagC<TagId::DetectDoubleFeedThickness, kOffOn,
                               &model::ModelCapabilities::m_bDetectDoubleFeedThicknessAvailable>>;
using DetectDoubleFeedUltrasonicC =
    SetNoticeC<OfferedListTagC<TagId::DetectDoubleFeedUltrasonic, kOffOn,
                               &model::ModelCapabilities::m_bDetectDoubleFeedUltrasonicAvailable>>;
using DetectStapleC =
    SetNoticeC<OfferedListTagC<TagId::DetectStaple, kOffOn,
                               &model::ModelCapabilities::m_bDetectStapleAvailable>>;
using DetectDoubleFeedLengthC =
    SetNoticeC<OfferedListTagC<TagId::DetectDoubleFeedLength, kOffOn,
                               &model::ModelCapabilities::m_bDetectDoubleFeedLengthAvailable>>;

/// DetectDoubleFeedPosition: the sensors across the sheet (bit 0 left, 1 centre, 2 right), while
/// ultrasonic detection is on.
class DetectDoubleFeedPositionC
    : public SetNoticeC<ListTagC<TagId::DetectDoubleFeedPosition, kSensorMasks, 7, 0>> {
public:
    using SetNoticeC::SetNoticeC;
    bool IsEnabled() const override;
};

/// A zone along the sheet in which one sensor does not count, while that sensor is on.
template <TagId kId, int kSensor, int kBound>
class DoubleFeedZoneC : public SetNoticeC<ModelTagC<sdk::SDKTagLongC, kId>> {
public:
    using SetNoticeC<ModelTagC<sdk::SDKTagLongC, kId>>::SetNoticeC;
    static constexpr int kEntry = 3 * kSensor + kBound + 1;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override {
        const model::ModelCapabilities& c = this->Caps();
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceRangeC(
            c.m_alDoubleFeedZoneMin[kEntry], c.m_alDoubleFeedZoneMax[kEntry],
            c.m_alDoubleFeedZoneStep[kEntry], c.m_alDoubleFeedZoneDefault[kEntry], 1));
    }
};

using DetectDoubleFeedIndifferentStartPositionY_LeftC =
    DoubleFeedZoneC<TagId::DetectDoubleFeedIndifferentStartPositionY_Left, 0, 0>;
using DetectDoubleFeedIndifferentEndPositionY_LeftC =
    DoubleFeedZoneC<TagId::DetectDoubleFeedIndifferentEndPositionY_Left, 0, 1>;
using DetectDoubleFeedIndifferentStartPositionY_CenterC =
    DoubleFeedZoneC<TagId::DetectDoubleFeedIndifferentStartPositionY_Center, 1, 0>;
using DetectDoubleFeedIndifferentEndPositionY_CenterC =
    DoubleFeedZoneC<TagId::DetectDoubleFeedIndifferentEndPositionY_Center, 1, 1>;
using DetectDoubleFeedIndifferentStartPositionY_RightC =
    DoubleFeedZoneC<TagId::DetectDoubleFeedIndifferentStartPositionY_Right, 2, 0>;
using DetectDoubleFeedIndifferentEndPositionY_RightC =
    DoubleFeedZoneC<TagId::DetectDoubleFeedIndifferentEndPositionY_Right, 2, 1>;

using VerifyCountC =
    SetNoticeC<OfferedListTagC<TagId::VerifyCount, kOffOn,
                               &model::ModelCapabilities::m_bVerifyCountAvailable>>;

/// DocumentDetected: every read asks the scanner to load a sheet; 1 when it could.
class DocumentDetectedC : public ListTagC<TagId::DocumentDetected, kOffOn, 0, 0> {
public:
    using ListTagC::ListTagC;
    std::int32_t GetLong(std::int32_t element) const override;
};

}  // namespace tags
