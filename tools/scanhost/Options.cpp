/*
 * Turns the program's arguments into an `Options` value by looking each one up in two tables. An
 * entry of the first table sets a bool; an entry of the second hands the following argument to its
 * reader, which checks and stores it. Parsing stops at the first bad argument with a one-line
 * `error`, and the half-filled options are dropped. Sheets and tags add up in the order given,
 * while for the other value options the last one wins.
 */
#include "Options.h"

#include <cwchar>

namespace scanhost {

// Works per `wchar_t`, so the result is as long as the input, and a character that Windows stores
// as a surrogate pair gives two '?'.
std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

namespace {

// Accepts the text only when wcstol used all of it: "300" passes, while "300dpi" leaves `end` at
// the 'd' and fails. Empty text needs its own test, because there `end` already stands on the
// terminator. A sign is allowed, so callers check the range themselves.
bool ParseInt(const std::wstring& text, long& value) {
    wchar_t* end = nullptr;
    value = std::wcstol(text.c_str(), &end, 10);
    return !text.empty() && end && *end == L'\0';
}

// The options that only switch something on.
struct Flag {
    const wchar_t* name;
    // A pointer to member lets the one assignment in ParseOptions serve every entry of the table.
    bool Options::*member;
};
constexpr Flag kFlags[] = {
    {L"--help", &Options::help},     {L"-h", &Options::help},
    {L"--duplex", &Options::duplex}, {L"--auto-size", &Options::autoSize},
    {L"--deskew", &Options::deskew}, {L"--skip-blank", &Options::skipBlank},
    {L"--dialog", &Options::dialog},
};

// Each reader takes an option's value into `o`; false with `error` set when the value is bad.

bool ReadSheet(const std::wstring& v, Options& o, std::string&) {
    // Splits at the first comma: "a.png,b.png" gives front a.png and back b.png. Without a comma
    // `npos` makes substr take the whole text, and the back stays empty. No file is touched here;
    // an unreadable sheet comes up when the feeder is loaded.
    const std::size_t comma = v.find(L',');
    o.sheets.emplace_back(v.substr(0, comma),
                          comma == std::wstring::npos ? L"" : v.substr(comma + 1));
    return true;
}

// Shared by --sheet-dpi and --dpi. `out` is written only after the value proved to be a whole
// number above zero.
bool ReadResolution(const std::wstring& v, std::optional<int>& out, std::string& error) {
    long n = 0;
    if (!ParseInt(v, n) || n <= 0) {
        error = "not a resolution: " + Narrow(v);
        return false;
    }
    out = static_cast<int>(n);
    return true;
}

bool ReadSkew(const std::wstring& v, Options& o, std::string& error) {
    wchar_t* end = nullptr;
    const double degrees = std::wcstod(v.c_str(), &end);
    // The whole text must be used up, as in ParseInt, but fractions pass: "-1.5" is a valid angle.
    if (v.empty() || *end != L'\0') {
        error = "not an angle: " + Narrow(v);
        return false;
    }
    o.skew = degrees;
    return true;
}

bool ReadMode(const std::wstring& v, Options& o, std::string& error) {
    const std::string mode = Narrow(v);
    // The names are compared with case, so "BW" is refused. A mode added here also needs its
    // branch in Run::ApplySettings, where a name it doesn't know is treated as gray.
    if (mode != "bw" && mode != "text" && mode != "gray" && mode != "color" && mode != "auto") {
        error = "unknown mode: " + mode;
        return false;
    }
    o.mode = mode;
    return true;
}

bool ReadSet(const std::wstring& v, Options& o, std::string& error) {
    const std::size_t eq = v.find(L'=');
    long id = 0, n = 0;
    // The order of the tests matters: `npos` has to be ruled out before `eq` is used to cut the
    // text. "1403=0" gives eq 4, id 1403 and n 0. Both numbers are decimal, the value may be
    // negative, and "1403=" fails because its value is empty.
    if (eq == std::wstring::npos || !ParseInt(v.substr(0, eq), id) || id <= 0 || id > 0xFFFF ||
        !ParseInt(v.substr(eq + 1), n)) {
        error = "--set wants TAG_ID=VALUE, got " + Narrow(v);
        return false;
    }
    // The range test above makes the cast to 16 bits lossless.
    o.sets.emplace_back(static_cast<std::uint16_t>(id), static_cast<std::int32_t>(n));
    return true;
}

// The options that take the next argument as their value.
struct ValueOption {
    const wchar_t* name;
    bool (*read)(const std::wstring& value, Options& o, std::string& error);
};
bool ReadDriver(const std::wstring& v, Options& o, std::string&) {
    o.driver = v;
    return true;
}
bool ReadOut(const std::wstring& v, Options& o, std::string&) {
    o.out = v;
    return true;
}
bool ReadSheetDpi(const std::wstring& v, Options& o, std::string& e) {
    return ReadResolution(v, o.sheetDpi, e);
}
bool ReadDpi(const std::wstring& v, Options& o, std::string& e) {
    return ReadResolution(v, o.dpi, e);
}

constexpr ValueOption kValueOptions[] = {
    {L"--driver", ReadDriver},      {L"--out", ReadOut}, {L"--sheet", ReadSheet},
    {L"--sheet-dpi", ReadSheetDpi}, {L"--dpi", ReadDpi}, {L"--skew", ReadSkew},
    {L"--mode", ReadMode},          {L"--set", ReadSet},
};

// Answers a pointer into the table, or null when no name matches. The match is exact, so
// "--dpi=300" is not found; the value has to be an argument of its own.
template <typename T, std::size_t N>
const T* Find(const T (&table)[N], const std::wstring& name) {
    for (const T& entry : table)
        if (name == entry.name) return &entry;
    return nullptr;
}

}  // namespace

const char kUsage[] =
    "usage: ./dev scan [OPTIONS]   (under Wine: scanhost.exe [OPTIONS])\n"
    "  --driver FILE        the driver module (default QX410.pxn)\n"
    "  --out DIR            where page-0001.png, ... go (default out)\n"
    "  --sheet FRONT[,BACK] a sheet for the feeder (repeatable), at 300 dpi unless --sheet-dpi N\n"
    "  --skew DEGREES       feed the sheets askew\n"
    "  --mode bw|text|gray|color|auto\n"
    "  --dpi N              resolution\n"
    "  --duplex, --deskew\n"
    "  --skip-blank         drops blank sides; it reads both sides of each sheet\n"
    "  --auto-size          each page the size of its own sheet; this is the default (so the\n"
    "                       letter, the A4 form and the receipt of the samples come whole), and\n"
    "                       given, a driver without automatic size is an error\n"
    "  --set TAG_ID=VALUE   sets a long tag before the scan (repeatable); --set 1403=0 turns\n"
    "                       automatic size off and scans the driver's page size (Letter\n"
    "                       unless the settings say otherwise)\n"
    "  --dialog             shows the driver's settings dialog first\n"
    "  --help\n";

std::optional<Options> ParseOptions(const std::vector<std::wstring>& args, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::wstring& a = args[i];
        if (const Flag* flag = Find(kFlags, a)) {
            o.*(flag->member) = true;
            continue;
        }
        const ValueOption* option = Find(kValueOptions, a);
        if (!option) {
            error = "unknown option: " + Narrow(a);
            return std::nullopt;
        }
        // Has to come before the `++i` below, which would otherwise step past the end of `args`.
        if (i + 1 >= args.size()) {
            error = "missing value after " + Narrow(a);
            return std::nullopt;
        }
        // The `++i` consumes the value, so the loop goes on behind it. The value is not compared
        // with the option names: "--out --duplex" makes "--duplex" the folder.
        if (!option->read(args[++i], o, error)) return std::nullopt;
    }
    return o;
}

}  // namespace scanhost
