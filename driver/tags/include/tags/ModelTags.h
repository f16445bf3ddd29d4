#pragma once
// The model driver's 293 tag members, built and registered in the order of the tag list and
// destroyed in reverse.

#include "tags/AlignmentTags.h"
#include "tags/AutoColorTags.h"
#include "tags/BatchTags.h"
#include "tags/BlankSkipTags.h"
#include "tags/BorderTags.h"
#include "tags/ColorEnhanceTags.h"
#include "tags/CounterTags.h"
#include "tags/DeskewFeedTags.h"
#include "tags/DoubleFeedTags.h"
#include "tags/DropOutTags.h"
#include "tags/FeedingTags.h"
#include "tags/FilterTags.h"
#include "tags/FormatTags.h"
#include "tags/GammaTags.h"
#include "tags/GeometryTags.h"
#include "tags/HostTags.h"
#include "tags/InternalTags.h"
#include "tags/LevelTags.h"
#include "tags/MarginTags.h"
#include "tags/PageSizeTags.h"
#include "tags/PageTypeTags.h"
#include "tags/PanelTags.h"
#include "tags/PreferenceTags.h"
#include "tags/ScanControlTags.h"
#include "tags/ScanSideTags.h"
#include "tags/SideLevelTags.h"
#include "tags/TextEnhanceTags.h"

namespace tags {

// The member class of each tag, under the tag's name.
#define QX_TAG_MEMBER_CLASS(name, ...) using name##MemberC = TagMember<name##C>;
QX_MODEL_TAG_LIST(QX_TAG_MEMBER_CLASS)
#undef QX_TAG_MEMBER_CLASS

struct DriverTags {
    explicit DriverTags(ModelTagDriverI& driver) : m_driver(driver) {}
    DriverTags(const DriverTags&) = delete;
    DriverTags& operator=(const DriverTags&) = delete;

    ModelTagDriverI& m_driver;

    /// The member at a position of the list.
    sdk::SDKTagBaseC& At(TagId id);

#define QX_TAG_MEMBER(name, ...) name##MemberC m_##name{m_driver};
    QX_MODEL_TAG_LIST(QX_TAG_MEMBER)
#undef QX_TAG_MEMBER
};

}  // namespace tags
