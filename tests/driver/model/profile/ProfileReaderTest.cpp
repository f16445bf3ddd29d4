#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "model/Profile.h"

namespace {

constexpr char kSharedFiles[] = "SOFTWARE\\Velmo Electronics Inc.\\Shared Files";

std::string ProgramFolder() {
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.rfind('\\'));
}

// The reader binds the panel library once a process, at its first request: this program's only
// test registers the library before making one.
TEST(SettingsReader, AsksThePanelLibraryForWhatItOffersAndTheFileForTheRest) {
    const std::string stub = ProgramFolder() + "\\profilestub.dll";
    ASSERT_EQ(::RegSetKeyValueA(HKEY_LOCAL_MACHINE, kSharedFiles, "vlmpanel.dll", REG_SZ,
                                stub.c_str(), static_cast<DWORD>(stub.size() + 1)),
              ERROR_SUCCESS);
    const std::string file = model::PixProfileC::FilePath();

    EXPECT_TRUE(model::PixProfileC::WritePixProfileString("QX410", "BufferSize", "12"));
    EXPECT_EQ(::GetPrivateProfileIntA("QX410", "BufferSize", 0, file.c_str()), 12u);
    EXPECT_EQ(model::PixProfileC::GetPixProfileInt("QX410", "BufferSize", 64), 4064);
    EXPECT_EQ(model::PixProfileC::GetPixProfileString("QX410", "BufferSize", "", 260), "12");
    EXPECT_NE(::GetModuleHandleA("profilestub.dll"), nullptr);

    ::RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kSharedFiles, "vlmpanel.dll");
    ::DeleteFileA(file.c_str());
}

}  // namespace
