#pragma once
// The image-processing library's entries for a virtual scanner that runs in the test's own
// process: the library is linked into the test, and the virtual scanner finds its entries by name.

namespace testsupport {

/// Registers every entry of the linked image-processing library with the virtual scanner's
/// default host. Call it after each Reset of that host.
void RegisterImagingEntries();

}  // namespace testsupport
