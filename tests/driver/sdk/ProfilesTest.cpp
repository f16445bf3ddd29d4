/*
 * Exercises the driver's presets: saving, loading, listing, comparing, importing, deleting and
 * backing them up as .IDP files. A save takes its name from ProfileNewName, while loading and
 * deleting the selected preset use ProfileNameSelect, so the tests fill these tags before they
 * call. ProfileRig empties the preset folder before and after a case, because the files would
 * otherwise carry over to the next one. Message boxes are announced beforehand with their answer
 * and the file dialog is replaced by a function, so no case waits for a user.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DriverRig.h"
#include "common/Interaction.h"
#include "sdk/Errors.h"
#include "testsupport/Watcher.h"

using namespace sdktest;
using host::IsisHost;

namespace {

std::string ReadPreset(const std::string& file, const char* key) {
    char value[1024] = {};
    ::GetPrivateProfileStringA("Preset", key, "<none>", value, sizeof value, file.c_str());
    return value;
}

/// A rig with an empty preset folder, left empty for the tests after it.
struct ProfileRig : Rig {
    // The base rig is built before this and destroyed after the destructor's body, so the driver
    // can be asked for its folder both times.
    ProfileRig() { ClearPresets(); }
    ~ProfileRig() { ClearPresets(); }
    void ClearPresets() {
        const std::string folder = Driver().GetPresetFolder() + "\\";
        WIN32_FIND_DATAA found;
        HANDLE find = ::FindFirstFileA((folder + "*.IDP").c_str(), &found);
        // An empty folder gives no search handle, and then there is nothing to delete or close.
        if (find != INVALID_HANDLE_VALUE) {
            do {
                ::DeleteFileA((folder + found.cFileName).c_str());
            } while (::FindNextFileA(find, &found));
            ::FindClose(find);
        }
    }
    sdk::SDKTagBaseC& Tag(const char* name) { return Driver().GetTagByName(name); }
    // The name goes through its tag and the message carries the mask of parts. Mask 0 saves the
    // description and the driver's name too, mask 0x1 the settings pairs alone.
    std::int32_t Save(const char* name, std::int32_t parts = 0) {
        Tag("ProfileNewName").SetAscii(name);
        return IsisHost::Code(host.Send(sdk::PIX_DRV_PROFILE_SAVE, 0, parts));
    }
};

}  // namespace

TEST(Profiles, SaveAndLoadCarryTheSettingsAndAMultiLineDescription) {
    ProfileRig rig;
    sdk::SDKDriverBaseC& driver = rig.Driver();
    // Tag 5361 is the timeout that the file keeps under the key "NopageTimeout", as the end of
    // this test shows.
    ASSERT_EQ(rig.host.SetLong(5361, 400), 0);
    rig.Tag("ProfileNewDescription").SetAscii("first line\r\nsecond line");
    ASSERT_EQ(rig.Save("a.b:c"), 0);
    const std::string file = driver.GetPresetFile("a.b:c");
    // The dot and the colon of the name become underscores in the file name, so "a.b:c" is stored
    // as a_b_c.IDP and is still found by its original name.
    EXPECT_NE(file.find("\\a_b_c.IDP"), std::string::npos);
    // An ini value has to fit on one line, so the carriage return and the line feed are stored as
    // the characters 1 and 2 and turned back on loading.
    EXPECT_EQ(ReadPreset(file, "Preset Description"), "first line\x01\x02second line");
    EXPECT_EQ(ReadPreset(file, "Preset Driver"), sdk::SDKDriverBaseC::GetModuleBaseName());
    EXPECT_EQ(rig.Tag("ProfileDialogUpdate").GetLong(0), 1);

    // Both the timeout and the description are changed before the load, so that their old values
    // can only come from the file.
    ASSERT_EQ(rig.host.SetLong(5361, 900), 0);
    rig.Tag("ProfileNewDescription").SetAscii("");
    rig.Tag("ProfileNameSelect").SetAscii("a.b:c");
    ASSERT_EQ(driver.ProfileLoadSelected(), 0);
    std::int32_t timeout = 0;
    rig.host.GetLong(5361, timeout);
    EXPECT_EQ(timeout, 400);
    EXPECT_EQ(rig.Tag("ProfileNewDescription").GetAscii(), "first line\r\nsecond line");

    // Only the settings pairs with mask 0x1.
    ASSERT_EQ(rig.Save("Pairs only", 0x1), 0);
    const std::string pairs = driver.GetPresetFile("Pairs only");
    EXPECT_EQ(ReadPreset(pairs, "Preset Driver"), "<none>");
    EXPECT_EQ(ReadPreset(pairs, "Preset Description"), "<none>");
    EXPECT_EQ(ReadPreset(pairs, "NopageTimeout"), "400");
}

TEST(Profiles, RefusalsAnswerTheirCodes) {
    ProfileRig rig;
    sdk::SDKDriverBaseC& driver = rig.Driver();
    // An empty name gives the same code for saving, loading and deleting.
    EXPECT_EQ(rig.Save(""), sdk::PIX_ERR_NOPRESET);
    rig.Tag("ProfileNameSelect").SetAscii("");
    EXPECT_EQ(driver.ProfileLoadSelected(), sdk::PIX_ERR_NOPRESET);
    EXPECT_EQ(driver.DeleteSelectedProfile(), sdk::PIX_ERR_NOPRESET);
    // A preset that is not there is no error to delete.
    rig.Tag("ProfileNameSelect").SetAscii("Never saved");
    EXPECT_EQ(driver.DeleteSelectedProfile(), 0);
    // Deleting the selected preset moves the selection to "[Default]", even when there was no
    // file.
    EXPECT_EQ(rig.Tag("ProfileNameSelect").GetAscii(), "[Default]");
}

TEST(Profiles, DeleteByNameKeepsTheSelection) {
    ProfileRig rig;
    ASSERT_EQ(rig.Save("Office"), 0);
    rig.Tag("ProfileNameSelect").SetAscii("Home");
    const char* name = "Office";
    // The name is passed by pointer in the last argument. This way does not go through the
    // selected name, so "Home" stays although no such preset was saved.
    EXPECT_EQ(rig.host.Send(sdk::PIX_DRV_PROFILE_DELETE, 0, reinterpret_cast<std::intptr_t>(name)),
              0);
    EXPECT_FALSE(rig.Driver().ProfileExists("Office"));
    EXPECT_EQ(rig.Tag("ProfileNameSelect").GetAscii(), "Home");
}

TEST(Profiles, UniqueNamesAndTheList) {
    ProfileRig rig;
    sdk::SDKDriverBaseC& driver = rig.Driver();
    for (const char* name : {"Office", "Office[2]", "Office[7]", "[default]"})
        ASSERT_EQ(rig.Save(name), 0) << name;
    // The lowest free number from 2 up is taken: 2 is in use and 3 is free, and the 7 further on
    // plays no part.
    EXPECT_EQ(driver.MakeUniqueProfileName("Office"), "Office[3]");
    // An existing number is taken off first, so the result is "Office[3]" and not "Office[7][2]".
    EXPECT_EQ(driver.MakeUniqueProfileName("Office[7]"), "Office[3]");
    EXPECT_EQ(driver.MakeUniqueProfileName("Garden"), "Garden");
    std::vector<std::string> names = driver.BuildProfileList(100);
    ASSERT_EQ(names.size(), 4u);  // [default].IDP stands for "[Default]", listed once
    EXPECT_EQ(names.front(), "[Default]");
    // The order of found files depends on the file system, so the names after the fixed first
    // entry are sorted before the check.
    std::sort(names.begin() + 1, names.end());
    EXPECT_EQ(names[1], "Office");
    // The limit counts the "[Default]" entry too, so a limit of 1 leaves no room for a saved
    // preset.
    EXPECT_EQ(driver.BuildProfileList(1), std::vector<std::string>{"[Default]"});
}

TEST(Profiles, CompareSkipsTheDescriptionAndIgnoresCase) {
    ProfileRig rig;
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    const std::string a = std::string(temp) + "current.ini";
    const std::string b = std::string(temp) + "preset.ini";
    // Each case adds one key to two files that otherwise agree: a description that differs does
    // not count, nor does a difference in case, but 40 against 41 does.
    const struct {
        const char* key;
        const char* valueA;
        const char* valueB;
        std::int32_t different;
    } cases[] = {{"ProfileNewDescription", "one", "two", 0},
                 {"Dither", "Diffusion", "DIFFUSION", 0},
                 {"Brightness", "40", "41", 1}};
    // Both files are deleted in each round, because a key from the round before would take part in
    // the comparison.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ::DeleteFileA(a.c_str());
        ::DeleteFileA(b.c_str());
        ::WritePrivateProfileStringA("Preset", "Mode", "257", a.c_str());
        ::WritePrivateProfileStringA("Preset", "Mode", "257", b.c_str());
        ::WritePrivateProfileStringA("Preset", c.key, c.valueA, a.c_str());
        ::WritePrivateProfileStringA("Preset", c.key, c.valueB, b.c_str());
        ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, a.c_str());
        EXPECT_EQ(rig.Driver().CompareProfileINIFiles(a.c_str(), b.c_str()), c.different);
    }
    // A file that is not there answers 0, the same as two equal files.
    EXPECT_EQ(rig.Driver().CompareProfileINIFiles((a + ".missing").c_str(), b.c_str()), 0);
}

TEST(Profiles, TheNewPresetDialogsEndAndTheDeleteQuestion) {
    ProfileRig rig;
    sdk::SDKDriverBaseC& driver = rig.Driver();
    rig.Tag("ProfileNewName").SetAscii("[Default]");
    // The box has to be announced before the call that shows it, since that call does not return
    // until the box is answered.
    testsupport::ExpectBox(L"The [Default] preset cannot be overwritten.");
    EXPECT_EQ(driver.ProfileNewExit(nullptr), sdk::PIX_ERR_CANCEL);

    ASSERT_EQ(rig.Save("Office"), 0);
    testsupport::ExpectBox(L"Do you want to overwrite this preset", IDNO);
    // Answering No gives the cancel code, and the name is not saved over.
    EXPECT_EQ(driver.ProfileNewExit(nullptr), sdk::PIX_ERR_CANCEL);
    rig.Tag("ProfileNewName").SetAscii("Garden");
    // A new name raises no question, and the exit itself saves the preset.
    EXPECT_EQ(driver.ProfileNewExit(nullptr), 0);
    EXPECT_TRUE(driver.ProfileExists("Garden"));

    rig.Tag("ProfileNameSelect").SetAscii("Office");
    testsupport::ExpectBox(L"Do you want to delete this preset?", IDNO);
    // The answer is 0 even after No, so only the file tells whether the preset was deleted.
    EXPECT_EQ(driver.ProfileDeleteAsk(nullptr), 0);
    EXPECT_TRUE(driver.ProfileExists("Office"));
}

TEST(Profiles, TheModulesExportsHandTheCallsToTheDriver) {
    ProfileRig rig;
    sdk::SDKDriverBaseC& driver = rig.Driver();
    ASSERT_EQ(rig.Save("Office"), 0);
    rig.Tag("ProfileNameSelect").SetAscii("Office");
    HMODULE module = ::LoadLibraryA("SDKTest.pxn");
    ASSERT_NE(module, nullptr);
    using Export = std::int32_t(__stdcall*)(sdk::SDKDriverBaseC*, HWND);
    // The names carry the __stdcall decoration of 32-bit Windows: "@8" counts the bytes of two
    // 4-byte arguments, the driver and the window. A changed signature would change the name and
    // the lookup would fail.
    for (const char* name :
         {"_SDKProfileNewFunc@8", "_SDKProfileDeleteFunc@8", "_SDKProfileImportFunc@8",
          "_PROFILE_NEW_start@8", "_PROFILE_NEW_exit@8"})
        EXPECT_NE(::GetProcAddress(module, name), nullptr) << name;
    // The step through void* avoids the compiler's warning about casting between unlike function
    // types.
    auto remove = reinterpret_cast<Export>(
        reinterpret_cast<void*>(::GetProcAddress(module, "_SDKProfileDeleteFunc@8")));
    testsupport::ExpectBox(L"Do you want to delete this preset?", IDYES);
    // The rig's driver is handed in, so the module's function works on the same tags and folder as
    // the checks below.
    EXPECT_EQ(remove(&driver, nullptr), 0);
    EXPECT_FALSE(driver.ProfileExists("Office"));
    rig.Tag("ProfileNewName").SetAscii("Garden");
    auto exit = reinterpret_cast<Export>(
        reinterpret_cast<void*>(::GetProcAddress(module, "_PROFILE_NEW_exit@8")));
    EXPECT_EQ(exit(&driver, nullptr), 0);
    EXPECT_TRUE(driver.ProfileExists("Garden"));
    // The one box is the delete question; saving "Garden" through the exit asked nothing.
    EXPECT_EQ(testsupport::BoxesSeen().size(), 1u);
    ::FreeLibrary(module);
}

TEST(Profiles, ImportTakesEveryChosenFileAndReportsAFailure) {
    ProfileRig rig;
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    std::vector<std::wstring> chosen;
    for (const char* name : {"Scan one.IDP", "Scan two.IDP"}) {
        const std::string path = std::string(temp) + name;
        ::WritePrivateProfileStringA("Preset", "Brightness", "7", path.c_str());
        chosen.push_back(std::wstring(path.begin(), path.end()));
    }
    // The function refers to the local list and so must not outlive this test; it is taken out at
    // the end.
    qx::SetOpenFilesFn([&](HWND, const wchar_t* filter, std::vector<std::wstring>& paths) {
        EXPECT_EQ(std::wstring(filter), L"ISIS Driver Presets (*.IDP)");
        paths = chosen;
        return true;
    });
    EXPECT_EQ(rig.Driver().ProfileImportFiles(nullptr), 0);
    EXPECT_TRUE(rig.Driver().ProfileExists("Scan one"));
    EXPECT_TRUE(rig.Driver().ProfileExists("Scan two"));
    // The second time both are there already: the import reports it after trying both.
    EXPECT_THROW(rig.Driver().ProfileImportFiles(nullptr), int);
    // EXPECT_THROW does not leave the test when it fails, so this line is reached either way and
    // the normal dialog is back for later cases.
    qx::SetOpenFilesFn(nullptr);
}

TEST(Profiles, AHeldPresetIsNeitherDeletedNorLostByABackup) {
    ProfileRig rig;
    sdk::SDKDriverBaseC& driver = rig.Driver();
    ASSERT_EQ(rig.Save("Office"), 0);
    ASSERT_EQ(rig.Save("Home"), 0);
    const std::string office = driver.GetPresetFile("Office");
    // A share mode of 0 keeps others from opening the file, so that neither a deletion nor a copy
    // of it can succeed while the handle is open.
    HANDLE held = ::CreateFileA(office.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // A delete that fails is an error, and the selection stays.
    rig.Tag("ProfileNameSelect").SetAscii("Office");
    EXPECT_EQ(driver.DeleteSelectedProfile(), sdk::PIX_ERR_WRITE);
    EXPECT_EQ(rig.Tag("ProfileNameSelect").GetAscii(), "Office");
    // A backup that cannot copy every preset is not kept, so a restore deletes nothing.
    driver.BackupPresets();
    // An empty backup path means that there is no backup. A partial one would be dangerous, since
    // a restore clears the folder first and "Office" would be missing from the copy.
    EXPECT_TRUE(driver.m_Dialog.m_szPresetBackup.empty());
    ::CloseHandle(held);
    // The handle is closed beforehand, so nothing but the missing backup keeps the restore from
    // deleting the files.
    driver.RestorePresets();
    EXPECT_TRUE(driver.ProfileExists("Office"));
    EXPECT_TRUE(driver.ProfileExists("Home"));
}

TEST(Profiles, OnlyAFullFolderPathHasItsFilesDeleted) {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "PresetFolderFiles";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    ::CreateDirectoryA((folder + "\\sub").c_str(), nullptr);
    // The second call, with null section, key and value, flushes Windows' cached copy so that the
    // file is on disk before the checks.
    const auto make = [&](const char* name) {
        ::WritePrivateProfileStringA("Preset", "Mode", "1", (folder + "\\" + name).c_str());
        ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, (folder + "\\" + name).c_str());
    };
    const auto exists = [&](const char* name) {
        return ::GetFileAttributesA((folder + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
    };
    make("a.IDP");
    // A name that begins with a dot and a subfolder are the two kinds of entry that must survive
    // even the accepted call.
    make(".keep");
    // Each refused form names the folder too, from the current folder or the current drive.
    char kept[MAX_PATH] = {};
    ::GetCurrentDirectoryA(MAX_PATH, kept);
    ::SetCurrentDirectoryA(folder.c_str());
    // In turn: no path, the current folder, a trailing backslash, and a path without its drive, as
    // "C:\Temp\X" becomes "\Temp\X". The last two point at the right folder and are refused for
    // their form alone.
    for (const std::string& refused :
         {std::string(), std::string("."), folder + "\\", folder.substr(2)}) {
        sdk::SDKDriverBaseC::DeleteFolderFiles(refused);
        EXPECT_TRUE(exists("a.IDP")) << refused;
    }
    ::SetCurrentDirectoryA(kept);
    // The same folder as a full path is accepted, which shows that the refusals above were due to
    // the form.
    sdk::SDKDriverBaseC::DeleteFolderFiles(folder);
    EXPECT_FALSE(exists("a.IDP"));
    EXPECT_TRUE(exists(".keep"));
    EXPECT_TRUE(exists("sub"));
}

TEST(Profiles, AnImportStaysInThePresetFolder) {
    ProfileRig rig;
    sdk::SDKDriverBaseC& driver = rig.Driver();
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    const std::string source = std::string(temp) + "Sneaky.IDP";
    ::WritePrivateProfileStringA("Preset", "Brightness", "7", source.c_str());
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, source.c_str());
    // The host's path climbs out after its last backslash; only the file's name is kept.
    const std::string climbing = std::string(temp) + "x\\../Sneaky.IDP";
    EXPECT_EQ(driver.ProfileImportFile(climbing.c_str()), 0);
    EXPECT_TRUE(driver.ProfileExists("Sneaky"));
    const std::string above = driver.GetPresetFolder() + "\\..\\Sneaky.IDP";
    EXPECT_EQ(::GetFileAttributesA(above.c_str()), INVALID_FILE_ATTRIBUTES);
    // After the last separator these leave "..", ".." again and "a:b", none of which can serve as
    // a file name in the folder.
    for (const std::string& refused :
         {std::string(temp) + "..", std::string(temp) + "x/..", std::string(temp) + "a:b"})
        EXPECT_EQ(driver.ProfileImportFile(refused.c_str()), sdk::PIX_ERR_PRESETIMPORT) << refused;
}

TEST(Profiles, ALongNameIsCutToTheLengthOfAPathBeforeItsExtension) {
    ProfileRig rig;
    sdk::SDKDriverBaseC& driver = rig.Driver();
    const std::string file = driver.GetPresetFile(std::string(300, 'n'));
    // The path is cut to 255 characters and the 4 of ".IDP" follow, 259 in all; with the closing
    // null that is exactly MAX_PATH, 260. Cutting after adding the extension would lose it, and
    // the list would not find the preset.
    EXPECT_EQ(file.size(), 255u + 4u);
    EXPECT_EQ(file.substr(255), ".IDP");
    EXPECT_EQ(file.rfind(driver.GetPresetFolder() + "\\nnn", 0), 0u);
    rig.Tag("ProfileNewDescription").SetAscii("long");
    EXPECT_EQ(rig.Save(std::string(300, 'n').c_str()), 0);
    // The save must use the same shortened path as the lookup, or the preset would be written
    // where nothing finds it.
    EXPECT_NE(::GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Profiles, ADamagedPresetChangesNothing) {
    ProfileRig rig;
    sdk::SDKDriverBaseC& driver = rig.Driver();
    ASSERT_EQ(rig.host.SetLong(5361, 400), 0);
    ASSERT_EQ(rig.Save("Office"), 0);
    // Every value stored after the timeout's gets a count that no tag can hold.
    const std::string file = driver.GetPresetFile("Office");
    // Asked with a null key, the call returns the names of the section's keys, each closed by a
    // null, with an empty name at the end.
    std::vector<char> keys(1 << 16, '\0');
    ::GetPrivateProfileStringA("Preset", nullptr, "", keys.data(), static_cast<DWORD>(keys.size()),
                               file.c_str());
    bool after = false;
    int damaged = 0;
    for (const char* key = keys.data(); *key; key += std::strlen(key) + 1) {
        const std::string name = key;
        // The flag is raised at the end of a round, so the timeout's own entry stays intact and
        // the damage starts with the key after it. Keys that already are lengths are passed over.
        if (after && name.find(".Length") == std::string::npos) {
            ::WritePrivateProfileStringA("Preset", (name + ".Length").c_str(), "70000",
                                         file.c_str());
            ++damaged;
        }
        after |= name == "NopageTimeout";
    }
    // If no key came after the timeout, nothing would be damaged and the test would prove nothing.
    ASSERT_GT(damaged, 0);
    ASSERT_EQ(rig.host.SetLong(5361, 900), 0);
    rig.Tag("ProfileNameSelect").SetAscii("Office");
    EXPECT_EQ(driver.ProfileLoadSelected(), sdk::PIX_ERR_PARAM);
    std::int32_t timeout = 0;
    rig.host.GetLong(5361, timeout);
    // The timeout's entry is valid and comes before the damage. A load that applied values as it
    // read them would have set 400 before it failed; 900 shows that the whole preset is checked
    // first or undone.
    EXPECT_EQ(timeout, 900);
}
