// Control texts, properties blocks, keyword blocks and the allowed-value test.

#include "dialogs/ControlText.h"

#include <array>
#include <cctype>
#include <cstdlib>

#include "sdk/Choices.h"
#include "sdk/Tags.h"

namespace sdk {
namespace {

constexpr std::size_t kMaxFlagDigits = 1000;
constexpr std::size_t kPropertyBuffer = 1023;  // names and values are cut to this
constexpr std::size_t kKeywordBuffer = 1023;

bool StartsWithNoCase(std::string_view text, std::string_view start) {
    if (text.size() < start.size()) return false;
    for (std::size_t i = 0; i < start.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(start[i])))
            return false;
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// An optional '-' and decimal digits at the start of `text`.
std::int32_t LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') negative = true, ++i;
    std::int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

/// The decimal value of a text as the C library reads it (blanks and a sign first).
std::int64_t DecimalValue(std::string_view text) {
    const std::string copy(text);
    return std::strtoll(copy.c_str(), nullptr, 10);
}

struct ColorName {
    const char* name;
    std::uint8_t red, green, blue;
};

constexpr std::array<ColorName, 10> kColorNames = {{
    {"red", 255, 0, 0},
    {"green", 0, 255, 0},
    {"blue", 0, 0, 255},
    {"black", 0, 0, 0},
    {"white", 255, 255, 255},
    {"gray", 128, 128, 128},
    {"lightgray", 192, 192, 192},
    {"darkgray", 64, 64, 64},
    {"teal", 0, 128, 128},
    {"yellow", 255, 255, 0},
}};

struct SystemColorName {
    const char* name;
    int index;  // the Windows colour index of that name
};

constexpr std::array<SystemColorName, 31> kSystemColorNames = {{
    {"COLOR_3DDKSHADOW", 21},
    {"COLOR_3DFACE", 15},
    {"COLOR_BTNFACE", 15},
    {"COLOR_3DHILIGHT", 20},
    {"COLOR_3DHIGHLIGHT", 20},
    {"COLOR_BTNHILIGHT", 20},
    {"COLOR_BTNHIGHLIGHT", 20},
    {"COLOR_3DLIGHT", 22},
    {"COLOR_3DSHADOW", 16},
    {"COLOR_BTNSHADOW", 16},
    {"COLOR_ACTIVEBORDER", 10},
    {"COLOR_ACTIVECAPTION", 2},
    {"COLOR_APPWORKSPACE", 12},
    {"COLOR_BACKGROUND", 1},
    {"COLOR_DESKTOP", 1},
    {"COLOR_BTNTEXT", 18},
    {"COLOR_CAPTIONTEXT", 9},
    {"COLOR_GRAYTEXT", 17},
    {"COLOR_HIGHLIGHT", 13},
    {"COLOR_HIGHLIGHTTEXT", 14},
    {"COLOR_INACTIVEBORDER", 11},
    {"COLOR_INACTIVECAPTION", 3},
    {"COLOR_INACTIVECAPTIONTEXT", 19},
    {"COLOR_INFOBK", 24},
    {"COLOR_INFOTEXT", 23},
    {"COLOR_MENU", 4},
    {"COLOR_MENUTEXT", 7},
    {"COLOR_SCROLLBAR", 0},
    {"COLOR_WINDOW", 5},
    {"COLOR_WINDOWFRAME", 6},
    {"COLOR_WINDOWTEXT", 8},
}};

}  // namespace

SDKControlTextParts SplitControlText(std::string_view text) {
    SDKControlTextParts parts;
    std::string_view tagPart = text;
    if (const std::size_t comma = text.find(','); comma != std::string_view::npos) {
        tagPart = text.substr(0, comma);
        std::string_view rest = text.substr(comma + 1);
        if (const std::size_t second = rest.find(','); second != std::string_view::npos) {
            parts.text1 = std::string(rest.substr(0, second));
            parts.text2 = std::string(rest.substr(second + 1));
        } else {
            parts.text1 = std::string(rest);
        }
    }
    if (const std::size_t bar = tagPart.find('|'); bar != std::string_view::npos) {
        std::string_view digits = tagPart.substr(bar + 1);
        if (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
        if (!digits.empty() && (digits.front() == 'x' || digits.front() == 'X'))
            digits.remove_prefix(1);
        std::uint32_t flags = 0;
        for (std::size_t i = 0; i < digits.size() && i < kMaxFlagDigits; ++i) {
            const int digit = HexDigit(digits[i]);
            if (digit < 0) break;
            flags = (flags << 4) | static_cast<std::uint32_t>(digit);
        }
        parts.flags = flags;
        tagPart = tagPart.substr(0, bar);
    }
    if (!tagPart.empty() && tagPart.front() == '%') {
        const std::size_t close = tagPart.find('%', 1);
        if (close != std::string_view::npos) {
            parts.window = LeadingNumber(tagPart.substr(1, close - 1));
            tagPart = tagPart.substr(close + 1);
        }
    }
    // The index suffix stands on its own: with or without a window prefix before the tag.
    if (const std::size_t index = tagPart.find('%'); index != std::string_view::npos) {
        parts.index = LeadingNumber(tagPart.substr(index + 1));
        tagPart = tagPart.substr(0, index);
    }
    parts.tag = std::string(tagPart);
    return parts;
}

std::size_t FindXmlBlock(std::string_view text) {
    for (std::size_t at = text.find('<'); at != std::string_view::npos;
         at = text.find('<', at + 1)) {
        if (StartsWithNoCase(text.substr(at), "<?xml")) return at;
    }
    return std::string_view::npos;
}

// ---- properties ----

void SDKControlProperty::SetName(std::string_view text) {
    m_name = text.empty() ? std::nullopt : std::optional<std::string>(std::string(text));
}

void SDKControlProperty::SetValue(std::string_view text) {
    m_value = text.empty() ? std::nullopt : std::optional<std::string>(std::string(text));
}

void SDKControlProperties::Clear() {
    while (m_pFirst) {
        SDKControlProperty* next = m_pFirst->m_pNext;
        delete m_pFirst;
        m_pFirst = next;
    }
}

SDKControlProperty* SDKControlProperties::FindMutable(std::string_view name) const {
    for (SDKControlProperty* p = m_pFirst; p; p = p->m_pNext) {
        if (p->m_name && StartsWithNoCase(*p->m_name, name)) return p;
    }
    return nullptr;
}

const SDKControlProperty* SDKControlProperties::Find(std::string_view name) const {
    return FindMutable(name);
}

void SDKControlProperties::Store(const std::string& name, const std::string& value) {
    if (SDKControlProperty* existing = FindMutable(name)) {
        existing->SetValue(value);
        return;
    }
    auto* property = new SDKControlProperty;
    property->SetName(name);
    property->SetValue(value);
    SDKControlProperty** end = &m_pFirst;
    while (*end) end = &(*end)->m_pNext;
    *end = property;
}

void SDKControlProperties::ParseAttributes(std::string_view text) {
    enum class State { Name, AfterEquals, InValue, AfterSlash, End };
    State state = State::Name;
    char quote = 0;
    std::string name, value;
    auto append = [](std::string& to, char c) {
        if (to.size() < kPropertyBuffer) to += c;
    };
    for (char c : text) {
        const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
        switch (state) {
        case State::Name:
            if (blank) break;
            if (c == '"' || c == '\'' || c == '>') return;  // syntax error
            if (c == '=') {
                if (name.empty()) return;
                state = State::AfterEquals;
            } else if (c == '/') {
                state = State::AfterSlash;
            } else {
                append(name, c);
            }
            break;
        case State::AfterEquals:
            if (blank) break;
            if (c != '"' && c != '\'') return;
            quote = c;
            state = State::InValue;
            break;
        case State::InValue:
            if (c == quote) {
                Store(name, value);
                name.clear();
                value.clear();
                state = State::Name;
            } else {
                append(value, c);
            }
            break;
        case State::AfterSlash:
            if (blank) break;
            if (c != '>') return;
            state = State::End;
            break;
        case State::End:
            return;
        }
        if (state == State::End) return;
    }
}

bool SDKControlProperties::Parse(std::string_view text) {
    Clear();
    const std::size_t block = FindXmlBlock(text);
    if (block == std::string_view::npos) return false;
    constexpr std::string_view kElement = "<properties ";
    for (std::size_t at = text.find('<', block + 1); at != std::string_view::npos;
         at = text.find('<', at + 1)) {
        const std::string_view rest = text.substr(at);
        if (!StartsWithNoCase(rest, kElement)) continue;
        const std::size_t slash = rest.rfind('/');
        if (slash != std::string_view::npos && slash + 1 < rest.size() && rest[slash + 1] == '>')
            ParseAttributes(rest.substr(kElement.size()));
        break;
    }
    return !IsEmpty();
}

std::optional<std::uint32_t> FindColorName(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (const ColorName& color : kColorNames) {
        if (StartsWithNoCase(color.name, text))
            return static_cast<std::uint32_t>(color.red | (color.green << 8) | (color.blue << 16));
    }
    return std::nullopt;
}

std::optional<int> FindSystemColorName(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (const SystemColorName& color : kSystemColorNames) {
        if (StartsWithNoCase(color.name, text)) return color.index;
    }
    return std::nullopt;
}

std::uint32_t ParseColorNumber(std::string_view text) {
    if (StartsWithNoCase(text, "0x")) {
        std::uint32_t value = 0;
        for (char c : text.substr(2)) {
            const int digit = HexDigit(c);
            if (digit < 0) break;
            value = (value << 4) | static_cast<std::uint32_t>(digit);
        }
        return value;
    }
    return static_cast<std::uint32_t>(DecimalValue(text));
}

// ---- keyword blocks ----

std::optional<std::string_view> FindPropertyBlockIn(std::string_view text, int count,
                                                    char separator) {
    if (text.empty()) return std::nullopt;
    std::size_t from = 0;
    for (int i = 0; i < count; ++i) {
        const std::size_t next = text.find(separator, from);
        if (next == std::string_view::npos) break;
        from = next + 1;
    }
    const std::size_t open = text.find('<', from);
    if (open == std::string_view::npos) return std::nullopt;
    return text.substr(open);
}

std::optional<std::string> FindKeywordIn(std::string_view text, std::string_view name, int count,
                                         char separator) {
    const std::optional<std::string_view> found = FindPropertyBlockIn(text, count, separator);
    if (!found) return std::nullopt;
    const std::string_view block = found->substr(0, kKeywordBuffer);
    for (std::size_t open = block.find('<'); open != std::string_view::npos;
         open = block.find('<', open + 1)) {
        const std::size_t close = block.find('>', open);
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view element = block.substr(open, close - open);
        const std::string_view body = element.substr(1);
        const std::string_view elementName = body.substr(0, body.find(':'));
        if (elementName == name) return std::string(element);
        open = close;
    }
    return std::nullopt;
}

// ---- allowed values ----

namespace {

bool IsAllowedInRange(SDKTagBaseC& tag, const SDKChoiceBaseC& choice, const char* text) {
    switch (tag.GetType()) {
    case kTypeByte:
    case kTypeShort:
    case kTypeLong: {
        const std::int64_t value = DecimalValue(text);
        const std::int64_t minimum = choice.GetLong(kItemFirst);
        const std::int64_t maximum = choice.GetLong(kItemLast);
        if (value < minimum || value > maximum) return false;
        const std::int64_t step = choice.GetLong(kItemStep);
        if (step == 0 || step == 1) return true;
        return (value - minimum) % step == 0;
    }
    case kTypeRational: {
        const std::string_view view(text);
        const std::int32_t numerator = static_cast<std::int32_t>(DecimalValue(view));
        std::int32_t denominator = 1;
        std::size_t digits = 0;
        while (digits < view.size() && std::isdigit(static_cast<unsigned char>(view[digits])))
            ++digits;
        if (digits > 0 && digits < view.size() && view[digits] == '/')
            denominator = static_cast<std::int32_t>(DecimalValue(view.substr(digits + 1)));
        const SDKRatC value(numerator, denominator);
        const SDKRatC minimum = choice.GetRational(kItemFirst);
        const SDKRatC maximum = choice.GetRational(kItemLast);
        if (value < minimum || value > maximum) return false;
        const SDKRatC step = choice.GetRational(kItemStep);
        if (step == SDKRatC(0) || step == SDKRatC(1)) return true;
        const std::int32_t whole = step.ToLong();
        if (whole == 0) return true;  // a step below one allows every value in the range
        return (value - minimum).ToLong() % whole == 0;
    }
    default:
        return false;
    }
}

}  // namespace

bool IsAllowedValueText(SDKTagBaseC& tag, std::uint32_t flags, const char* text) {
    const SDKChoicePtrC choice = tag.GetChoice();
    if (!choice || !text) return false;
    const std::int32_t kind = choice->GetFlags();
    if ((kind & kChoiceList) || flags != 0) {
        const std::int32_t count = choice->GetCount();
        for (std::int32_t i = 0; i < count; ++i) {
            if (tag.GetChoiceString(i, flags) == text) return true;
        }
        return false;
    }
    if (kind & kChoiceRange) return IsAllowedInRange(tag, *choice, text);
    return (kind & kChoiceAny) != 0;
}

bool IsTypedNumberAcceptable(SDKTagBaseC& tag, const char* text) {
    const std::int32_t type = tag.GetType();
    const bool integer = type == 1 || type == 3 || type == 4;
    if (!integer && type != 5) return true;
    const std::string copy = text ? text : "";
    const char* start = copy.c_str();
    char* end = nullptr;
    if (integer) {
        const long long value = std::strtoll(start, &end, 10);
        if (end == start) return false;
        while (*end == ' ' || *end == '\t') ++end;
        if (*end != '\0') return false;
        const SDKChoicePtrC choice = tag.GetChoice();
        if (choice && (choice->GetFlags() & kChoiceRange))
            return value >= choice->GetLong(kItemFirst) && value <= choice->GetLong(kItemLast);
        return true;
    }
    std::strtod(start, &end);  // a measure may carry its unit behind the number
    return end != start;
}

}  // namespace sdk
