#include "PrintDialog.h"

#include <commdlg.h>

#include <cstddef>
#include <cstring>

namespace enrollui {

namespace {

PrintDialogFn& Replacement() {
    static PrintDialogFn fn;
    return fn;
}

HGLOBAL BlockOf(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return nullptr;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size());
    if (!block) return nullptr;
    std::memcpy(::GlobalLock(block), bytes.data(), bytes.size());
    ::GlobalUnlock(block);
    return block;
}

std::vector<std::uint8_t> BytesOf(HGLOBAL block) {
    if (!block) return {};
    const SIZE_T size = ::GlobalSize(block);
    const auto* data = static_cast<const std::uint8_t*>(::GlobalLock(block));
    std::vector<std::uint8_t> bytes(data, data + (data ? size : 0));
    ::GlobalUnlock(block);
    return bytes;
}

bool EndsInside(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return offset < bytes.size() &&
           std::memchr(bytes.data() + offset, 0, bytes.size() - offset) != nullptr;
}

}  // namespace

void SetPrintDialogFn(PrintDialogFn fn) { Replacement() = std::move(fn); }

bool IsValidDevNames(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < sizeof(DEVNAMES)) return false;
    DEVNAMES names;
    std::memcpy(&names, bytes.data(), sizeof(names));
    return EndsInside(bytes, names.wDriverOffset) && EndsInside(bytes, names.wDeviceOffset) &&
           EndsInside(bytes, names.wOutputOffset);
}

bool IsValidDevMode(const std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t kFixedPart = offsetof(DEVMODEA, dmFields) + sizeof(DWORD);
    if (bytes.size() < kFixedPart) return false;
    DEVMODEA mode;
    std::memcpy(&mode, bytes.data(), kFixedPart);
    return mode.dmSize >= kFixedPart &&
           std::size_t{mode.dmSize} + mode.dmDriverExtra <= bytes.size();
}

std::string DeviceName(const std::vector<std::uint8_t>& devnames) {
    if (!IsValidDevNames(devnames)) return {};
    DEVNAMES names;
    std::memcpy(&names, devnames.data(), sizeof(names));
    return reinterpret_cast<const char*>(devnames.data() + names.wDeviceOffset);
}

bool RunPrintDialog(HWND owner, bool defaultsOnly, PrintState& state) {
    if (Replacement()) return Replacement()(owner, defaultsOnly, state);
    PRINTDLGA dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.Flags = kPrintDialogFlags | PD_RETURNDC | (defaultsOnly ? PD_RETURNDEFAULT : 0);
    if (!defaultsOnly && !state.devmode.empty() && !state.devnames.empty()) {
        dialog.hDevMode = BlockOf(state.devmode);
        dialog.hDevNames = BlockOf(state.devnames);
        dialog.Flags = (state.flags & ~kUnstoredPrintFlags) | PD_RETURNDC;
        dialog.nFromPage = state.fromPage;
        dialog.nToPage = state.toPage;
        dialog.nMinPage = state.minPage;
        dialog.nMaxPage = state.maxPage;
        dialog.nCopies = state.copies;
    }
    const bool chosen = ::PrintDlgA(&dialog) != FALSE;
    bool stored = false;
    if (chosen && (!dialog.hDC || ::DeleteDC(dialog.hDC))) {
        state.devmode = BytesOf(dialog.hDevMode);
        state.devnames = BytesOf(dialog.hDevNames);
        state.flags = dialog.Flags;
        state.fromPage = dialog.nFromPage;
        state.toPage = dialog.nToPage;
        state.minPage = dialog.nMinPage;
        state.maxPage = dialog.nMaxPage;
        state.copies = dialog.nCopies;
        stored = true;
    }
    if (dialog.hDevMode) ::GlobalFree(dialog.hDevMode);
    if (dialog.hDevNames) ::GlobalFree(dialog.hDevNames);
    return stored;
}

}  // namespace enrollui
