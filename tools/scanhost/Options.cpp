#include "Options.h"

#include <cwchar>

namespace scanhost {
namespace {

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

bool ParseInt(const std::wstring& text, long& value) {
    wchar_t* end = nullptr;
    value = std::wcstol(text.c_str(), &end, 10);
    return !text.empty() && end && *end == L'\0';
}

}  // namespace

const char kUsage[] =
    "usage: scanhost [OPTIONS]\n"
    "  --driver FILE        the driver module (default QX410.pxn)\n"
    "  --out DIR            where page-0001.png, ... go (default out)\n"
    "  --sheet FRONT[,BACK] a sheet for the feeder (repeatable), at 300 dpi unless --sheet-dpi N\n"
    "  --skew DEGREES       feed the sheets askew\n"
    "  --mode bw|text|gray|color|auto\n"
    "  --dpi N              resolution\n"
    "  --duplex, --auto-size, --deskew, --skip-blank\n"
    "  --set TAG_ID=VALUE   sets a long tag before the scan (repeatable)\n"
    "  --dialog             shows the driver's settings dialog first\n"
    "  --help\n";

std::optional<Options> ParseOptions(const std::vector<std::wstring>& args, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::wstring& a = args[i];
        const auto value = [&](std::wstring& out) {
            if (i + 1 >= args.size()) {
                error = "missing value after " + Narrow(a);
                return false;
            }
            out = args[++i];
            return true;
        };
        std::wstring v;
        long n = 0;
        if (a == L"--help" || a == L"-h") {
            o.help = true;
        } else if (a == L"--duplex") {
            o.duplex = true;
        } else if (a == L"--auto-size") {
            o.autoSize = true;
        } else if (a == L"--deskew") {
            o.deskew = true;
        } else if (a == L"--skip-blank") {
            o.skipBlank = true;
        } else if (a == L"--dialog") {
            o.dialog = true;
        } else if (a == L"--driver") {
            if (!value(o.driver)) return std::nullopt;
        } else if (a == L"--out") {
            if (!value(o.out)) return std::nullopt;
        } else if (a == L"--sheet") {
            if (!value(v)) return std::nullopt;
            const std::size_t comma = v.find(L',');
            o.sheets.emplace_back(v.substr(0, comma),
                                  comma == std::wstring::npos ? L"" : v.substr(comma + 1));
        } else if (a == L"--sheet-dpi" || a == L"--dpi") {
            if (!value(v)) return std::nullopt;
            if (!ParseInt(v, n) || n <= 0) {
                error = "not a resolution: " + Narrow(v);
                return std::nullopt;
            }
            (a == L"--dpi" ? o.dpi : o.sheetDpi) = static_cast<int>(n);
        } else if (a == L"--skew") {
            if (!value(v)) return std::nullopt;
            wchar_t* end = nullptr;
            const double degrees = std::wcstod(v.c_str(), &end);
            if (v.empty() || *end != L'\0') {
                error = "not an angle: " + Narrow(v);
                return std::nullopt;
            }
            o.skew = degrees;
        } else if (a == L"--mode") {
            if (!value(v)) return std::nullopt;
            const std::string mode = Narrow(v);
            if (mode != "bw" && mode != "text" && mode != "gray" && mode != "color" &&
                mode != "auto") {
                error = "unknown mode: " + mode;
                return std::nullopt;
            }
            o.mode = mode;
        } else if (a == L"--set") {
            if (!value(v)) return std::nullopt;
            const std::size_t eq = v.find(L'=');
            long id = 0;
            if (eq == std::wstring::npos || !ParseInt(v.substr(0, eq), id) || id <= 0 ||
                id > 0xFFFF || !ParseInt(v.substr(eq + 1), n)) {
                error = "--set wants TAG_ID=VALUE, got " + Narrow(v);
                return std::nullopt;
            }
            o.sets.emplace_back(static_cast<std::uint16_t>(id), static_cast<std::int32_t>(n));
        } else {
            error = "unknown option: " + Narrow(a);
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace scanhost
