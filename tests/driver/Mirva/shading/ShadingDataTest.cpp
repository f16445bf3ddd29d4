// The QX-410's shading references: the READ that asks for them, the byte planes they are kept in,
// and the shading file that saves the reads while the device's stamp stays the same.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FilterProcess/PageImages.h"
#include "FilterProcess/Shading.h"
#include "Mirva/MirvaDriverC.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

/// The QX-410's driver without a device, with a shading line of 3 bytes, counting its reads.
class ShadingDriver : public mirva::MirvaDriverC {
public:
    ShadingDriver() { SetConnectionKind(true); }
    std::int32_t GetByteSync(std::int32_t, bool, bool, std::int32_t, std::int32_t) override {
        return line;
    }
    const char* GetShadingFileName() override {
        return fileName.empty() ? mirva::MirvaDriverC::GetShadingFileName() : fileName.c_str();
    }
    std::int32_t line = 3;
    std::string fileName;  // in place of the file in the maker's folder, when set
};

class MirvaShading : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[MAX_PATH] = {};
        ASSERT_EQ(vlm::filter::GetMakerFolder(folder, sizeof folder, 0), ERROR_SUCCESS);
        ::CreateDirectoryA(folder, nullptr);  // the maker's folder; the driver makes its own
        const char* name = m_driver.GetShadingFileName();
        ASSERT_NE(name, nullptr);
        m_name = name;
        ::DeleteFileA(m_name.c_str());
    }
    void TearDown() override { ::DeleteFileA(m_name.c_str()); }

    Bytes Read(std::int32_t type, sdk::SDKRatC resolution, bool fromFile = false) {
        std::unique_ptr<std::uint8_t[]> buffer(
            static_cast<std::uint8_t*>(fromFile ? m_driver.ShadingReadFile(type, resolution, false)
                                                : m_driver.ShadingRead(type, resolution, false)));
        if (!buffer) return {};
        return Bytes(buffer.get(), buffer.get() + 2 * m_driver.line);
    }

    ShadingDriver m_driver;
    std::string m_name;
};

TEST_F(MirvaShading, SamplesAreSplitIntoTheirTwoBytePlanes) {
    std::uint8_t data[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    m_driver.SplitShadingBytes(data, sizeof data);
    EXPECT_EQ(Bytes(data, data + 6), (Bytes{0x11, 0x33, 0x55, 0x22, 0x44, 0x66}));
    std::uint8_t odd[] = {1, 2, 3};
    m_driver.SplitShadingBytes(odd, sizeof odd);
    EXPECT_EQ(Bytes(odd, odd + 3), (Bytes{1, 2, 3}));
}

TEST_F(MirvaShading, ReadsWithoutADeviceAreWhiteOrBlackAndLandInTheFile) {
    EXPECT_EQ(Read(0, sdk::SDKRatC(300)), Bytes(6, 0x00));
    EXPECT_EQ(Read(1, sdk::SDKRatC(300)), Bytes(6, 0xFF));
    EXPECT_TRUE(Read(8, sdk::SDKRatC(300)).empty());  // no such type
    vlm::filter::CShadingFile file;
    ASSERT_TRUE(file.OpenForWrite(m_name.c_str()));
    std::uint8_t buffer[6] = {};
    EXPECT_NE(file.ReadRecord(buffer, 0, 300, 1, 6), nullptr);
    EXPECT_NE(file.ReadRecord(buffer, 7, 600, 2, 6), nullptr);
}

TEST_F(MirvaShading, TheFileAnswersUntilItsRecordNoLongerFits) {
    // Types 2 and 5 share one record of kind 12.
    Read(2, sdk::SDKRatC(600));
    Read(5, sdk::SDKRatC(1200, 2));
    {
        vlm::filter::CShadingFile file;
        ASSERT_TRUE(file.OpenForWrite(m_name.c_str()));
        ASSERT_TRUE(file.DeleteRecord(12, 600, 1));
        EXPECT_FALSE(file.DeleteRecord(12, 600, 1));
        const std::uint8_t marked[6] = {1, 2, 3, 4, 5, 6};
        ASSERT_TRUE(file.WriteRecord(marked, 12, 600, 1, 6));
        ASSERT_TRUE(file.WriteStamp(77));
    }
    EXPECT_EQ(Read(2, sdk::SDKRatC(600), true), (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(m_driver.pM->m_dwLastShadingStamp, 77u);
    // A longer line for other window settings: read again and the record replaced.
    m_driver.line = 4;
    EXPECT_EQ(Read(2, sdk::SDKRatC(600), true), Bytes(8, 0xFF));
    vlm::filter::CShadingFile file;
    ASSERT_TRUE(file.OpenForWrite(m_name.c_str()));
    std::uint8_t buffer[8] = {};
    EXPECT_NE(file.ReadRecord(buffer, 12, 600, 1, 8), nullptr);
    EXPECT_EQ(file.GetStamp(), 77u);
}

TEST_F(MirvaShading, AFileThatRefusesItsWritesKeepsTheDataJustRead) {
    // A device that opens and reads as an empty file and has no room for a single byte: the
    // shading file on a full disk.
    m_driver.fileName = "Z:\\dev\\full";
    {
        vlm::filter::CShadingFile file;
        ASSERT_TRUE(file.OpenForWrite(m_driver.fileName.c_str()));
        ASSERT_FALSE(file.WriteStamp(1));
    }
    EXPECT_EQ(Read(1, sdk::SDKRatC(300)), Bytes(6, 0xFF));
    EXPECT_EQ(Read(0, sdk::SDKRatC(300), true), Bytes(6, 0x00));
}

TEST_F(MirvaShading, TheListOfResolutionsEndsAtAZeroDenominator) {
    std::vector<std::int32_t> dpi;
    for (auto* r = m_driver.GetShadingCache(); r->denominator != 0; ++r)
        dpi.push_back(r->numerator);
    EXPECT_EQ(dpi, (std::vector<std::int32_t>{600, 400, 300, 240, 200, 150, 100}));
    EXPECT_TRUE(m_driver.IsFirstShadingRead());
    EXPECT_FALSE(m_driver.IsFirstShadingRead());
}

}  // namespace

sdk::SDKDriverBaseC* sdk::CreateDriver() { return new mirva::MirvaDriverC; }
