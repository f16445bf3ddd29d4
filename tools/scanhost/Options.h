#pragma once
// The command line of scanhost.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace scanhost {

struct Options {
    std::wstring driver = L"QX410.pxn";  // a bare name is searched for, or a path
    std::wstring out = L"out";
    std::vector<std::pair<std::wstring, std::wstring>> sheets;  // front, back
    std::optional<int> sheetDpi;
    std::optional<double> skew;
    std::optional<std::string> mode;  // bw, text, gray, color, auto
    std::optional<int> dpi;
    bool duplex = false;
    bool autoSize = false;
    bool deskew = false;
    bool skipBlank = false;
    bool dialog = false;
    bool help = false;
    std::vector<std::pair<std::uint16_t, std::int32_t>> sets;  // --set TAG_ID=VALUE
};

/// Parses the arguments after the program name; on a bad one fills `error` and answers nothing.
std::optional<Options> ParseOptions(const std::vector<std::wstring>& args, std::string& error);
extern const char kUsage[];

/// A text for a message on the console: ASCII as it stands, any other character as '?'.
std::string Narrow(const std::wstring& text);

}  // namespace scanhost
