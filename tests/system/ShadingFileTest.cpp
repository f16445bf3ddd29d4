// The shading file that the driver keeps in the maker's folder, cut and mutated on the disk. The
// driver reads a reference from it only when a record of exactly the size it needs is there, and
// otherwise reads the device and writes the record anew: so a spoilt file must read as "no record"
// (or as a record of the right size), and a record written over it must read back whole.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testsupport/TestFiles.h"
#include "FilterProcess/Shading.h"
#include "Stored.h"

namespace systemtest {
namespace {

using vlm::filter::CShadingFile;

constexpr std::uint32_t kStamp = 0x5EED0017;
constexpr std::uint32_t kRecordBytes = 64;
constexpr std::size_t kStampBytes = 4, kHeaderBytes = 13;
// The record kinds and resolutions a driver of this scanner asks for.
constexpr int kKinds[] = {0x0, 0x7, 0xC};
constexpr int kResolutions[] = {300, 100};

std::vector<std::uint8_t> Reference(int kind, int dpi) {
    std::vector<std::uint8_t> data(kRecordBytes);
    for (std::uint32_t i = 0; i < kRecordBytes; ++i)
        data[i] = static_cast<std::uint8_t>(kind * 16 + dpi / 100 + i);
    return data;
}

/// A file as the driver leaves it: the stamp, then one record per kind and resolution.
Bytes GoodFile(const std::string& name) {
    ::DeleteFileA(name.c_str());
    {
        CShadingFile file;
        EXPECT_TRUE(file.OpenForWrite(name.c_str()));
        EXPECT_TRUE(file.WriteStamp(kStamp));
        for (const int kind : kKinds)
            for (const int dpi : kResolutions)
                EXPECT_TRUE(
                    file.WriteRecord(Reference(kind, dpi).data(), kind, dpi, 1, kRecordBytes));
    }
    return ReadAll(name);
}

void PutDword(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4 && at + i < bytes.size(); ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

/// The general cuts and changes, and the fields of each record header set to what no driver
/// writes: lengths of nothing, past the end and near the top of the range, a zero denominator.
std::vector<Mutation> ShadingMutations(const Bytes& good) {
    std::vector<Mutation> out = Mutations(good);
    const std::size_t records = (good.size() - kStampBytes) / (kHeaderBytes + kRecordBytes);
    for (std::size_t r = 0; r < records; ++r) {
        const std::size_t header = kStampBytes + r * (kHeaderBytes + kRecordBytes);
        const std::pair<std::size_t, std::uint32_t> fields[] = {
            {9, 0}, {9, kRecordBytes + 1}, {9, 0x7FFFFFFF}, {9, 0xFFFFFFF0}, {9, 0xFFFFFFFF},
            {5, 0}, {1, 0x80000000u},
        };
        for (const auto& [offset, value] : fields) {
            Bytes bytes = good;
            PutDword(bytes, header + offset, value);
            out.push_back({"record " + std::to_string(r) + " field " + std::to_string(offset) +
                               " = " + std::to_string(value),
                           std::move(bytes)});
        }
    }
    return out;
}

TEST(NothingLost, ASpoiltShadingFileReadsAsMissingAndTakesAFreshRecord) {
    const std::string name = testsupport::TemporaryPath("system-shading.dat");
    const Bytes good = GoodFile(name);
    ASSERT_EQ(good.size(), kStampBytes + std::size(kKinds) * std::size(kResolutions) *
                                             (kHeaderBytes + kRecordBytes));
    for (const Mutation& m : ShadingMutations(good)) {
        SCOPED_TRACE(m.name);
        WriteAll(name, m.bytes);
        for (const int kind : kKinds)
            for (const int dpi : kResolutions) {
                // The driver's reading: the stamp and the reference it needs, the file closed
                // again.
                std::vector<std::uint8_t> buffer(kRecordBytes);
                bool found = false;
                {
                    CShadingFile file;
                    ASSERT_TRUE(file.OpenForWrite(name.c_str()));
                    (void)file.GetStamp();
                    std::uint8_t* got = file.ReadRecord(buffer.data(), kind, dpi, 1, kRecordBytes);
                    EXPECT_TRUE(got == nullptr || got == buffer.data());
                    found = got != nullptr;
                }
                if (found) continue;
                // What the device gives in place of a missing record goes over the spoilt one.
                CShadingFile file;
                ASSERT_TRUE(file.OpenForWrite(name.c_str()));
                ASSERT_TRUE(file.WriteStamp(kStamp + 1));
                ASSERT_TRUE(
                    file.WriteRecord(Reference(kind, dpi).data(), kind, dpi, 1, kRecordBytes));
            }
        // The next session finds every reference.
        CShadingFile file;
        ASSERT_TRUE(file.OpenForWrite(name.c_str()));
        for (const int kind : kKinds)
            for (const int dpi : kResolutions) {
                std::vector<std::uint8_t> back(kRecordBytes);
                EXPECT_EQ(file.ReadRecord(back.data(), kind, dpi, 1, kRecordBytes), back.data())
                    << "kind " << kind << " at " << dpi << " dpi";
            }
    }
    ::DeleteFileA(name.c_str());
}

}  // namespace
}  // namespace systemtest
