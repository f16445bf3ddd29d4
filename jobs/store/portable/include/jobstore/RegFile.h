#pragma once
// The registry editor's text formats: the ANSI "REGEDIT4" form, written and read, and the Unicode
// "Windows Registry Editor Version 5.00" form (UTF-16 LE after FF FE), read and, on request,
// written. Both work on whole byte buffers; the caller reads and writes the file.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "jobstore/CodePage.h"
#include "jobstore/Registry.h"

namespace jobstore {

inline constexpr unsigned kExportUnicode = 0x1;
inline constexpr unsigned kExportContents = 0x2;  ///< values and subkeys; else the key line only

/// Import codes besides the system's.
inline constexpr Status kOutsideMakerKey = 4002;

/// The root's name in a registry export, "HKEY_CURRENT_USER" and so on.
std::string_view RootName(Root root);
std::optional<Root> RootFromName(std::u16string_view name);

/// Appends the export of (root, path) to `out`, header first. On a failure `out` holds what was
/// written before it.
Status ExportRegistry(Registry& registry, const CodePage& codePage, Root root,
                      std::string_view path, unsigned flags, std::string& out);

/// Called for every key line (`value` null) and every named value line before it is applied. It may
/// change the root. A non-zero answer ends the import with that code.
using ImportFilter =
    std::function<Status(Root& root, std::string_view path, const RegistryValue* value)>;

/// Applies a whole export file. Lines before a failure stay applied.
Status ImportRegistry(Registry& registry, const CodePage& codePage,
                      std::span<const std::uint8_t> file, const ImportFilter& filter);

/// The filter of a restore: keeps every key inside the maker's key and moves keys of the local
/// machine to the current user.
Status RestoreKeyFilter(const CodePage& codePage, Root& root, std::string_view path,
                        const RegistryValue* value);

}  // namespace jobstore
