#pragma once
// The system's multibyte code page, which the job store's texts are in. On Windows it is the ANSI
// code page; a test on the build machine uses Latin1CodePage.

#include <string>
#include <string_view>

namespace jobstore {

class CodePage {
public:
    virtual ~CodePage() = default;
    virtual std::u16string ToWide(std::string_view text) const = 0;
    /// Characters the code page cannot hold become its default character.
    virtual std::string ToAnsi(std::u16string_view text) const = 0;
    /// True for the first byte of a double-byte character.
    virtual bool IsLeadByte(unsigned char byte) const = 0;
};

/// Each byte is the character of the same number; no double-byte characters.
class Latin1CodePage final : public CodePage {
public:
    std::u16string ToWide(std::string_view text) const override;
    std::string ToAnsi(std::u16string_view text) const override;
    bool IsLeadByte(unsigned char) const override { return false; }
};

}  // namespace jobstore
