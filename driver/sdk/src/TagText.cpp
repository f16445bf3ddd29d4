// A tag's value as text: what the host's text messages and the dialogs show and set.

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "sdk/Errors.h"
#include "sdk/Tags.h"

namespace sdk {
namespace {

enum class Kind { Long, Text, Rational, Bad };

Kind KindOf(std::int32_t type) {
    switch (type) {
    case 1:
    case 3:
    case kTypeLong:
        return Kind::Long;
    case kTypeAscii:
        return Kind::Text;
    case kTypeRational:
        return Kind::Rational;
    default:
        return Kind::Bad;
    }
}

int LowestBit(std::uint32_t mask) {
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    return shift;
}

std::string LongText(std::int64_t value) { return std::to_string(value); }

/// "%g" with a dot whatever the locale.
std::string DoubleText(double value) {
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

/// The text's number goes into the bits of `mask`; the other bits keep their values.
void SetBitField(SDKTagBaseC& tag, std::int32_t element, const char* text, std::uint32_t mask) {
    const std::uint32_t current = static_cast<std::uint32_t>(tag.GetLong(element));
    const std::uint32_t n = static_cast<std::uint32_t>(std::atol(text));
    const std::uint32_t field = (n << LowestBit(mask)) & mask;
    tag.SetLong(element, static_cast<std::int32_t>((current & ~mask) | field));
}

/// The list item that reads `text` becomes the value; false when none reads so.
bool SetListItem(SDKTagBaseC& tag, std::int32_t element, const char* text, Kind kind,
                 SDKChoiceBaseC& choice) {
    const std::int32_t count = choice.GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        if (tag.GetChoiceString(i, 0) != text) continue;
        if (kind == Kind::Text) {
            tag.SetAscii(choice.GetAscii(i).c_str());
        } else if (kind == Kind::Rational) {
            tag.SetRational(element, choice.GetRational(i));
        } else {
            tag.SetLong(element, choice.GetLong(i));
        }
        return true;
    }
    return false;
}

/// A text tag takes the text; the translation of an any-value choice's default returns to the
/// default's key.
void SetTextValue(SDKTagBaseC& tag, const char* text, SDKChoiceBaseC* choice) {
    if (choice && choice->GetFlags() == kChoiceAny) {
        const std::string key = choice->GetAsciiDefault();
        if (tag.GetDriver()->Localize(key) == text) {
            tag.SetAscii(key.c_str());
            return;
        }
    }
    tag.SetAscii(text);
}

/// A number tag takes the choice item that reads `text`, else the text's number. A choice of
/// more than kStepGuessCount items is first taken to be evenly stepped, which finds the item at
/// once; only one of fewer than kSearchLimit items is searched.
void SetLongValue(SDKTagBaseC& tag, std::int32_t element, const char* text,
                  SDKChoiceBaseC* choice) {
    constexpr std::int32_t kStepGuessCount = 10;
    constexpr std::int32_t kSearchLimit = 10000;
    const std::int32_t count = choice ? choice->GetCount() : 0;
    if (choice && count > kStepGuessCount) {
        const std::int64_t first = std::atol(tag.GetChoiceString(0, 0).c_str());
        const std::int64_t second = std::atol(tag.GetChoiceString(1, 0).c_str());
        // Held to the range of a tag's values, so that the guess below cannot overflow.
        const std::int64_t v =
            std::clamp<long long>(std::strtoll(text, nullptr, 10), INT32_MIN, INT32_MAX);
        if (second != first) {
            const std::int64_t i = (v - first) / (second - first);
            if (i >= 0 && i < count &&
                tag.GetChoiceString(static_cast<std::int32_t>(i), 0) == text) {
                tag.SetLong(element, choice->GetLong(static_cast<std::int32_t>(i)));
                return;
            }
        }
    }
    if (choice && count < kSearchLimit) {
        for (std::int32_t i = 0; i < count; ++i) {
            if (tag.GetChoiceString(i, 0) == text) {
                tag.SetLong(element, choice->GetLong(i));
                return;
            }
        }
    }
    tag.SetLong(element, static_cast<std::int32_t>(std::atol(text)));
}

}  // namespace

std::string SDKTagBaseC::GetValueString(std::int32_t element, std::uint32_t mask) {
    const Kind kind = KindOf(GetType());
    if (mask != 0) {
        if (kind == Kind::Bad) return "bad type";
        if (kind != Kind::Long) return GetValueString(element, 0);
        const std::uint32_t field = static_cast<std::uint32_t>(GetLong(element)) & mask;
        return LongText(field >> LowestBit(mask));
    }
    if (kind == Kind::Bad) return "bad type";
    SDKChoicePtrC choice = GetChoice();
    if (choice && (choice->GetFlags() & kChoiceList)) {
        const std::int32_t count = choice->GetCount();
        if (kind == Kind::Text) {
            const std::string current = GetAscii().substr(0, 127);
            for (std::int32_t i = 0; i < count; ++i) {
                if (choice->GetAscii(i) == current) return GetChoiceString(i, 0);
            }
        } else if (kind == Kind::Rational) {
            const SDKRatC current = GetRational(element);
            for (std::int32_t i = 0; i < count; ++i) {
                if (choice->GetRational(i) == current) return GetChoiceString(i, 0);
            }
        } else {
            const std::int32_t current = GetLong(element);
            for (std::int32_t i = 0; i < count; ++i) {
                if (choice->GetLong(i) == current) return GetChoiceString(i, 0);
            }
        }
    }
    switch (kind) {
    case Kind::Text: {
        std::string text = GetAscii();
        if (choice && choice->GetFlags() == kChoiceAny && text == choice->GetAsciiDefault()) {
            return m_pDriver->Localize(text);
        }
        return text;
    }
    case Kind::Rational:
        return GetRational(element).ToDisplayText();
    default:
        break;
    }
    const std::int32_t value = GetLong(element);
    if (choice && (choice->GetFlags() & kChoiceRange)) {
        const std::int32_t first = choice->GetLong(kItemFirst);
        const std::int32_t step = choice->GetLong(kItemStep);
        if (step == 0) return LongText(value);  // a spread range has no item numbers
        return GetChoiceString(static_cast<std::int32_t>((std::int64_t{value} - first) / step), 0);
    }
    return LongText(value);
}

std::string SDKTagBaseC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    const Kind kind = KindOf(GetType());
    if (kind == Kind::Bad) return "bad type";
    if (mask != 0 && kind != Kind::Long) return GetChoiceString(item, 0);
    SDKChoicePtrC choice = GetChoice();
    if (!choice) return {};
    if (mask != 0) {
        const std::uint32_t field = static_cast<std::uint32_t>(choice->GetLong(item)) & mask;
        return LongText(field >> LowestBit(mask));
    }
    switch (kind) {
    case Kind::Text: {
        if (choice->GetFlags() == kChoiceList) return m_pDriver->Localize(choice->GetAscii(item));
        std::string text = GetAscii();
        if (choice->GetFlags() == kChoiceAny && text == choice->GetAsciiDefault()) {
            return m_pDriver->Localize(text);
        }
        return text;
    }
    case Kind::Rational:
        return choice->GetRational(item).ToDisplayText();
    default:
        return LongText(choice->GetLong(item));
    }
}

void SDKTagBaseC::SetValueStringAt(std::int32_t element, const char* text, std::uint32_t mask) {
    if (!text) text = "";
    const Kind kind = KindOf(GetType());
    if (kind == Kind::Bad) return;
    if (mask != 0) {
        if (kind == Kind::Long)
            SetBitField(*this, element, text, mask);
        else
            SetValueStringAt(element, text, 0);
        return;
    }
    SDKChoicePtrC choice = GetChoice();
    if (choice && (choice->GetFlags() & kChoiceList) &&
        SetListItem(*this, element, text, kind, *choice)) {
        return;
    }
    switch (kind) {
    case Kind::Text:
        SetTextValue(*this, text, choice.Get());
        return;
    case Kind::Rational:
        SetRational(element, SDKRatC::Parse(text));
        return;
    default:
        SetLongValue(*this, element, text, choice.Get());
    }
}

std::string SDKTagBaseC::FormatMeasure(SDKRatC inches, std::int32_t unit) {
    switch (unit) {
    case 1: {
        const std::int32_t whole = inches.ToLong();
        const SDKRatC fraction = inches - SDKRatC(whole);
        const std::int32_t fn = fraction.Numerator();
        const std::int32_t fd = fraction.Denominator();
        std::string text;
        if (fn == 0) {
            text = LongText(whole);
        } else if (whole == 0) {
            text = LongText(fn) + "/" + LongText(fd);
        } else if (fd <= 0 || (fd & (fd - 1)) != 0) {
            text = DoubleText(inches.ToDouble());
        } else {
            text = LongText(whole) + " " + LongText(fn) + "/" + LongText(fd);
        }
        return text + "\"";
    }
    case 2:
        return DoubleText(inches.ToDouble() * 2.54) + "cm";
    case 3:
        return DoubleText(inches.ToDouble() * 72) + "pt";
    default:
        throw PIX_ERR_PARAM;
    }
}

namespace {

const char* SkipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// Reads digits into a number, stopping (and saying so) once it passes `limit`.
const char* ReadDigits(const char* p, std::int64_t& value, std::int64_t limit, bool& over) {
    value = 0;
    over = false;
    while (IsDigit(*p)) {
        value = value * 10 + (*p++ - '0');
        if (value > limit) {
            over = true;
            return p;
        }
    }
    return p;
}

}  // namespace

SDKRatC SDKTagBaseC::ParseMeasure(const char* text, std::int32_t unit, SDKRatC resolution) {
    constexpr std::int64_t kLimit = 200000000;
    const char* p = SkipBlanks(text ? text : "");
    std::int64_t whole = 0;
    bool over = false;
    p = ReadDigits(p, whole, kLimit, over);
    if (over) return SDKRatC(static_cast<std::int32_t>(kLimit));
    SDKRatC value(static_cast<std::int32_t>(whole));
    if (*p == '.') {
        ++p;
        std::int32_t digits = 0;
        std::int32_t numerator = 0;
        std::int32_t denominator = 1;
        while (IsDigit(*p) && digits < 8) {
            numerator = numerator * 10 + (*p++ - '0');
            denominator *= 10;
            ++digits;
        }
        while (IsDigit(*p)) ++p;
        value = value + SDKRatC(numerator, denominator);
    } else if (*p == '/') {
        std::int64_t denominator = 0;
        p = ReadDigits(p + 1, denominator, INT32_MAX, over);
        value = SDKRatC(static_cast<std::int32_t>(whole), static_cast<std::int32_t>(denominator));
    } else if (*p == ' ' || *p == '\t') {
        p = SkipBlanks(p);
        if (IsDigit(*p)) {
            std::int64_t numerator = 0;
            std::int64_t denominator = 0;
            p = ReadDigits(p, numerator, INT32_MAX, over);
            if (*p != '/') throw PIX_ERR_PARAM;
            p = ReadDigits(p + 1, denominator, INT32_MAX, over);
            value = value + SDKRatC(static_cast<std::int32_t>(numerator),
                                    static_cast<std::int32_t>(denominator));
        }
    }
    p = SkipBlanks(p);
    if (*p == '"' || std::strncmp(p, "in", 2) == 0) {
        unit = 1;
    } else if (std::strncmp(p, "cm", 2) == 0) {
        unit = 2;
    } else if (std::strncmp(p, "pt", 2) == 0) {
        unit = 3;
    } else if (std::strncmp(p, "pi", 2) == 0) {
        unit = 0;
    }
    switch (unit) {
    case 0:
        return value / resolution;
    case 2:
        return value * SDKRatC(100, 254);
    case 3:
        return value * SDKRatC(1, 72);
    default:
        return value;
    }
}

}  // namespace sdk
