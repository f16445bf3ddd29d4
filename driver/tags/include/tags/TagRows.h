#pragma once
// The identity of each model tag as one constant row, made from the tag list.

#include <cstddef>
#include <cstdint>

#include "tags/TagList.h"

namespace tags {

enum class TagType { Long, Rat, Ascii };
enum class Saved { No, Yes, ById, ByClass };
enum class Stickiness { Sticky, NotSticky };
enum class Route { Direct, Windows };
enum class Panel { None, A, B };
enum class Index { None, Window, MultiWindow, Brightness, Contrast };

/// The identifier is the class's own answer.
inline constexpr std::int32_t kIdByClass = -1;

struct TagRow {
    const char* name;
    TagType type;
    std::int32_t id;
    Saved saved;
    Stickiness sticky;
    Route route;
    Panel panel;
    Index index;
    std::uint32_t twain;
};

/// The position of each tag in the driver's table.
enum class TagId : int {
#define QX_TAG_ENUM(name, ...) name,
    QX_MODEL_TAG_LIST(QX_TAG_ENUM)
#undef QX_TAG_ENUM
        kCount
};

inline constexpr TagRow kTagRows[] = {
#define QX_TAG_ROW(name, type, id, saved, sticky, route, panel, index, twain)     \
    {#name,        TagType::type, id,           Saved::saved, Stickiness::sticky, \
     Route::route, Panel::panel,  Index::index, twain},
    QX_MODEL_TAG_LIST(QX_TAG_ROW)
#undef QX_TAG_ROW
};

inline constexpr std::size_t kTagCount = static_cast<std::size_t>(TagId::kCount);
static_assert(sizeof(kTagRows) / sizeof(kTagRows[0]) == kTagCount);
static_assert(kTagCount == 293);

constexpr const TagRow& RowOf(TagId id) { return kTagRows[static_cast<int>(id)]; }

}  // namespace tags
