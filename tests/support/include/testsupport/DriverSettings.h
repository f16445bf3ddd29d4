#pragma once
// The user's driver settings that a test of the QX-410 driver module writes before the driver
// starts, so that the start asks nothing.

namespace testsupport {

/// The connection of the simulated scanner's still-image device.
inline constexpr const char* kSimulatedScanner = "STI - 0001";
/// The connection that runs the driver without a scanner.
inline constexpr const char* kNoScanner = "None";

/// Names the model and `connection` in the user's setscan.ini, as the driver's configuration
/// dialog leaves them; false when the file cannot be written.
bool NameTheScanner(const char* connection = kSimulatedScanner);

}  // namespace testsupport
