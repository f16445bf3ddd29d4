// Help for the settings dialogs: the help context of each dialog kind, and the push-button
// functions behind the dialogs' and the property sheet's help buttons.

#include <windows.h>

#include "model/SDKDriverC.h"
#include "model/DriverLog.h"
#include "vlmpanel/vlmpanel.h"
#include "VlmClassLib/VlmPanel.h"
#include "../panel/VlmHelp.h"

namespace model {
namespace {

struct HelpContext {
    std::int32_t kind;
    std::int32_t id;
};

constexpr HelpContext kHelpContexts[] = {
    {2, 102},  {4, 201},  {5, 202},  {6, 203},  {7, 103},  {8, 104},  {10, 101},
    {12, 301}, {13, 302}, {14, 107}, {15, 108}, {17, 106}, {20, 105}, {22, 105},
    {25, 109}, {26, 111}, {27, 112}, {28, 110}, {30, 401}, {35, 401}, {31, 402},
    {32, 403}, {36, 403}, {33, 404}, {37, 404}, {34, 405},
};

}  // namespace

std::int32_t SDKDriverC::GetHelpContextId(std::int32_t kind) {
    for (const HelpContext& context : kHelpContexts)
        if (context.kind == kind) return context.id;
    return 0;
}

std::int32_t SDKDriverC::DialogKindOf(HWND window) const {
    if (!window) return 0;
    for (const auto& entry : m_OpenDialogs.entries)
        if (entry.hWnd == window) return entry.kind;
    return 0;
}

std::int32_t SDKDriverC::ShowHelpForKind(HWND owner, std::int32_t kind) {
    const std::int32_t id = GetHelpContextId(kind);
    // The help file is the one the scan panel names; without a panel there is none to open.
    if (!pM->m_pVlmPanel) return 0;
    const char* path = pM->m_pVlmPanel->GetHelpPath();
    if (!path || !path[0]) return 0;
    if (id != 0)
        VlmHelpC::Instance().Help(owner, path, HELP_CONTEXT, static_cast<ULONG_PTR>(id));
    else
        VlmHelpC::Instance().Help(owner, path, HELP_FINDER, 0);
    return 0;
}

}  // namespace model

extern "C" std::int32_t __stdcall SDKHelpFunc(sdk::SDKDriverBaseC* base, HWND window) {
    auto* driver = dynamic_cast<model::SDKDriverC*>(base);
    if (!driver) return -1;
    return driver->ShowHelpForKind(window, driver->DialogKindOf(driver->m_Dialog.m_hDialogWnd));
}

extern "C" std::int32_t __stdcall SheetHelp(sdk::SDKDriverBaseC* base, HWND sheet) {
    auto* driver = dynamic_cast<model::SDKDriverC*>(base);
    if (!driver) return -1;
    return driver->ShowHelpForKind(sheet, driver->DialogKindOf(::GetWindow(sheet, GW_CHILD)));
}

extern "C" std::int32_t __stdcall SetLocaleEnable() { return 1; }
