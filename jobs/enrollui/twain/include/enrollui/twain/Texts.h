#pragma once
// The texts of the client's own message boxes are English keys; the program that links these
// classes may install its translation of them.

#include <string>

namespace lmr {

/// The localised text of an English key (the key itself where it has none).
using TextLookupFn = std::string (*)(const char* key);
/// Installs the translation; null goes back to the English keys. Set it before a scan front end
/// is made: the scan thread reads it.
void SetTextLookup(TextLookupFn lookup);

}  // namespace lmr
