// Loading gamma tables and dither patterns from the files that the user picks.

#include <string>
#include <vector>

#include "common/CodePage.h"
#include "common/Interaction.h"
#include "sdk/Driver.h"
#include "sdk/Errors.h"
#include "sdk/TableFiles.h"

namespace sdk {
namespace {

// Lets the user pick a gamma or dither file, reads it into memory, parses it and writes the
// numbers into driver tags. ReadGammaFile and ReadDitherFile derive the related count tags from
// the table's id and hand over to the loaders, which treat tags without values as absent. Parsing
// and the checks against tag choices come before the table or pattern tag is touched, so a
// malformed file leaves it as it was. Failures travel as thrown integer error codes.
constexpr int PIX_ERR_OPENFILE = -4515;
constexpr std::size_t kMaxFileBytes = 1 << 20;

/// "Text (*.EXT)\0*.ext\0All Files (*.*)\0*.*\0\0", the first text translated.
std::wstring Filter(SDKDriverBaseC& driver, const char* text, const wchar_t* pattern) {
    std::wstring filter = qx::Widen(driver.Localize(text));
    filter += L'\0';
    filter += pattern;
    filter += L'\0';
    filter += qx::Widen(driver.Localize("All Files (*.*)"));
    filter += L'\0';
    filter += L"*.*";
    // This terminator plus the one that c_str() supplies makes the double null that ends the list.
    filter += L'\0';
    return filter;
}

/// The file's bytes through the run time's file services.
std::vector<std::uint8_t> ReadWholeFile(const std::wstring& path) {
    // The size passed below leaves out the last byte, so the zero fill keeps a terminator there.
    char narrow[MAX_PATH * 2] = {};
    ::WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, narrow, sizeof narrow - 1, nullptr, nullptr);
    const std::int32_t file = QdFileOpen(narrow, 0, 0, 0, 0);
    if (file < 0) throw PIX_ERR_OPENFILE;
    // Closes the handle on the throws in the read loop as well as on the normal return.
    struct Close {
        std::int32_t file;
        ~Close() { QdFileClose(file); }
    } close{file};
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    for (;;) {
        const std::int32_t n = QdFileRead(file, chunk, sizeof chunk);
        if (n < 0) throw static_cast<int>(n);
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
        // Checked after the append: exactly 1048576 bytes still pass, and the buffer overshoots by
        // at most one 4096-byte chunk before the throw.
        if (bytes.size() > kMaxFileBytes) throw PIX_ERR_PARAM;
    }
    return bytes;
}

SDKTagBaseC* Present(SDKTagBaseC* tag) { return tag && tag->HasValues() ? tag : nullptr; }

}  // namespace

// A missing tag or a tag without a choice accepts any value; a choice with no items refuses every
// value.
void SDKDriverBaseC::ValidateLongChoice(SDKTagBaseC* tag, std::int32_t value) {
    if (!tag) return;
    SDKChoicePtrC choice = tag->GetChoice();
    if (!choice) return;
    for (std::int32_t i = 0; i < choice->GetCount(); ++i) {
        if (choice->GetLong(i) == value) return;
    }
    throw PIX_ERR_PARAM;
}

std::int32_t SDKDriverBaseC::ReadGammaFile(std::uint16_t id, HWND owner) {
    return LoadGammaFile(FindTagByID(id), FindTagByID(static_cast<std::uint16_t>(id - 16)), owner);
}

// For id 1000 the row count is tag 952 and the column count is tag 984; either may be absent.
std::int32_t SDKDriverBaseC::ReadDitherFile(std::uint16_t id, HWND owner) {
    return LoadDitherFile(FindTagByID(id), FindTagByID(static_cast<std::uint16_t>(id - 48)),
                          FindTagByID(static_cast<std::uint16_t>(id - 16)), owner);
}

std::int32_t SDKDriverBaseC::LoadGammaFile(SDKTagBaseC* table, SDKTagBaseC* count, HWND owner) {
    table = Present(table);
    count = Present(count);
    if (!table) throw PIX_ERR_NOTAG;  // before anything is shown
    std::wstring path;
    if (!qx::ChooseFileToOpen(owner, Filter(*this, "Gamma Table (*.PXG)", L"*.pxg").c_str(),
                              path)) {
        return PIX_ERR_CANCEL;
    }
    const std::vector<std::uint16_t> values = ParseGammaFile(ReadWholeFile(path));
    const auto n = static_cast<std::int32_t>(values.size());
    // Must precede the writes: a count that the choice refuses throws while both tags still hold
    // their old values.
    ValidateLongChoice(count, n);
    if (count) count->SetLong(0, n);
    table->SetLong(0, 0);
    table->SetLength(n);
    for (std::int32_t i = 0; i < n; ++i) table->SetLong(i, values[static_cast<std::size_t>(i)]);
    return 0;
}

std::int32_t SDKDriverBaseC::LoadDitherFile(SDKTagBaseC* pattern, SDKTagBaseC* rows,
                                            SDKTagBaseC* columns, HWND owner) {
    pattern = Present(pattern);
    rows = Present(rows);
    columns = Present(columns);
    if (!pattern) throw PIX_ERR_NOTAG;
    std::wstring path;
    if (!qx::ChooseFileToOpen(owner, Filter(*this, "Dither Pattern (*.PXH)", L"*.pxh").c_str(),
                              path)) {
        throw PIX_ERR_CANCEL;
    }
    const DitherPattern dither = ParseDitherFile(ReadWholeFile(path));
    const std::int32_t c = dither.columns;
    const std::int32_t r = dither.rows;
    if (rows && columns) {
        // One order, then the other: a count tag's choice may follow the other's value. A pattern
        // that neither order takes leaves both counts as they were.
        const std::int32_t oldColumns = columns->GetLong(0);
        const std::int32_t oldRows = rows->GetLong(0);
        try {
            ValidateLongChoice(columns, c);
            columns->SetLong(0, c);
            ValidateLongChoice(rows, r);
        } catch (int) {
            try {
                ValidateLongChoice(rows, r);
                rows->SetLong(0, r);
                ValidateLongChoice(columns, c);
            } catch (int) {
                columns->SetLong(0, oldColumns);
                rows->SetLong(0, oldRows);
                throw;
            }
        }
    } else {
        // With a count tag missing, the two dimensions cannot both be stored, so only a square
        // pattern is accepted.
        if (c != r) throw PIX_ERR_PARAM;
        ValidateLongChoice(rows, r);
        ValidateLongChoice(columns, c);
    }
    // Each order above leaves its second count checked but unwritten; these writes finish either
    // one.
    if (columns) columns->SetLong(0, c);
    if (rows) rows->SetLong(0, r);
    pattern->SetLong(0, 0);
    pattern->SetLength(c * r);
    // Values run row by row: with 4 columns, row 2, column 1 is k = 9.
    for (std::int32_t k = 0; k < c * r; ++k)
        pattern->SetLong(k, dither.values[static_cast<std::size_t>(k)]);
    return 0;
}

}  // namespace sdk
