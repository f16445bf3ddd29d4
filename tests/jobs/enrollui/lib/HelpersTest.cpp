// The library's helpers that need no window: settings-text tests, the help file choice, the
// single-byte title check, the template font rule and the file helpers.

#include <gtest/gtest.h>

#include "DriverSettings.h"
#include "Help.h"
#include "enrollui/base/Errors.h"
#include "enrollui/base/LocalDialog.h"
#include "enrollui/base/Services.h"
#include "testsupport/Watcher.h"

using namespace enrollui;

// Binary needs one sample per pixel and one bit per sample, both present. Entries marked (1)
// outweigh the plain ones: 3 with (1)=1 is binary, and 1 with (1)=3 is not. DetectPageTypeApp
// likewise comes before DetectPageType, so its 0 wins over a 1 there, while a 2 counts as on. The
// last text ends at its embedded zero, so its BitsPerSample is not seen.
TEST(DriverSettingsText, TellsBinaryAndDetectingSettings) {
    const struct {
        const char* text;
        bool binary;
        bool detects;
    } cases[] = {
        {"SamplesPerPixel=1\r\nBitsPerSample=1\r\n", true, false},
        {"SamplesPerPixel=3\r\nBitsPerSample=1\r\n", false, false},
        {"SamplesPerPixel=1\r\n", false, false},
        {"SamplesPerPixel=3\r\nSamplesPerPixel(1)=1\r\nBitsPerSample(1)=1\r\n", true, false},
        {"SamplesPerPixel=1\r\nBitsPerSample=1\r\nSamplesPerPixel(1)=3\r\nBitsPerSample(1)=1",
         false, false},
        {"DetectPageType=1\r\n", false, true},
        {"DetectPageTypeApp=0\r\nDetectPageType=1\r\n", false, false},
        {"DetectPageTypeApp=2\r\n", false, true},
        {"SamplesPerPixel=1\r\n\0BitsPerSample=1\r\n", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsBinarySettingsText(c.text), c.binary) << c.text;
        EXPECT_EQ(IsPageTypeDetectionText(c.text), c.detects) << c.text;
    }
}

// 0404 gets the same English file as 0409, while 0804 has one of its own; the two must not be
// merged by their common low byte.
TEST(HelpFile, FollowsTheLanguage) {
    const struct {
        const char* language;
        const char* file;
    } cases[] = {{"0411", "JOB_KITJP.HLP"}, {"0804", "JOB_KITCH.HLP"}, {"0404", "JOB_KITEN.HLP"},
                 {"0c0a", "JOB_KITSP.HLP"}, {"0813", "JOB_KITDU.HLP"}, {"040c", "JOB_KITFR.HLP"},
                 {"0407", "JOB_KITGE.HLP"}, {"0410", "JOB_KITIT.HLP"}, {"0409", "JOB_KITEN.HLP"}};
    for (const auto& c : cases) EXPECT_STREQ(HelpFileFor(c.language), c.file) << c.language;
}

TEST(TitleCheck, FindsDoubleByteCharactersOfTheCodePage) {
    if (!::IsValidCodePage(932)) GTEST_SKIP() << "code page 932 is not installed";
    EXPECT_TRUE(IsSingleByteText("Plain title 29 characters ok.", 932));
    EXPECT_TRUE(IsSingleByteText("\xB1\xB2\xB3", 932));  // half-width katakana are single bytes
    EXPECT_FALSE(IsSingleByteText("ab\x82\xA0", 932));   // a hiragana
}

// The job store limits its texts in bytes of the system code page, not in characters: a text
// that is too long loses what was typed last, just before the caret, whole characters only.
TEST(ByteLimits, CountBytesOfTheCodePageAndCutBeforeTheCaret) {
    if (!::IsValidCodePage(932)) GTEST_SKIP() << "code page 932 is not installed";
    // In the second case the text takes 2 + 2 + 2 = 6 bytes and the limit is 5, so the character
    // before caret 4 goes, leaving 4 bytes and caret 3. In the fourth the character takes two
    // UTF-16 units, so the caret drops from 2 to 0. A caret past the end, 9 in "abc", counts as
    // the end.
    const struct {
        const wchar_t* text;
        std::size_t caret;
        std::size_t limit;
        const wchar_t* kept;
        std::size_t keptCaret;
    } cases[] = {
        {L"ab\u3042\u3044", 4, 6, L"ab\u3042\u3044", 4},  // two hiragana of two bytes each
        {L"ab\u3042\u3044", 4, 5, L"ab\u3042", 3},        // no half character is kept
        {L"\u3042\u3044cd", 2, 4, L"\u3042cd", 1},        // typed in the middle
        {L"\U00020B9Fx", 2, 1, L"x", 0},                  // a pair of units goes as one
        {L"abcdef", 0, 4, L"abcd", 0},                    // nothing before the caret: the end
        {L"abc", 9, 2, L"ab", 2},
    };
    for (const auto& c : cases) {
        // FitToBytes shortens its argument in place and returns the new caret, so each case works
        // on a fresh copy.
        std::wstring text = c.text;
        EXPECT_EQ(FitToBytes(text, c.caret, c.limit, 932), c.keptCaret)
            << testsupport::Narrow(c.text);
        EXPECT_EQ(text, c.kept) << testsupport::Narrow(c.text);
    }
}

TEST(DialogTemplates, GetTheLocalisedFontAndKeepTheirControls) {
    const std::vector<unsigned char> copy = LocalisedTemplate(ResourceModule(), 116, L"Arial", 11);
    ASSERT_FALSE(copy.empty());
    // An extended template starts with a version word followed by the signature 0xFFFF, which a
    // plain DLGTEMPLATE does not have.
    const auto* header = reinterpret_cast<const WORD*>(copy.data());
    ASSERT_EQ(header[1], 0xFFFF);  // DIALOGEX
    const std::wstring face(L"Arial");
    const auto* chars = reinterpret_cast<const wchar_t*>(copy.data());
    // Views the whole template as UTF-16 text. The explicit length keeps the zeros between the
    // strings, so the search reaches the item texts behind the font name.
    const std::wstring all(chars, copy.size() / 2);
    EXPECT_NE(all.find(face), std::wstring::npos);
    EXPECT_EQ(all.find(L"MS Sans Serif"), std::wstring::npos);
    EXPECT_NE(all.find(L"&Job title"), std::wstring::npos) << "the items follow unchanged";
    // An unknown template id gives an empty result, not an exception.
    EXPECT_TRUE(LocalisedTemplate(ResourceModule(), 9999, face, 9).empty());
}

TEST(FileHelpers, MoveBytesBetweenFilesAndVariants) {
    const std::string path = TempFolderPath("enrollui-bytes.dat");
    ASSERT_FALSE(path.empty());
    VARIANT value;
    ::VariantInit(&value);
    // No bytes at all must survive the round trip as an array of zero elements, not as an empty
    // variant.
    ASSERT_EQ(BytesToVariant({}, value), S_OK);
    ASSERT_EQ(SaveVariantToFile(value, path), S_OK);
    ::VariantClear(&value);
    ASSERT_EQ(LoadFileToVariant(path, value), S_OK);
    EXPECT_EQ(value.vt, VT_ARRAY | VT_I1);
    EXPECT_EQ(value.parray->rgsabound[0].cElements, 0u);
    ::VariantClear(&value);
    ASSERT_EQ(BytesToVariant({1, 2, 3}, value), S_OK);
    ASSERT_EQ(SaveVariantToFile(value, path), S_OK);
    ::VariantClear(&value);
    ASSERT_EQ(LoadFileToVariant(path, value), S_OK);
    EXPECT_EQ(VariantBytes(value), (std::vector<std::uint8_t>{1, 2, 3}));
    ::VariantClear(&value);
    ::DeleteFileA(path.c_str());
    // The file has just been deleted: a file that cannot be read is reported by an exception, not
    // by the returned HRESULT.
    EXPECT_THROW(LoadFileToVariant(path, value), TextError);
}

TEST(BackupCheck, NeedsTheScannersKeyInTheFile) {
    const std::string path = TempFolderPath("enrollui-backup.reg");
    // CREATE_ALWAYS replaces the old contents, so each call leaves exactly the given text, and an
    // empty text leaves a file of zero bytes.
    const auto write = [&](const std::string& text) {
        HANDLE file =
            ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        if (!text.empty())
            ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        ::CloseHandle(file);
    };
    write(
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Velmo Electronics Inc.\\QX-410-JobKit]\r\n");
    EXPECT_NO_THROW(CheckBackupFileScanner(path, "QX-410"));
    // The same file fails for another scanner, so finding some JobKit key is not enough; the name
    // has to match.
    EXPECT_THROW(CheckBackupFileScanner(path, "QX-708"), TextError);
    write("");
    EXPECT_THROW(CheckBackupFileScanner(path, "QX-410"), TextError);
    // A file that fills its page has no zero bytes behind it when mapped into memory, so a search
    // has to stop by the file's size and not at a terminator.
    write(std::string(4096, 'x'));  // a whole page, and the key is missing
    EXPECT_THROW(CheckBackupFileScanner(path, "QX-410"), TextError);
    ::DeleteFileA(path.c_str());
}

TEST(RunnerGuard, RefusesWhileTheMutexExistsAndNeverHoldsIt) {
    HANDLE runner = ::CreateMutexW(nullptr, FALSE, L"enrollui-test-runner");
    // A named mutex exists as long as a handle to it is open, owned or not, so this one counts as
    // a running job although nobody has acquired it.
    EXPECT_THROW(CheckJobNotRunning("enrollui-test-runner"), TextError);
    ::CloseHandle(runner);
    EXPECT_NO_THROW(CheckJobNotRunning("enrollui-test-runner"));
    // Opening fails only if the check before it left no handle behind; a handle kept there would
    // make the next check see a running job.
    HANDLE again = ::OpenMutexW(SYNCHRONIZE, FALSE, L"enrollui-test-runner");
    EXPECT_EQ(again, nullptr);
    // An empty name means there is no mutex to look for, and the check passes.
    EXPECT_NO_THROW(CheckJobNotRunning(""));
}
