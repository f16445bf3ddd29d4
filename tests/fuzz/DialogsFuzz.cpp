// Dialog templates from the driver's resources and the control texts in them: the template reader
// on the bytes, then the control-text and properties parsers on each control's title (or, when the
// first byte says so, on the input itself as one text).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dialogs/ControlText.h"
#include "dialogs/Template.h"

namespace {

void ParseControlText(std::string_view text) {
    sdk::SplitControlText(text);
    sdk::FindXmlBlock(text);
    sdk::SDKControlProperties properties;
    properties.Parse(text);
    properties.Find("color");
    properties.Find("font");
    sdk::FindColorName(text);
    sdk::FindSystemColorName(text);
    sdk::ParseColorNumber(text);
    for (int count : {0, 1, 2}) {
        sdk::FindPropertyBlockIn(text, count, ',');
        sdk::FindKeywordIn(text, "bitmap", count, ',');
    }
}

std::string Narrow(const std::u16string& text) {
    std::string narrow;
    for (char16_t c : text) narrow += static_cast<char>(c);
    return narrow;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    if (data[0] & 1) {
        ParseControlText({reinterpret_cast<const char*>(rest.data()), rest.size()});
        return 0;
    }
    sdk::ReadTemplateHeader(rest);
    const auto dialog = sdk::ReadTemplate(rest);
    if (!dialog) return 0;
    for (const sdk::SDKDlgItemC& item : dialog->items) ParseControlText(Narrow(item.title));
    return 0;
}
