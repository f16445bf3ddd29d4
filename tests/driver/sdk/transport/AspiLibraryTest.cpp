// Where the ASPI transport finds its library. A program of its own: nothing else may have loaded
// ASPI before, or the system would answer with that module whatever the search.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "testsupport/Planted.h"
#include "transport/SDKScsiC.h"

// Systems rarely have ASPI: its name must then not reach a file of that name in the current
// folder, where a document's folder would put whatever lies there into the host.
TEST(AspiLibrary, IsTakenFromTheSystemFolderOnly) {
    ASSERT_EQ(::GetModuleHandleA("wnaspi32.dll"), nullptr);
    char system[MAX_PATH] = {};
    ::GetSystemDirectoryA(system, MAX_PATH);
    const std::string installed = std::string(system) + "\\wnaspi32.dll";
    const std::string aside = installed + ".aside";
    const bool had = ::MoveFileA(installed.c_str(), aside.c_str()) != 0;
    {
        testsupport::PlantedLibraries planted({"wnaspi32.dll"});
        ASSERT_TRUE(planted.AllPlanted());
        transport::SDKScsiC scsi;
        scsi.Init(0);
        EXPECT_FALSE(scsi.IsAspiAvailable());
        scsi.Term();
        EXPECT_TRUE(planted.Loaded().empty());
    }
    if (had) ::MoveFileA(aside.c_str(), installed.c_str());

    // The system's own is found where it belongs.
    transport::SDKScsiC scsi;
    scsi.Init(0);
    EXPECT_EQ(scsi.IsAspiAvailable(), had);
    scsi.Term();
}
