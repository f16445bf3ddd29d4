#include "VlmClassLib/RegistryKey.h"

#include <gtest/gtest.h>

using namespace vlm;

namespace {
constexpr const char* kTestKey = "Software\\QX410 class library test";
}

TEST(RegistryKey, ValuesAndTheirFallbacks) {
    CRegistryKey key;
    EXPECT_EQ(key.Close(), ERROR_SUCCESS);
    ASSERT_EQ(key.CreateCurrentUser(kTestKey), ERROR_SUCCESS);

    EXPECT_EQ(key.GetDWORD("missing", 77), 77u);
    key.SetDWORD(5, "number");
    EXPECT_EQ(key.GetDWORD("number", 0), 5u);
    key.SetString("ab", "short");
    EXPECT_EQ(key.GetDWORD("short", 0), 0x00006261u);  // fits in 4 bytes; the rest counts as 0
    key.SetString("longer", "long");
    EXPECT_EQ(key.GetDWORD("long", 9), 9u);

    key.SetString("", "empty");
    DWORD size = 16;
    char raw[16];
    EXPECT_EQ(key.QueryValue(raw, "empty", &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 1u);

    ::RegSetValueExA(key.GetHandle(), "unended", 0, REG_SZ, reinterpret_cast<const BYTE*>("abcd"),
                     4);
    char text[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    EXPECT_STREQ(key.GetString("unended", text, sizeof text), "abcd");
    EXPECT_EQ(key.GetString("missing", text, sizeof text), nullptr);

    CRegistryKey root;
    ASSERT_EQ(root.Open(HKEY_CURRENT_USER, "Software", KEY_ALL_ACCESS), ERROR_SUCCESS);
    key.Close();
    EXPECT_EQ(root.RecurseDeleteKey("QX410 class library test"), ERROR_SUCCESS);
}

TEST(RegistryKey, RecurseDeleteRemovesEveryLevel) {
    CRegistryKey key;
    ASSERT_EQ(key.CreateCurrentUser(kTestKey), ERROR_SUCCESS);
    ASSERT_EQ(key.SetKeyValue("a\\b\\c", "deep", "v"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetKeyValue("a\\b2", "side", nullptr), ERROR_SUCCESS);
    EXPECT_EQ(key.RecurseDeleteKey("a"), ERROR_SUCCESS);
    CRegistryKey probe;
    EXPECT_NE(probe.Open(HKEY_CURRENT_USER, "Software\\QX410 class library test\\a", KEY_READ),
              ERROR_SUCCESS);
    EXPECT_EQ(key.RecurseDeleteKey("a"), ERROR_FILE_NOT_FOUND);

    HKEY handle = key.Detach();
    EXPECT_EQ(key.GetHandle(), nullptr);
    key.Attach(handle);
    EXPECT_EQ(key.DeleteSubKey("none"), ERROR_FILE_NOT_FOUND);
}

TEST(ModuleTitle, NameWithoutItsLastExtension) {
    SetTitleModule(nullptr);
    char title[MAX_PATH];
    EXPECT_STREQ(GetModuleTitle(title), "vlm_classlib_test");
    SetTitleFormat("About %s");
    char text[1024];
    EXPECT_STREQ(FormatModuleTitle(text), "About vlm_classlib_test");
}
