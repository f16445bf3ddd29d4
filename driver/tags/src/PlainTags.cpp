#include "tags/PlainTags.h"

namespace tags {

std::string ListItemText(const sdk::SDKTagBaseC& tag, std::span<const LongItem> items,
                         std::int32_t value) {
    for (const LongItem& item : items) {
        if (item.value != value) continue;
        if (!item.text) return std::to_string(value);
        return tag.GetDriver()->Localize(item.text);
    }
    return tag.GetDriver()->Localize("unknown");
}

}  // namespace tags
