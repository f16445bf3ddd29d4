// The window classes of every control, registered while a dialog of the driver is open.

#include "dialogs/Classes.h"

#include <array>

#include "dialogs/Buttons.h"
#include "dialogs/Displays.h"
#include "dialogs/ImageList.h"
#include "dialogs/Lists.h"
#include "dialogs/Numeric.h"
#include "dialogs/Panels.h"
#include "dialogs/Preview.h"
#include "dialogs/ValueButtons.h"

namespace sdk {
namespace {

// In the order of registration; unregistered in the reverse order.
const SDKControlClass* const kClasses[] = {
    &kCheckBoxClass,      &kEditClass,       &kEditSliderClass,  &kHScrollClass,
    &kHSliderClass,       &kVScrollClass,    &kComboBoxClass,    &kListBoxClass,
    &kCheckListClass,     &kPushButtonClass, &kPushDlgClass,     &kPushPropertiesClass,
    &kPushFuncClass,      &kRadioClass,      &kStaticClass,      &kTimerClass,
    &kPreviewButtonClass, &kIconClass,       &kCertifiedClass,   &kAnimateClass,
    &kHotLinkClass,       &kOwnerDrawClass,  &kDialogPanelClass, &kStaticPushFuncClass,
    &kPixAnimateClass,    &kPreviewClass,    &kRulerClass,       &kPrevImgClass,
    &kUpdateClass,        &kUpdateImgClass,  &kImageListClass,
};

}  // namespace

std::span<const SDKControlClass* const> SDKControlClasses() { return kClasses; }

SDKWindowClassSetC::SDKWindowClassSetC() { SDKRegisterControlClasses(true); }
SDKWindowClassSetC::~SDKWindowClassSetC() { SDKRegisterControlClasses(false); }

void SDKRegisterControlClasses(bool on) {
    HINSTANCE module = SDKDialogModule();
    if (on) {
        for (const SDKControlClass* entry : kClasses) {
            WNDCLASSA window = {};
            window.style = entry->style;
            window.lpfnWndProc = entry->procedure;
            window.cbWndExtra = entry->windowExtra;
            window.hInstance = module;
            window.hCursor = entry->cursor ? ::LoadCursorA(nullptr, entry->cursor) : nullptr;
            window.hbrBackground =
                entry->stockBrush >= 0
                    ? static_cast<HBRUSH>(::GetStockObject(entry->stockBrush))
                    : reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(entry->background));
            window.lpszClassName = entry->name;
            ::RegisterClassA(&window);
        }
        return;
    }
    for (auto entry = std::rbegin(kClasses); entry != std::rend(kClasses); ++entry)
        ::UnregisterClassA((*entry)->name, module);
}

}  // namespace sdk
