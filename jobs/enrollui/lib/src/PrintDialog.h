#pragma once
// The system's print dialog as the printer page uses it, behind a function that a test can
// replace, and the checks of the stored DEVMODE and DEVNAMES bytes, which may come from a
// restored backup.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace enrollui {

/// The print dialog's state as the job keeps it.
struct PrintState {
    std::vector<std::uint8_t> devmode;
    std::vector<std::uint8_t> devnames;
    DWORD flags = 0;
    WORD fromPage = 0, toPage = 0, minPage = 0, maxPage = 0, copies = 0;
};

/// The flags the page's print dialog starts with: all pages, copies in the DEVMODE, no page
/// numbers, no print to file, no selection.
constexpr DWORD kPrintDialogFlags = 0x0014000C;
/// Returning defaults and the hook and template bits never reach the job.
constexpr DWORD kUnstoredPrintFlags = 0x3F400;

/// Shows the print dialog on `state` (an empty DEVMODE or DEVNAMES opens the default printer),
/// or with `defaultsOnly` only queries the default printer. True with the dialog's result in
/// `state`; false on Cancel or without a default printer.
bool RunPrintDialog(HWND owner, bool defaultsOnly, PrintState& state);

using PrintDialogFn = std::function<bool(HWND owner, bool defaultsOnly, PrintState& state)>;
void SetPrintDialogFn(PrintDialogFn fn);

/// True when the DEVNAMES bytes hold the record and its three strings end inside them.
bool IsValidDevNames(const std::vector<std::uint8_t>& bytes);
/// True when the DEVMODE bytes hold at least the record's fixed part and the sizes it declares.
bool IsValidDevMode(const std::vector<std::uint8_t>& bytes);
/// The device name of valid DEVNAMES bytes.
std::string DeviceName(const std::vector<std::uint8_t>& devnames);

}  // namespace enrollui
