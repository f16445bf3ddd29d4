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
#include <vector>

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

/// Appends the export of (root, path) to `out`, header first. A key or value name with a control
/// character cannot be written safely and ends the export with kInvalidData. On a failure `out`
/// holds what was written before it.
Status ExportRegFile(Registry& registry, const CodePage& codePage, Root root, std::string_view path,
                     unsigned flags, std::string& out);

/// Called for every key line (`value` null) and every named value line before it is applied. It may
/// change the root. A non-zero answer ends the import with that code.
using ImportFilter =
    std::function<Status(Root& root, std::string_view path, const RegistryValue* value)>;

/// One key line of an export file with the value lines below it.
struct KeyChange {
    struct Value {
        RegistryValue value;
        bool remove = false;  ///< the line's data was "-"
    };
    Root root = Root::CurrentUser;  ///< as the filter left it
    std::string path;
    bool removeKey = false;  ///< the line began with "[-"
    std::vector<Value> values;
};

/// Reads a whole export file and checks every line, the filter's answers included, before anything
/// is written. A file that does not end with a line end was cut short and is kInvalidData, as is
/// one with bytes behind a NUL, a number or byte with a digit that is not hexadecimal, text bytes
/// of a Unicode file that end inside a character, or a key or value name with a control character.
Status ReadRegistryFile(const CodePage& codePage, std::span<const std::uint8_t> file,
                        const ImportFilter& filter, std::vector<KeyChange>& out);

/// Applies the changes in their order. Changes before a failing registry call stay applied.
Status ApplyRegistryChanges(Registry& registry, const std::vector<KeyChange>& changes);

/// Reads and applies a whole export file: a file that fails its checks writes nothing.
Status ImportRegFile(Registry& registry, const CodePage& codePage,
                     std::span<const std::uint8_t> file, const ImportFilter& filter);

/// The filter of a restore: lets through only the job trees, a key ending in "-JobKit" right below
/// the maker's key of the current user, or of the local machine, whose keys move to the current
/// user. Any other key is kOutsideMakerKey.
Status RestoreKeyFilter(const CodePage& codePage, Root& root, std::string_view path,
                        const RegistryValue* value);

/// A restore of job trees from a backup: the file is checked whole through RestoreKeyFilter, then
/// applied key by key, each key's values changing in one step (see StagedKey.h). A key that the
/// file names ends up with the file's values only, so that a restored job is the file's version
/// whole: no value or piece of an earlier version is read with it. Keys the file does not name
/// stay as they are. A key that names the store's staging keys is kInvalidData.
Status RestoreJobTrees(Registry& registry, const CodePage& codePage,
                       std::span<const std::uint8_t> file);

}  // namespace jobstore
