#pragma once
// Message boxes in a test: every box that appears in the process is read and closed. One that the
// test did not announce fails the running test with its text.

#include <windows.h>

#include <string>
#include <vector>

namespace testsupport {

struct SeenBox {
    std::wstring caption;
    std::wstring text;
};

/// Announces that a box whose text contains `fragment` may appear; it is answered with `button`
/// (IDOK, IDYES, ...). Lasts until the end of the current test.
void ExpectBox(const std::wstring& fragment, int button = IDOK);

/// The boxes seen during the current test, expected or not, in order.
std::vector<SeenBox> BoxesSeen();

/// Waits until at least `count` boxes have been seen in this test, or `milliseconds` have passed.
bool WaitForBoxes(size_t count, DWORD milliseconds);

std::string Narrow(const std::wstring& text);

}  // namespace testsupport
