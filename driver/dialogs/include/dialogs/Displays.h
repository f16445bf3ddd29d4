#pragma once
// The controls that show rather than edit: the static text and the panel timer.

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

}  // namespace sdk
