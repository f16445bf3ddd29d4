#pragma once
// The stand-in panel library where the installation lays it, loaded as the driver binds it.

#include <windows.h>

#include "testsupport/PanelLibrary.h"

namespace vlmpaneltest {

/// The library loaded for the object's life; its entries by name.
struct InstalledPanel {
    InstalledPanel() : module(::LoadLibraryA(testsupport::InstalledPanelLibraryPath().c_str())) {}
    ~InstalledPanel() {
        if (module) ::FreeLibrary(module);
    }
    InstalledPanel(const InstalledPanel&) = delete;
    InstalledPanel& operator=(const InstalledPanel&) = delete;
    template <typename F>
    F Entry(const char* name) const {
        return module ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)))
                      : nullptr;
    }
    HMODULE module;
};

}  // namespace vlmpaneltest
