/*
 * Exercises growable byte storage and a file wrapper against real memory, temporary files and
 * Win32 calls. The buffer tests write known byte patterns, move the position and read back, so
 * that a slip in size, in position or in the move from memory to file shows as a wrong byte or
 * number. Thrown int codes are turned into plain values to compare, and the disk is asked directly
 * whether a file is left. The file test closes its writer before a second object reads the same
 * name.
 */
#include "VlmClassLib/Buffers.h"
#include "VlmClassLib/VlmFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace vlm;

namespace {

std::vector<std::uint8_t> Pattern(std::size_t n, unsigned seed) {
    std::vector<std::uint8_t> bytes(n);
    // Seed 3 gives 0 at index 0 and (9 * 131 + 3) >> 3 = 147 at index 9. Close seeds agree on many
    // bytes: 1 and 2 first differ at index 2 (32 against 33), so compare whole ranges rather than
    // single bytes.
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>((i * 131 + seed) >> 3);
    return bytes;
}

// Zero stands for "nothing thrown", so work that throws 0 could not be told from success. An
// exception that is not an int passes through and fails the test.
int ThrownBy(auto work) {
    try {
        work();
    } catch (int code) {
        return code;
    }
    return 0;
}

bool Exists(const std::string& path) {
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

TEST(LargeBuffer, SpillsToItsFileAndReadsBackTheSame) {
    // Declared outside the block because the name is needed once the buffer's destructor has run.
    std::string tempName;
    {
        CLargeBuffer buffer;
        ASSERT_TRUE(buffer.HasTempFile());
        tempName = buffer.GetTempFileName();
        const auto first = Pattern(600 * 1024, 1);
        const auto second = Pattern(600 * 1024, 2);
        buffer.Write(first.data(), static_cast<DWORD>(first.size()));
        // 614,400 bytes still stay in memory. The second write brings the total to 1,228,800 and
        // moves everything to the file, the first half included.
        EXPECT_FALSE(buffer.IsFileMode());
        buffer.Write(second.data(), static_cast<DWORD>(second.size()));
        EXPECT_TRUE(buffer.IsFileMode());
        EXPECT_EQ(buffer.GetSize(), 1200u * 1024);

        std::vector<std::uint8_t> back(buffer.GetSize());
        EXPECT_EQ(buffer.SetPointer(0, nullptr, FILE_BEGIN), 0u);
        buffer.Read(back.data(), static_cast<DWORD>(back.size()));
        EXPECT_TRUE(std::equal(first.begin(), first.end(), back.begin()));
        EXPECT_TRUE(std::equal(second.begin(), second.end(), back.begin() + first.size()));

        // After Clear the file may hold more than is stored; reads and writes keep to the position.
        buffer.Clear();
        // Reserved room is not stored data: after asking for 2 MB the end is still found at 4,
        // right behind the bytes written below. That write starts at 0 because Clear also reset
        // the position, which the read had left at 1,228,800.
        buffer.Reserve(2 * 1024 * 1024);
        EXPECT_TRUE(buffer.IsFileMode());
        const std::uint8_t small[4] = {9, 8, 7, 6};
        buffer.Write(small, 4, true);
        EXPECT_EQ(buffer.SetPointer(0, nullptr, FILE_END), 4u);
        buffer.SetPointer(0, nullptr, FILE_BEGIN);
        std::uint8_t four[4] = {};
        buffer.Read(four, 4);
        EXPECT_EQ(four[3], 6);
    }
    EXPECT_FALSE(Exists(tempName));
}

TEST(LargeBuffer, PositionsAndLimits) {
    CLargeBuffer buffer;
    const auto bytes = Pattern(20, 3);
    // With true as third argument the write leaves the position where it was, so the read below
    // starts at byte 0 and not at 20.
    buffer.Write(bytes.data(), 20, true);
    EXPECT_EQ(buffer.GetPointer(), 0u);
    std::uint8_t ten[10];
    buffer.Read(ten, 10);
    EXPECT_EQ(ten[9], bytes[9]);

    // 15 + 10 passes the 20 stored bytes. The read throws and the position stays at 15, so a
    // caller can catch the code and carry on from there.
    buffer.SetPointer(15, nullptr, FILE_BEGIN);
    EXPECT_EQ(ThrownBy([&] { buffer.Read(ten, 10); }), kErrBufferRead);
    EXPECT_EQ(buffer.GetPointer(), 15u);
    // Four before the end is 16, and 16 + 0xFFFFFFF0 is 0x100000000, which is 0 in 32 bits. A
    // check on the plain 32-bit sum would let both calls below through.
    buffer.SetPointer(-4, nullptr, FILE_END);
    EXPECT_EQ(ThrownBy([&] { buffer.Read(ten, 0xFFFFFFF0u); }),
              kErrBufferRead);  // no wrap past the size
    EXPECT_EQ(ThrownBy([&] { buffer.Write(bytes.data(), 0xFFFFFFF0u); }), -4500);

    buffer.Empty();
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_EQ(buffer.GetPointer(), 16u);  // Empty keeps the position
}

TEST(LargeBuffer, AGapLeftByAWritePastTheEndReadsAsZeros) {
    // Empty keeps the position, so the next write lands past the stored end.
    CLargeBuffer buffer;
    const auto head = Pattern(16, 6);
    buffer.Write(head.data(), 16);
    // The position may lie beyond the 16 stored bytes. Empty then drops the size to 0 but keeps
    // 12288, so the 10 bytes land there and the size becomes 12298.
    buffer.SetPointer(3 * 4096, nullptr, FILE_BEGIN);
    buffer.Empty();
    const auto tail = Pattern(10, 7);
    buffer.Write(tail.data(), 10);
    ASSERT_EQ(buffer.GetSize(), 3u * 4096 + 10);

    // Filled with 0xAA so that gap bytes the read failed to deliver are not mistaken for zeros.
    std::vector<std::uint8_t> back(buffer.GetSize(), 0xAA);
    buffer.SetPointer(0, nullptr, FILE_BEGIN);
    buffer.Read(back.data(), buffer.GetSize());
    EXPECT_TRUE(std::all_of(back.begin(), back.end() - 10, [](auto b) { return b == 0; }));
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), back.end() - 10));

    // The gap also goes along when the contents move to the file.
    const auto big = Pattern(1024 * 1024, 8);
    // 12,298 + 1,048,576 bytes no longer stay in memory, so the zeros and the tail are carried
    // over to the file.
    buffer.SetPointer(0, nullptr, FILE_END);
    buffer.Write(big.data(), static_cast<DWORD>(big.size()));
    EXPECT_TRUE(buffer.IsFileMode());
    buffer.SetPointer(3 * 4096, nullptr, FILE_BEGIN);
    std::uint8_t ten[10];
    buffer.Read(ten, 10);
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), ten));
}

// A page buffer is filled and emptied once a page. Emptied gives its pages back, cleared keeps
// them; either way a gap before the next write reads as zeros, never as the bytes of the page
// before.
TEST(LargeBuffer, AnEmptiedOrClearedBufferShowsNoOldBytes) {
    const struct {
        const char* name;
        void (*empty)(CLargeBuffer&);
        bool keepsPages;
    } cases[] = {{"Empty", [](CLargeBuffer& b) { b.Empty(); }, false},
                 {"Clear", [](CLargeBuffer& b) { b.Clear(); }, true}};
    for (const auto& c : cases) {
        CLargeBuffer buffer;
        const auto page = Pattern(64 * 1024, 9);
        buffer.Write(page.data(), static_cast<DWORD>(page.size()));
        const std::uint8_t* memory = buffer.GetMemory();
        ASSERT_NE(memory, nullptr);
        c.empty(buffer);
        MEMORY_BASIC_INFORMATION info{};
        // Asks the system for the state of the page itself, since reading through the pointer
        // would fault once the pages are given back. MEM_RESERVE means the address range is still
        // held without memory behind it.
        ASSERT_NE(::VirtualQuery(memory, &info, sizeof info), 0u);
        EXPECT_EQ(info.State, static_cast<DWORD>(c.keepsPages ? MEM_COMMIT : MEM_RESERVE))
            << c.name;
        if (c.keepsPages) {
            EXPECT_GE(info.RegionSize, page.size()) << c.name;
        }

        const auto tail = Pattern(10, 10);
        // Empty and Clear leave different positions, so it is set explicitly. The gap of 5000
        // bytes covers one whole 4096-byte page and 904 bytes of the next, where the old pattern
        // used to be.
        buffer.SetPointer(5000, nullptr, FILE_BEGIN);
        buffer.Write(tail.data(), 10);
        ASSERT_EQ(buffer.GetSize(), 5010u) << c.name;
        // Both ways of emptying keep the address range, so the storage comes back at the same
        // address.
        EXPECT_EQ(buffer.GetMemory(), memory) << c.name;
        std::vector<std::uint8_t> back(5010, 0xAA);
        buffer.SetPointer(0, nullptr, FILE_BEGIN);
        buffer.Read(back.data(), 5010);
        EXPECT_TRUE(std::all_of(back.begin(), back.begin() + 5000, [](auto b) { return b == 0; }))
            << c.name;
        EXPECT_TRUE(std::equal(tail.begin(), tail.end(), back.begin() + 5000)) << c.name;
    }
}

TEST(LargeBuffer, AWriteBeyondAttachedMemoryGoesToTheFile) {
    std::vector<std::uint8_t> caller = Pattern(64, 4);
    CLargeBuffer buffer;
    // The caller's block is used in place and cannot grow. The 100 bytes added behind its 64
    // therefore force the file, although 164 bytes are far below the size at which own memory is
    // left.
    buffer.Attach(caller.data(), 64);
    EXPECT_EQ(buffer.GetMemory(), caller.data());
    const auto more = Pattern(100, 5);
    buffer.SetPointer(0, nullptr, FILE_END);
    buffer.Write(more.data(), 100);
    EXPECT_TRUE(buffer.IsFileMode());
    std::vector<std::uint8_t> back(164);
    buffer.SetPointer(0, nullptr, FILE_BEGIN);
    buffer.Read(back.data(), 164);
    EXPECT_TRUE(std::equal(caller.begin(), caller.end(), back.begin()));
    EXPECT_TRUE(std::equal(more.begin(), more.end(), back.begin() + 64));
}

TEST(ByteBuffer, HeapUpToAMegabyteThenVirtualMemory) {
    CBuffer buffer;
    // One pointer's size below 0x100000 is still heap; 0x100000 itself is virtual memory. Growing
    // across that border has to copy, which the last old byte shows below.
    ASSERT_TRUE(buffer.SetSize(0x100000 - sizeof(void*)));
    EXPECT_EQ(buffer.GetKind(), CBuffer::kHeap);
    buffer.Fill(0xA5);
    ASSERT_TRUE(buffer.SetSize(0x100000));
    EXPECT_EQ(buffer.GetKind(), CBuffer::kVirtual);
    EXPECT_EQ(buffer.GetPtr()[0x100000 - sizeof(void*) - 1], 0xA5);  // contents kept
    buffer.Invert();
    EXPECT_EQ(buffer.GetPtr()[0], 0x5A);
    // Size 0 succeeds and leaves a null pointer, and the same object can be sized again
    // afterwards.
    EXPECT_TRUE(buffer.SetSize(0));
    EXPECT_EQ(buffer.GetPtr(), nullptr);
    EXPECT_TRUE(buffer.SetSize(10));
    EXPECT_NE(buffer.GetPtr(), nullptr);

    CUIntBuffer counters;
    ASSERT_TRUE(counters.SetCount(3));
    // AddBytes adds to what the counters hold, so they must start from zero.
    counters.Clear();
    const std::uint8_t bytes[] = {200, 100, 255, 7};
    // There are three counters for four bytes, so the 7 is dropped: 2 * (200 + 100 + 255) = 1110.
    // ToBytes likewise stops after three and keeps the low byte, 400 becoming 144 rather than
    // being capped at 255.
    counters.AddBytes(bytes, 4);
    counters.AddBytes(bytes, 4);
    EXPECT_EQ(counters.Sum(), 1110u);
    std::uint8_t low[4] = {};
    EXPECT_EQ(counters.ToBytes(low, 4), 3u);
    EXPECT_EQ(low[0], 400 & 0xFF);
}

TEST(VlmFile, ClosedNamedFilesAndRemovedRanges) {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "vlmfile";
    const std::string path = folder + "\\data.bin";

    CVlmFile bare("plain.bin");
    char buffer[MAX_PATH];
    EXPECT_STREQ(bare.GetFolder(buffer), "");
    char byte = 0;
    // A name that cannot be opened gives 0 bytes and size 0 instead of an exception.
    CVlmFile missing((folder + "\\missing.bin").c_str());
    EXPECT_EQ(missing.Read(&byte, 1), 0u);
    EXPECT_EQ(missing.GetSize(), 0u);

    CVlmFile file;
    file.SetCreateAlways();
    ASSERT_NE(file.Open(path.c_str()), nullptr);  // creates the folder too
    EXPECT_STREQ(file.GetFolder(buffer), folder.c_str());
    EXPECT_EQ(file.Write("0123456789", 10), 10u);
    // Takes 3 bytes out from offset 2, the digits 234, closes the gap and returns the new length
    // of 7.
    EXPECT_EQ(file.RemoveRange(2, 3, FILE_BEGIN), 7);
    file.Close();

    // No Open call here: size, contents and time are all reached through the name given to the
    // constructor.
    CVlmFile reader(path.c_str());
    EXPECT_EQ(reader.GetSize(), 7u);
    char text[8] = {};
    EXPECT_EQ(reader.Read(text, 7), 7u);
    EXPECT_STREQ(text, "0156789");
    EXPECT_NE(reader.GetTime(), nullptr);
    ::DeleteFileA(path.c_str());
    ::RemoveDirectoryA(folder.c_str());
}
