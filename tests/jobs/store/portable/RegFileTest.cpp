/*
 * Tests the backup of job settings to registry file text and the restore from it, against an
 * in-memory registry. Most backup tests fill a store, export it to a string and check either the
 * exact text or what a second import makes of it. Restore tests feed hand-written files through
 * the filter for job trees and compare registry dumps, so a refused file must leave no trace. The
 * last test cuts and mutates a good backup to check that the same limits hold for damaged input.
 */
#include <gtest/gtest.h>

#include <random>

#include "jobstore/RegFile.h"
#include "jobstore/StagedKey.h"
#include "jobstore/StoredValue.h"
#include "jobstoretest/MemoryRegistry.h"

using namespace jobstore;
using jobstoretest::MemoryRegistry;

namespace {

// The last component ends in \"-JobKit\", which the restore filter requires of the key directly
// below the maker's key. With another ending the round trips through Import would be refused.
constexpr std::string_view kTree = "SOFTWARE\\Velmo Electronics Inc.\\QX-410-JobKit";
const Latin1CodePage kCodePage;

std::string Path(std::string_view sub) { return std::string(kTree) + "\\" + std::string(sub); }

// Covers the forms a backup has to carry: quotes and backslashes in a string, numbers, byte values
// in pieces, inverted text and an empty string. The drivers are 1501, 1502 and 1503 bytes long, so
// each one takes two pieces and the three jobs differ.
void FillStore(MemoryRegistry& registry) {
    for (int job = 1; job <= 3; ++job) {
        KeyLocation key{registry, Root::CurrentUser, Path(JobKeyName(job))};
        WriteString(key, "title", "Job \"" + std::to_string(job) + "\" C:\\scans");
        WriteNumber(key, "function id", job - 1);
        std::vector<std::uint8_t> driver(1500 + job);
        // The cast wraps after 255, so a driver contains every byte value, among them those that
        // have a meaning in the file's text.
        for (std::size_t i = 0; i < driver.size(); ++i) driver[i] = static_cast<std::uint8_t>(i);
        WriteChunkedBinary(key, "driver", driver);
    }
    KeyLocation common{registry, Root::CurrentUser, Path("Jobs")};
    WriteChunkedBinary(common, "password", EncodeText("secret", true));
    WriteNumber(common, "MailSize", 5);
    WriteString(common, "SMTPServerName", "");
}

// A failed export is recorded but does not stop the test; the caller then works on whatever text
// was produced.
std::string Export(MemoryRegistry& registry, Root root = Root::CurrentUser,
                   std::string_view path = kTree, unsigned flags = kExportContents) {
    std::string out;
    EXPECT_EQ(ExportRegFile(registry, kCodePage, root, path, flags, out), kOk);
    return out;
}

// Goes through RestoreJobTrees, so the filter for job trees applies to what these tests load.
Status Import(MemoryRegistry& registry, std::string_view file) {
    return RestoreJobTrees(registry, kCodePage,
                           {reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
}

/// Every key the registry holds under the root, one path a line.
std::vector<std::string> KeysOf(const MemoryRegistry& registry, Root root) {
    std::vector<std::string> keys;
    const std::string dump = registry.Dump(root);
    // Takes the text between \"[\" and the \"]\" that ends a line of the dump. The root's own line
    // is \"[]\" and gives an empty path, which callers have to expect.
    for (std::size_t at = 0; (at = dump.find('[', at)) != std::string::npos; ++at)
        keys.push_back(dump.substr(at + 1, dump.find("]\n", at) - at - 1));
    return keys;
}

// Builds a UTF-16LE file: the mark FF FE, then each byte followed by a zero high byte. This is a
// true conversion only for Latin-1 text, where byte and code point are equal.
std::string Unicode(std::string_view ansi) {
    std::string out = "\xFF\xFE";
    for (char c : ansi) {
        out += c;
        out += '\0';
    }
    return out;
}

RegistryValue Query(MemoryRegistry& registry, std::string_view path, std::string_view name) {
    RegistryValue value;
    EXPECT_EQ(registry.QueryValue(Root::CurrentUser, path, name, value), kOk) << name;
    return value;
}

}  // namespace

TEST(Backup, WritesHeaderKeyLinesAndBlocksInEnumerationOrder) {
    MemoryRegistry registry;
    FillStore(registry);
    const std::string file = Export(registry);
    // The top key gets its line although it has no values of its own. In the title, both quotes
    // and backslashes are escaped with a backslash.
    const std::string head = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + std::string(kTree) +
                             "]\r\n\r\n[HKEY_CURRENT_USER\\" + Path("Job01") +
                             "]\r\n\"title\"=\"Job \\\"1\\\" C:\\\\scans\"\r\n";
    EXPECT_EQ(file.substr(0, head.size()), head);
    const auto job3 = file.find("[HKEY_CURRENT_USER\\" + Path("Job03") + "]");
    const auto jobs = file.find("[HKEY_CURRENT_USER\\" + Path("Jobs") + "]");
    EXPECT_LT(file.find(Path("Job02")), job3);
    // Subkeys come in the registry's sorted order, not in order of creation: Job03 precedes Jobs
    // because '0' sorts before 's'.
    EXPECT_LT(job3, jobs);
    // Each byte of the password is inverted but for the final NUL: 's' is 0x73 and becomes 0x8c,
    // 'e' is 0x65 and becomes 0x9a. The 0 in the name is the number of the piece.
    EXPECT_NE(file.find("\"password0\"=hex:8c,9a,9c,8d,9a,8b,00\r\n"), std::string::npos);
    EXPECT_EQ(file.find("secret"), std::string::npos);
    EXPECT_NE(file.find("\"MailSize\"=dword:00000005\r\n"), std::string::npos);
    EXPECT_NE(file.find("\"SMTPServerName\"=\"\"\r\n"), std::string::npos);
}

TEST(Backup, AllDeleteAndRestoreGiveBackTheSameStore) {
    MemoryRegistry registry;
    FillStore(registry);
    const std::string before = registry.Dump(Root::CurrentUser);
    const std::string file = Export(registry);
    // With the tree gone, nothing left over from the first fill can make the comparison succeed.
    // The dump also shows the order of values, so the restore has to keep that too.
    ASSERT_EQ(registry.DeleteTree(Root::CurrentUser, kTree), kOk);
    ASSERT_EQ(Import(registry, file), kOk);
    EXPECT_EQ(registry.Dump(Root::CurrentUser), before);
    EXPECT_EQ(Export(registry), file);
}

TEST(Backup, OfAnAbsentTreeLeavesHeaderAndKeyLine) {
    MemoryRegistry registry;
    std::string out;
    EXPECT_EQ(ExportRegFile(registry, kCodePage, Root::CurrentUser, kTree, kExportContents, out),
              kFileNotFound);
    // The status tells of the failure, but the output is not empty: a caller that ignores the
    // status would be left with a file that looks like a backup of an empty key.
    EXPECT_EQ(out, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + std::string(kTree) + "]\r\n");
}

TEST(Backup, LongByteValuesAreBrokenPastColumn76) {
    MemoryRegistry registry;
    std::vector<std::uint8_t> bytes(40, 0xab);
    registry.SetValue(Root::CurrentUser, kTree, "devmode0", kRegBinary, bytes);
    const std::string file = Export(registry);
    const auto start = file.find("\"devmode0\"");
    // Cuts out the lines of this one value, up to the blank line that follows it.
    const std::string block = file.substr(start, file.find("\r\n\r\n", start) - start);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at <= block.size();) {
        auto end = block.find("\r\n", at);
        if (end == std::string::npos) end = block.size();
        lines.push_back(block.substr(at, end - at));
        // Steps over the CR LF. After the last line this goes past the block's size, which ends
        // the loop.
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 2u);
    // "devmode0"=hex: is 15 characters; 21 bytes take it to 78, past 76.
    EXPECT_EQ(lines[0].size(), 15 + 21 * 3 + 1u);
    EXPECT_EQ(lines[0].back(), '\\');
    EXPECT_EQ(lines[1].substr(0, 4), "  ab");
    // The other 19 bytes follow two spaces of indent as \"ab,\" each, less the comma after the
    // last: 2 + 57 - 1 = 58 characters.
    EXPECT_EQ(lines[1].size(), 2 + 19 * 3 - 1u);
    // A registry of its own, so the value found below can only have come from the file.
    MemoryRegistry restored;
    ASSERT_EQ(ImportRegFile(restored, kCodePage,
                            {reinterpret_cast<const std::uint8_t*>(file.data()), file.size()}, {}),
              kOk);
    EXPECT_EQ(Query(restored, kTree, "devmode0").data, bytes);
}

TEST(Backup, StringsThatTextCannotCarryAreWrittenAsBytes) {
    // A quoted string would change each of these. A line break would end the value's line and let
    // \"[H\" start a new one, an inner NUL would cut the text short, and a missing final NUL would
    // be added on reading. Written as hex(1), they keep both their type and their exact bytes.
    const std::vector<std::vector<std::uint8_t>> cases = {{'a', '\r', '\n', '[', 'H', 0},
                                                          {'a', '\n', '[', 'H', 0},
                                                          {'a', 0, 'b', 0},
                                                          {'n', 'o', 'n', 'u', 'l'}};
    for (const auto& data : cases) {
        MemoryRegistry registry;
        registry.SetValue(Root::CurrentUser, kTree, "title", kRegSz, data);
        const std::string file = Export(registry);
        EXPECT_NE(file.find("\"title\"=hex(1):"), std::string::npos);
        MemoryRegistry restored;
        ASSERT_EQ(Import(restored, file), kOk);
        const auto value = Query(restored, kTree, "title");
        EXPECT_EQ(value.type, kRegSz);
        EXPECT_EQ(value.data, data);
    }
}

// A name cannot be written as bytes: one that holds a control character, which could end the
// line for another reader, fails the backup rather than be written as it stands.
TEST(Backup, RefusesNamesWithControlCharacters) {
    const struct {
        std::string key;
        std::string value;
    } cases[] = {
        {Path("Job02\n[HKEY_CURRENT_USER\\x"), "a"},
        {Path("Job\r02"), "a"},
        {Path("Job02"), "a\nb"},
        {Path("Job02"), "a\x01"},
    };
    for (const auto& c : cases) {
        MemoryRegistry registry;
        registry.SetValue(Root::CurrentUser, c.key, c.value, kRegSz,
                          std::vector<std::uint8_t>{'1', 0});
        std::string out;
        EXPECT_EQ(
            ExportRegFile(registry, kCodePage, Root::CurrentUser, kTree, kExportContents, out),
            kInvalidData)
            << c.key << " " << c.value;
        // The output may hold what was written before the refusal. CR and LF are allowed there
        // only as a pair that ends a line; each other byte has to be 0x20 or above.
        for (std::size_t at = 0; at < out.size(); ++at) {
            const bool lineEnd = out.compare(at, 2, "\r\n") == 0;
            if (lineEnd) ++at;
            EXPECT_TRUE(lineEnd || static_cast<unsigned char>(out[at]) >= 0x20) << out;
        }
    }
}

TEST(Restore, MovesLocalMachineKeysToTheCurrentUser) {
    MemoryRegistry registry;
    const std::string file = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\" + Path("Job04") +
                             "]\r\n\"function id\"=dword:00000002\r\n";
    ASSERT_EQ(Import(registry, file), kOk);
    EXPECT_EQ(Query(registry, Path("Job04"), "function id").data,
              (std::vector<std::uint8_t>{2, 0, 0, 0}));
    // The key is moved, not copied: the root named in the file stays untouched.
    EXPECT_EQ(registry.KeyExists(Root::LocalMachine, Path("Job04")), kFileNotFound);
}

TEST(Restore, RefusesAKeyOutsideTheJobTreesBeforeWritingAnything) {
    MemoryRegistry registry;
    // The first key would be allowed by itself. It stands before the forbidden one to show that
    // the whole file is judged before the first write.
    const std::string file =
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + Path("Job01") +
        "]\r\n\"a\"=\"1\"\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Run]\r\n\"b\"=\"2\"\r\n";
    EXPECT_EQ(Import(registry, file), kOutsideMakerKey);
    // The dump is empty only while nothing has even looked up a key under this root, so this is
    // stricter than finding no values.
    EXPECT_EQ(registry.Dump(Root::CurrentUser), "");
}

// The copies a write keeps while it runs are the store's own: a backup never holds them.
TEST(Restore, RefusesTheKeysOfAWriteInProgress) {
    MemoryRegistry registry;
    const std::string staging = jobstore::StagingPath(Path("Job01"));
    // Tries the staging key itself and a key below it, since a check for the exact name alone
    // would let the second through.
    for (const std::string& key : {staging, staging + "\\x"}) {
        const std::string file =
            "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + key + "]\r\n\"a\"=\"1\"\r\n";
        EXPECT_EQ(Import(registry, file), jobstore::kInvalidData) << key;
        EXPECT_EQ(registry.Dump(Root::CurrentUser), "") << key;
    }
}

// Which keys a restore lets through, with a code page whose double-byte characters may end in a
// backslash or a letter, as the Japanese one's do.
TEST(Restore, LetsThroughOnlyTheJobTreesOfTheCurrentUser) {
    // Only IsLeadByte differs from Latin-1. It makes the byte after 0x81 to 0x9F part of the same
    // character, so a filter that searched bytes for a backslash or hyphen would split names in
    // the wrong place.
    struct DoubleByteCodePage final : CodePage {
        std::u16string ToWide(std::string_view text) const override {
            return kCodePage.ToWide(text);
        }
        std::string ToAnsi(std::u16string_view text) const override {
            return kCodePage.ToAnsi(text);
        }
        bool IsLeadByte(unsigned char byte) const override { return byte >= 0x81 && byte <= 0x9F; }
    } doubleByte;
    const std::string maker = "SOFTWARE\\Velmo Electronics Inc.\\";
    // The component directly below the maker's key has to end in \"-JobKit\", in any letter case.
    // Having that ending one level further down, or more text after it, is not enough. Of the
    // roots, the current user and the local machine pass.
    const struct {
        Root root;
        std::string path;
        bool passes;
    } cases[] = {
        {Root::CurrentUser, maker + "QX-410-JobKit", true},
        {Root::CurrentUser, maker + "QX-410-JobKit\\Job01", true},
        {Root::CurrentUser, "software\\velmo electronics inc.\\QX-708-JOBKIT\\Jobs", true},
        {Root::LocalMachine, maker + "QX-410-JobKit\\Job01", true},
        {Root::CurrentUser, maker + "\x83\\-JobKit\\Job01", true},  // the backslash is a trail byte
        {Root::CurrentUser, maker + "QX\x83-JobKit", false},        // so is the hyphen
        {Root::CurrentUser, maker + "QX-410", false},
        {Root::CurrentUser, maker + "QX-410\\x-JobKit", false},
        {Root::CurrentUser, maker + "QX-410-JobKitX", false},
        {Root::CurrentUser, "SOFTWARE\\Velmo Electronics Inc.", false},
        {Root::CurrentUser, "SOFTWARE\\Microsoft", false},
        {Root::ClassesRoot, maker + "QX-410-JobKit", false},
        {Root::Users, maker + "QX-410-JobKit", false},
        {Root::CurrentConfig, maker + "QX-410-JobKit", false},
    };
    for (const auto& c : cases) {
        // The filter takes the root by reference and may change it, so it works on a copy. A local
        // machine path that passes comes back as current user.
        Root root = c.root;
        EXPECT_EQ(RestoreKeyFilter(doubleByte, root, c.path, nullptr),
                  c.passes ? kOk : kOutsideMakerKey)
            << c.path;
        if (c.passes) {
            EXPECT_EQ(root, Root::CurrentUser) << c.path;
        }
    }
}

TEST(Restore, ReadsEachKindOfValueLine) {
    MemoryRegistry registry;
    // Gathers the forms in one key. Digits after dword are hexadecimal and may be fewer than
    // eight, type words may be in capitals, and a value may go on after a backslash, with spaces
    // and tabs before the next byte. Deleting \"gone\", which does not exist, must not fail the
    // import.
    const std::string file = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + Path("Job01") +
                             "]\r\n"
                             "\"empty\"=hex:\r\n"
                             "\"upper\"=DWORD:10\r\n"
                             "\"none\"=\"\"\r\n"
                             "\"q\\\"uote\"=\"a\\\\b\"\r\n"
                             "\"joined\"=hex:01,02,\\\r\n  \t03\r\n"
                             "\"wide\"=hex(7):41,00,00\r\n"
                             "@=\"default\"\r\n"
                             "\"gone\"=-\r\n";
    ASSERT_EQ(Import(registry, file), kOk);
    const std::string key = Path("Job01");
    // No digits after the colon give a value without data, while the empty string \"none\" below
    // still stores its NUL.
    EXPECT_EQ(Query(registry, key, "empty").data.size(), 0u);
    EXPECT_EQ(Query(registry, key, "empty").type, kRegBinary);
    // DWORD:10 is hexadecimal 10, so 16, stored with the low byte first.
    EXPECT_EQ(Query(registry, key, "upper").data, (std::vector<std::uint8_t>{16, 0, 0, 0}));
    EXPECT_EQ(Query(registry, key, "none").data, (std::vector<std::uint8_t>{0}));
    EXPECT_EQ(Query(registry, key, "q\"uote").data, (std::vector<std::uint8_t>{'a', '\\', 'b', 0}));
    EXPECT_EQ(Query(registry, key, "joined").data, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(Query(registry, key, "wide").type, kRegMultiSz);
    // The sign @ stands for the key's unnamed value, which is looked up by an empty name.
    EXPECT_EQ(Query(registry, key, "").data,
              (std::vector<std::uint8_t>{'d', 'e', 'f', 'a', 'u', 'l', 't', 0}));
}

TEST(Restore, RefusesMalformedFilesWithInvalidData) {
    const std::string key = "[HKEY_CURRENT_USER\\" + Path("Job01") + "]";
    // Each entry is a file by itself. Several start with a valid header and key, so that the
    // importer has already accepted part of the file when it meets the bad line.
    const std::string cases[] = {
        "REGEDIT4\n\n" + key + "\n",                           // LF line ends
        "REGEDIT4\r\n\r\n; comment\r\n",                       // a comment
        "REGEDIT4\r\n\r\n" + key + "\r\n; comment\r\n",        // a comment inside a key
        "Windows Registry Editor Version 5.00\r\n\r\n" + key,  // Unicode header without the mark
        "regedit4\r\n",                                        // header case
        "REGEDIT4\r\n\"a\"=\"b\"\r\n",                         // value without a key
        "REGEDIT4\r\n[HKEY_NOWHERE\\x]\r\n",                   // unknown root
        "REGEDIT4\r\n[HKEY_CURRENT_USER\\x\r\n",               // no closing bracket
        "REGEDIT4\r\n\r\n" + key + "\r\n\"a\"=qword:1\r\n",    // unknown type word
        // A digit that is not hexadecimal, in each form of bytes and numbers
        "REGEDIT4\r\n\r\n" + key + "\r\n\"a\"=hex:01,0g,03\r\n",
        "REGEDIT4\r\n\r\n" + key + "\r\n\"a\"=hex(1):41,4x,00\r\n",
        "REGEDIT4\r\n\r\n" + key + "\r\n\"a\"=hex(7):41,00,z0,00,00\r\n",
        "REGEDIT4\r\n\r\n" + key + "\r\n\"a\"=hex:01,02,\\\r\n  03,q4\r\n",
        "REGEDIT4\r\n\r\n" + key + "\r\n\"a\"=hex(1y):41,00\r\n",
        "REGEDIT4\r\n\r\n" + key + "\r\n\"a\"=dword:0000000g\r\n",
        "REGEDIT4\r\n\r\n" + key + "\r\n\"a\"=hex:01,,03\r\n",  // a byte without digits
        "REGEDIT4\r\n\r\n" + key + "\r\n\"a\"=hex: \r\n",
        // Text of a Unicode file whose last character lacks a byte
        Unicode("Windows Registry Editor Version 5.00\r\n\r\n" + key +
                "\r\n\"a\"=hex(2):41,00,42\r\n"),
        // Names that hold a control character: a line feed, which other readers take for a line
        // end, a tab, a DEL
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + Path("Job02\n[HKEY_CURRENT_USER\\x") + "]\r\n",
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + Path("Job\t02") + "]\r\n",
        "REGEDIT4\r\n\r\n" + key + "\r\n\"a\nb\"=\"1\"\r\n",
        "REGEDIT4\r\n\r\n" + key + "\r\n\"a\x7f\"=\"1\"\r\n",
        "REGEDIT4\r\n\r\n" + key + "\r\n\"a\x01\"=-\r\n",
    };
    for (const auto& file : cases) {
        MemoryRegistry registry;
        // Many of the files name this same key and value. Having it there beforehand shows that a
        // refused file neither overwrites nor deletes what is stored.
        registry.SetValue(Root::CurrentUser, Path("Job01"), "a", kRegSz,
                          std::vector<std::uint8_t>{'o', 0});
        const std::string before = registry.Dump(Root::CurrentUser);
        EXPECT_EQ(Import(registry, file), kInvalidData) << file;
        EXPECT_EQ(registry.Dump(Root::CurrentUser), before) << file;
    }
}

TEST(Restore, LoadsAUnicodeFile) {
    MemoryRegistry registry;
    // In a Unicode file the bytes of a hex(2) value are UTF-16 text as well. The six bytes
    // 43,00,3a,00,00,00 are \"C:\" with its NUL and end up as three ANSI bytes.
    const std::string text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\" +
                             Path("Job02") +
                             "]\r\n\"title\"=\"Wide\"\r\n\"path\"=hex(2):43,00,3a,00,00,00\r\n";
    ASSERT_EQ(Import(registry, Unicode(text)), kOk);
    EXPECT_EQ(Query(registry, Path("Job02"), "title").data,
              (std::vector<std::uint8_t>{'W', 'i', 'd', 'e', 0}));
    EXPECT_EQ(Query(registry, Path("Job02"), "path").data,
              (std::vector<std::uint8_t>{'C', ':', 0}));

    MemoryRegistry store;
    FillStore(store);
    std::string wide;
    ASSERT_EQ(ExportRegFile(store, kCodePage, Root::CurrentUser, kTree,
                            kExportContents | kExportUnicode, wide),
              kOk);
    MemoryRegistry restored;
    ASSERT_EQ(Import(restored, wide), kOk);
    // Binary values must come through the Unicode form unchanged, while strings go to UTF-16 and
    // back.
    EXPECT_EQ(restored.Dump(Root::CurrentUser), store.Dump(Root::CurrentUser));
}

TEST(Restore, DeletesKeysMarkedForDeletion) {
    MemoryRegistry registry;
    FillStore(registry);
    // A minus after the opening bracket deletes the key instead of creating it. Job01 is checked
    // as well, so that a delete reaching beyond the named key would show.
    ASSERT_EQ(Import(registry, "REGEDIT4\r\n\r\n[-HKEY_CURRENT_USER\\" + Path("Job02") + "]\r\n"),
              kOk);
    EXPECT_EQ(registry.KeyExists(Root::CurrentUser, Path("Job02")), kFileNotFound);
    EXPECT_EQ(registry.KeyExists(Root::CurrentUser, Path("Job01")), kOk);
}

// Every cut of a good backup inside a line, and many mutations, fail with a code and write nothing;
// what loads stays inside the job trees of the current user.
TEST(Restore, SurvivesCutAndMutatedFiles) {
    MemoryRegistry source;
    FillStore(source);
    const std::string file = Export(source);
    // Holds the rules for any input, good or damaged: one of three known codes, nothing written
    // unless the import succeeds, and no key outside the job trees after a success.
    const auto check = [](const std::string& bytes) {
        MemoryRegistry registry;
        const Status status = Import(registry, bytes);
        EXPECT_TRUE(status == kOk || status == kInvalidData || status == kOutsideMakerKey)
            << status;
        if (status != kOk) {
            EXPECT_EQ(registry.Dump(Root::CurrentUser), "") << status;
        }
        for (Root root : {Root::ClassesRoot, Root::LocalMachine, Root::Users})
            EXPECT_EQ(registry.Dump(root), "");
        for (const std::string& key : KeysOf(registry, Root::CurrentUser)) {
            const std::string_view maker = "SOFTWARE\\Velmo Electronics Inc.\\";
            if (key.size() < maker.size()) continue;  // the parents of the tree
            EXPECT_EQ(key.substr(0, maker.size()), maker) << key;
            EXPECT_NE(key.find("-JobKit"), std::string::npos) << key;
        }
        return status;
    };
    for (std::size_t cut = 0; cut < file.size(); ++cut) {
        // A cut right after CR LF can leave a shorter but well-formed file, so there only the
        // general rules apply. Elsewhere, even between CR and LF, the last line is incomplete and
        // the file has to be refused; so is the empty file at cut 0.
        const bool atALineEnd = cut >= 2 && file.compare(cut - 2, 2, "\r\n") == 0;
        const Status status = check(file.substr(0, cut));
        if (!atALineEnd) {
            EXPECT_EQ(status, kInvalidData) << "cut at " << cut;
        }
    }
    // The fixed seed gives the same mutations on every run, because the standard defines the
    // output of mt19937. A failure can therefore be repeated.
    std::mt19937 random(410);
    // Mostly characters that matter to the format, so that edits often hit its syntax, plus the
    // two bytes of the Unicode mark. The index is taken below sizeof - 1 to leave out the closing
    // NUL.
    const char alphabet[] = "[]\\\"=,:@-\r\nhexdword(7)0123456789abcdefHKEY_ \t\xFF\xFE";
    for (int round = 0; round < 400; ++round) {
        std::string mutated = file;
        // One to four edits, each replacing, inserting or erasing. An erase takes at most eight
        // characters, so the text of several thousand cannot become empty and make the remainder
        // above divide by zero.
        for (int edits = 1 + round % 4; edits > 0; --edits) {
            const std::size_t at = random() % mutated.size();
            const char c = alphabet[random() % (sizeof(alphabet) - 1)];
            switch (random() % 3) {
            case 0:
                mutated[at] = c;
                break;
            case 1:
                mutated.insert(mutated.begin() + static_cast<std::ptrdiff_t>(at), c);
                break;
            default:
                mutated.erase(at, 1 + random() % 8);
                break;
            }
        }
        check(mutated);
        // The first 300 characters already hold the header, two key lines, a string, a number and
        // the start of a byte value, which keeps the Unicode variant of each round short.
        check(Unicode(mutated.substr(0, 300)));
    }
}
