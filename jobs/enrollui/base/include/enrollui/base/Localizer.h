#pragma once
// Localised texts through the maker's outside localisation library, bound once per process by
// name. Without the library, or without one of its exports, every text is its English key.

#include <string>

namespace enrollui {

/// Binds "orvloc.dll" or "vlmloc.dll" (next to the host program first, then through the
/// shared-files locator). True when a library is bound, also when it was bound before.
bool BindLocalizer();
/// The localised text of an English key; the key itself when there is no translation.
std::string LookupText(const char* key);
inline std::string LookupText(const std::string& key) { return LookupText(key.c_str()); }
/// printf of the localised text of an English format. The translation is used only when it reads
/// the same arguments in the same order, so that a faulty one cannot misread them.
std::string LookupFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Passes a language identifier to the library; does nothing without it.
void SetLocalizerLocale(unsigned short languageId);
/// Adds a localisation file; answers 0 without the library.
int AddLocalizationFile(const std::string& path);

}  // namespace enrollui
