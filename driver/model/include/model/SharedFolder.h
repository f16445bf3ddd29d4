#pragma once
// The maker's folders below the program-files folder of the machine.

#include <string>

namespace model {

enum class SharedFolder { Maker = 0, SharedFiles = 1, Help = 2 };

/// The folder with its trailing backslash. False when "ProgramFilesDir" cannot be read as text (or
/// the path would not fit 260 characters); the path is then unusable and left unchanged.
bool GetSharedFolder(SharedFolder kind, std::string& folder);

}  // namespace model
