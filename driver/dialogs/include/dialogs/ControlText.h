#pragma once
// The portable part of the tag-bound controls: the control text, the properties block that may end
// it, the keyword blocks of some classes, and the test whether a text is a value a tag accepts.
// Control texts come from the driver's own dialog templates, but they are read as outside bytes:
// every part is bounded and nothing is trusted to be terminated where it should be.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sdk {

class SDKTagBaseC;

// Type codes of the narrow integer tags; the controls show them as long values. The other codes
// (kTypeAscii, kTypeLong, kTypeRational) come with the tags.
inline constexpr std::int32_t kTypeByte = 1;
inline constexpr std::int32_t kTypeShort = 3;

/// [%window%]tag[%index][|flags][,text1[,text2]]
struct SDKControlTextParts {
    std::optional<std::string> tag;
    std::optional<std::string> text1;
    std::optional<std::string> text2;
    std::uint32_t flags = 0;
    std::int32_t window = -1;
    std::int32_t index = -1;
};

/// Splits a control text: the commas first, then the flags after '|', the window prefix and the
/// index suffix.
SDKControlTextParts SplitControlText(std::string_view text);

/// The position of the first "<?xml" (without case), or npos.
std::size_t FindXmlBlock(std::string_view text);

/// The name/value pairs of a control's properties block, in the order the names first appeared.
class SDKControlProperty {
public:
    virtual ~SDKControlProperty() = default;
    void SetName(std::string_view text);
    void SetValue(std::string_view text);
    const std::optional<std::string>& Name() const { return m_name; }
    const std::optional<std::string>& Value() const { return m_value; }

private:
    friend class SDKControlProperties;
    std::optional<std::string> m_name;
    std::optional<std::string> m_value;
    SDKControlProperty* m_pNext = nullptr;
};

class SDKControlProperties {
public:
    SDKControlProperties() = default;
    virtual ~SDKControlProperties() { Clear(); }
    SDKControlProperties(const SDKControlProperties&) = delete;
    SDKControlProperties& operator=(const SDKControlProperties&) = delete;

    /// Reads the first "<properties .../>" element of the text's XML block; answers whether the
    /// list holds a property afterwards (pairs read before a syntax error stay).
    bool Parse(std::string_view text);
    /// The first property whose name begins with `name` (without case), or none.
    const SDKControlProperty* Find(std::string_view name) const;
    void Clear();
    bool IsEmpty() const { return m_pFirst == nullptr; }

private:
    void ParseAttributes(std::string_view text);
    void Store(const std::string& name, const std::string& value);
    SDKControlProperty* FindMutable(std::string_view name) const;

    SDKControlProperty* m_pFirst = nullptr;
};

/// A colour name of the properties syntax ("red" ... "yellow", found by its beginning, without
/// case) as 0x00BBGGRR; none for another text.
std::optional<std::uint32_t> FindColorName(std::string_view text);
/// The system colour index of a "COLOR_..." name (found the same way), or none.
std::optional<int> FindSystemColorName(std::string_view text);
/// "0x" and hexadecimal digits, else a decimal number (0 when there is none).
std::uint32_t ParseColorNumber(std::string_view text);

/// The text from its first '<' after skipping `count` separators (stopping at the last one found);
/// none for an empty text or one without '<' there.
std::optional<std::string_view> FindPropertyBlockIn(std::string_view text, int count,
                                                    char separator);
/// The element "<name" or "<name:value" (without its '>') of that block whose name equals `name`.
std::optional<std::string> FindKeywordIn(std::string_view text, std::string_view name, int count,
                                         char separator);

/// Whether `text` is a value that `tag` accepts, as a control with the bit mask `flags` shows it.
bool IsAllowedValueText(SDKTagBaseC& tag, std::uint32_t flags, const char* text);

/// Whether a text that the user typed may be handed to a numeric tag's value-text setter: a number
/// at all, and for an integer tag with a range, a whole number inside it. Texts for other tags
/// are the tag's own to judge.
bool IsTypedNumberAcceptable(SDKTagBaseC& tag, const char* text);

}  // namespace sdk
