#pragma once
// The controls that show rather than edit: the static text and the panel timer.

#include <cstdint>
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

/// What the toolkit's check finds in a driver module file: its state (2 when the file carries a
/// valid certification trailer) and the text of the trailer.
struct SDKCertification {
    std::int32_t state = 0;
    std::string text;
};
/// The certification check of a module file, given its full path. This system's modules carry no
/// trailer, so the built-in check finds none; a test program can put its own in (an empty
/// function puts the built-in one back).
using CertificationCheckFn = std::function<SDKCertification(const std::string& modulePath)>;
void SetCertificationCheck(CertificationCheckFn fn);

}  // namespace sdk
