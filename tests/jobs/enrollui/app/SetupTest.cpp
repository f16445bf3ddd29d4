// The registration program's own steps, linked in.

#include <gtest/gtest.h>
#include <objbase.h>

#include "Setup.h"
#include "testsupport/Planted.h"

// A class that is not registered yet is registered from its library first. That library is looked
// for as the maker's libraries are, never in the current folder.
TEST(Registration, TakesNoLibraryFromTheCurrentFolder) {
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        testsupport::PlantedLibraries planted({"QXPLANTED.dll"});
        ASSERT_TRUE(planted.AllPlanted());
        // A class id that nothing registers.
        const CLSID unknown = {
            0x5b0f6d1e, 0x2c4a, 0x4d3e, {0x9a, 0x61, 0x0c, 0x3b, 0x7e, 0x12, 0x48, 0x9f}};
        IUnknown* object = nullptr;
        EXPECT_TRUE(FAILED(enroll::CreateRegistered(unknown, L"QXPLANTED.dll", IID_IUnknown,
                                                    reinterpret_cast<void**>(&object))));
        EXPECT_EQ(object, nullptr);
        EXPECT_TRUE(planted.Loaded().empty());
    }
    ::CoUninitialize();
}
