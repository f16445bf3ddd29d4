#pragma once
// Border, spread and rotation tags: how the page's edge is found under automatic detection, the
// spread-size processing, the orientation of the page size, Legal, text-direction recognition and
// the two reports of the last page.

#include "sdk/StandardTags.h"
#include "tags/MarginTags.h"
#include "tags/PageSizeTags.h"
#include "tags/PlainTags.h"

namespace tags {

inline constexpr LongItem kBorderMethods[] = {
    {1, "Framing"}, {2, "Auto-detection"}, {3, "Auto-detect with Margin"}};

/// BorderModeMethod: how automatic detection finds the edge; never offered by this driver.
class BorderModeMethodC : public ListTagC<TagId::BorderModeMethod, kBorderMethods, 1, 1> {
public:
    using ListTagC::ListTagC;
    bool IsEnabled() const override { return false; }
    sdk::SDKChoicePtrC GetChoice() const override;
};

/// BorderMarginMM: the margin kept around a detected edge, at BorderMode 3.
class BorderMarginMMBaseC : public ModelTagC<sdk::SDKTagLongC, TagId::BorderMarginMM> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override { return Tag(TagId::BorderMode).GetLong(0) == 3; }
    sdk::SDKChoicePtrC GetChoice() const override;
    void SetLong(std::int32_t element, std::int32_t value) override {
        SetWithNotice(element, value);
    }
    void RestoreValue() override { RestoreWithNotice(); }
};
using BorderMarginMMC = MillimetreTextC<BorderMarginMMBaseC>;

/// BorderMode: 0 a standard page size, else automatic detection by BorderModeMethod; a view.
class BorderModeC : public ModelTagC<sdk::SDKTagLongC, TagId::BorderMode> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override { return Tag(TagId::BorderModeMethod).IsEnabled(); }
    sdk::SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
};

/// TagSpreadSize: spread-size processing of the pages; never in a scan of both sides or with
/// blank skipping.
class TagSpreadSizeC : public ListTagC<TagId::TagSpreadSize, kOffOn, 0, 0> {
public:
    using ListTagC::ListTagC;
    bool IsEnabled() const override { return Caps().m_bSpreadSizeAvailable; }
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
};

/// Whether the page sizes come in two orientations.
bool RotationOffered(ModelTagDriverI& driver);

/// TagRotationPage and PageSizeRotated: whether the current page size is a rotated one; a set
/// selects the other orientation. Nothing is stored.
template <TagId kId, bool kGuarded>
class RotationTagC : public ListTagC<kId, kOffOn, 0, 0> {
public:
    using ListTagC<kId, kOffOn, 0, 0>::ListTagC;
    bool IsEnabled() const override { return RotationOffered(this->Model()); }
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
};

using TagRotationPageC = RotationTagC<TagId::TagRotationPage, true>;
using PageSizeRotatedC = RotationTagC<TagId::PageSizeRotated, false>;

inline constexpr LongItem kRecognizedAngles[] = {
    {0}, {1}, {2}, {3}, {4}};  // none, then 0 to 270 degrees

/// RecognizeDirection: the text direction of each page is recognised; turning it on or off
/// moves DataOrientation.
class RecognizeDirectionC : public ListTagC<TagId::RecognizeDirection, kOffOn, 0, 0> {
public:
    using ListTagC::ListTagC;
    bool IsEnabled() const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override { RestoreWithNotice(); }
};

using RecognizedAngleC = ListTagC<TagId::RecognizedAngle, kRecognizedAngles, 1, 0>;

/// PageSizeLegal: the Legal page size, upright or rotated.
class PageSizeLegalC : public ListTagC<TagId::PageSizeLegal, kOffOn, 0, 0> {
public:
    using ListTagC::ListTagC;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
};

using LastPageSideC = ListTagC<TagId::LastPageSide, kOffOn, 0, 0>;

}  // namespace tags
