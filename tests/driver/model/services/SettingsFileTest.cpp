// Saving and restoring the settings text through a caller's callback: the skipped keys, the
// values set at once, the settings file of a TWAIN host and the refusal before the start.

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "Rig.h"
#include "model/DriverServices.h"
#include "model/Profile.h"
#include "tags/ModelTags.h"

namespace {

/// What the caller's callbacks saw and what the restore hands out.
struct Store {
    std::map<std::string, std::string> values;
    std::vector<std::string> asked;
    std::vector<std::string> files;
};
Store g_store;

std::int32_t __stdcall Read(const char*, const char* key, const char*, char* out, std::int32_t size,
                            void* file) {
    g_store.asked.push_back(key);
    g_store.files.push_back(file ? static_cast<const char*>(file) : "");
    const auto found = g_store.values.find(key);
    if (found == g_store.values.end()) return 0;
    lstrcpynA(out, found->second.c_str(), size);
    return static_cast<std::int32_t>(found->second.size());
}

std::int32_t __stdcall Write(const char*, const char* key, const char* value, void* file) {
    g_store.values[key] = value;
    g_store.files.push_back(file ? static_cast<const char*>(file) : "");
    return 0;
}

std::int32_t Word(const void* p) {
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(p));
}

class SettingsFile : public rig::Commands {
protected:
    void SetUp() override {
        Commands::SetUp();
        g_store = Store{};
        driver.m_bStarted = true;
    }
    void Restore(const char* file = nullptr) {
        driver.TagRestoreFileEx(Word(reinterpret_cast<void*>(&Read)), Word(file));
    }
    bool Asked(const char* key) const {
        for (const std::string& k : g_store.asked)
            if (k == key) return true;
        return false;
    }
};

TEST_F(SettingsFile, NothingIsSavedOrRestoredBeforeTheStart) {
    driver.m_bStarted = false;
    Restore();
    driver.TagSaveFileEx(Word(reinterpret_cast<void*>(&Write)), 0);
    EXPECT_TRUE(g_store.asked.empty());
    EXPECT_TRUE(g_store.values.empty());
}

TEST_F(SettingsFile, TheHostsSkipMaskKeepsWholeKeysOnly) {
    Restore();
    ASSERT_TRUE(Asked("FeedOption"));
    ASSERT_TRUE(Asked("BrightnessAuto(-1)"));
    g_store.asked.clear();
    driver.pM->m_AppInfo.record.RestoreSkipFlags = 0x1 | 0x4;
    Restore();
    EXPECT_FALSE(Asked("FeedOption"));
    EXPECT_FALSE(Asked("NotSeparateButton"));
    EXPECT_TRUE(Asked("TagBlankSkip"));
    EXPECT_TRUE(Asked("BrightnessAuto(-1)"));
}

TEST_F(SettingsFile, LevelsAreSetInTheKeysWindowAndTheSelectionComesBack) {
    driver.Set("Window", 1);
    g_store.values["BrightnessManual(-1)"] = "12";
    Restore();
    EXPECT_EQ(driver.Get("Window"), 1);
    driver.Set("Window", -1);
    EXPECT_EQ(driver.Get("BrightnessManual"), 12);
}

TEST_F(SettingsFile, AMissingScanTypeSetsZeroAndTheWindowCountsComeBackToOne) {
    driver.Set("ScanType", 1);
    driver.Set("WindowCountFront", 2);
    Restore();
    EXPECT_EQ(driver.Get("ScanType"), 0);
    EXPECT_EQ(driver.Get("WindowCountFront"), 1);
}

TEST_F(SettingsFile, DuplexComesBackAndARestoredPreferenceNameIsOnlyStored) {
    tags::UserPreferenceC& preference = driver.ModelTags().m_UserPreference;
    preference.InitKey();
    driver.Set("Units", 0);
    ASSERT_EQ(preference.SavePreference("Restore test"), 0);
    driver.Set("Units", 1);
    driver.Set("ScanType", 4);
    driver.TagSaveFileEx(Word(reinterpret_cast<void*>(&Write)), 0);
    ASSERT_EQ(g_store.values["ScanType"], "4");
    // The file names a preference whose stored set differs from the file's own values.
    g_store.values["UserPreference"] = "Restore test";
    driver.Set("ScanType", 3);
    driver.Set("Units", 2);
    Restore();
    EXPECT_EQ(driver.Get("ScanType"), 4);
    EXPECT_EQ(driver.Get("Units"), 1);
    EXPECT_EQ(preference.GetAscii(), "Restore test");
    preference.DeletePreference("Restore test");
}

TEST_F(SettingsFile, ASaveTracesEveryKeyAndPassesTheCallersFile) {
    const char file[] = "caller's";
    driver.TagSaveFileEx(Word(reinterpret_cast<void*>(&Write)), Word(file));
    EXPECT_TRUE(g_store.values.count("ScanType"));
    ASSERT_FALSE(g_store.files.empty());
    EXPECT_EQ(g_store.files.front(), "caller's");
}

TEST_F(SettingsFile, ATwainHostGetsItsOwnFileWhenTheSettingAsksForIt) {
    driver.pM->m_bTwainHost = true;
    const std::string setscan = model::PixProfileC::FilePath();
    const std::string section = driver.GetModuleBaseName();
    ::WritePrivateProfileStringA(section.c_str(), "TwainSettingFile", "0", setscan.c_str());
    Restore();
    ASSERT_FALSE(g_store.files.empty());
    EXPECT_EQ(g_store.files.front(), "");
    ::WritePrivateProfileStringA(section.c_str(), "TwainSettingFile", "1", setscan.c_str());
    g_store.files.clear();
    Restore();
    ASSERT_FALSE(g_store.files.empty());
    const std::string file = g_store.files.front();
    EXPECT_NE(file.find("\\Velmo Electronics\\Twain\\model_services_test.ini"), std::string::npos)
        << file;
    EXPECT_NE(::GetFileAttributesA(file.substr(0, file.rfind('\\')).c_str()),
              INVALID_FILE_ATTRIBUTES);
    g_store.files.clear();
    driver.TagSaveFileEx(Word(reinterpret_cast<void*>(&Write)), 0);
    ASSERT_FALSE(g_store.files.empty());
    EXPECT_EQ(g_store.files.front(), file);
    ::WritePrivateProfileStringA(section.c_str(), "TwainSettingFile", nullptr, setscan.c_str());
}

TEST(SettingsKeys, SplitIntoBaseIndexAndLength) {
    const struct {
        const char* key;
        const char* base;
        std::int32_t index;
        bool length;
    } cases[] = {
        {"ScanType", "ScanType", 0, false},
        {"BrightnessAuto(-1)", "BrightnessAuto", -1, false},
        {"XPositionInch(0)(0)", "XPositionInch", 0, false},
        {"GammaRed.Length", "GammaRed", 0, true},
        {"GammaRed(2).LENGTH", "GammaRed", 2, true},
    };
    for (const auto& c : cases) {
        std::int32_t index = 7;
        bool length = false;
        EXPECT_EQ(model::SplitSettingsKey(c.key, &index, &length), c.base) << c.key;
        EXPECT_EQ(index, c.index) << c.key;
        EXPECT_EQ(length, c.length) << c.key;
    }
}

}  // namespace
