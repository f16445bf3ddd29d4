#pragma once
// The controls that show rather than edit: the static text and the panel timer.

#include <functional>
#include <string>

#include "dialogs/CustCtrl.h"

namespace sdk {

extern const SDKControlClass kStaticClass;
extern const SDKControlClass kTimerClass;
extern const SDKControlClass kIconClass;
extern const SDKControlClass kHotLinkClass;
extern const SDKControlClass kCertifiedClass;
extern const SDKControlClass kAnimateClass;
extern const SDKControlClass kOwnerDrawClass;
/// The animation window that the badge and the animation control show frames in.
extern const SDKControlClass kPixAnimateClass;

/// The four frames of the certification badge, each a packed 8-bit bitmap of 130 x 79 pixels.
const BITMAPINFOHEADER* const* SDKBadgeFrames();

/// Opens a hot link's target; the shell's "open" unless a test program put its own in (an empty
/// function puts the shell back).
using LinkOpenFn = std::function<void(HWND owner, const std::string& target)>;
void SetLinkOpenFn(LinkOpenFn fn);

}  // namespace sdk
