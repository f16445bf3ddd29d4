/*
 * Checks how typed values pass between COM VARIANTs, their own storage and a section of an INI
 * file. The first tests put and get VARIANTs and pin down which types a class takes and which
 * HRESULT a refused one gets. The INI tests write four kinds of value to a temporary file, look at
 * its raw text, then read it back into fresh objects of the same names.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "Values.h"
#include "WinRegistry.h"
#include "jobstoretest/Com.h"
#include "jobstoretest/MemoryRegistry.h"

using namespace jobstore;
using jobstoretest::Variant;

namespace {

// GetTempPathA ends its answer with a backslash, so the name is appended directly. The path has to
// be complete, because the Windows profile functions look for a bare file name in the Windows
// directory.
std::string TempIni() {
    char folder[MAX_PATH];
    ::GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + "values-test.ini";
}

}  // namespace

TEST(NumberValues, ConvertByTheirDeclaredType) {
    CRegNumberValue small("pdf_CompRate", VT_I2, 70000);
    Variant got;
    ASSERT_EQ(small.GetVariant(&got), S_OK);
    EXPECT_EQ(got.Raw().vt, VT_I2);
    // Only the low 16 bits fit VT_I2: 70000 - 65536 = 4464.
    EXPECT_EQ(got.Raw().iVal, 4464);

    ASSERT_EQ(small.PutVariant(*Variant::I2(-1)), S_OK);
    EXPECT_EQ(small.Value(), -1);
    VARIANT truth{};
    truth.vt = VT_BOOL;
    // VARIANT_TRUE is -1 in COM, so a stored truth reads back as -1 and not as 1.
    truth.boolVal = VARIANT_TRUE;
    ASSERT_EQ(small.PutVariant(truth), S_OK);
    EXPECT_EQ(small.Value(), -1);
    EXPECT_EQ(small.PutVariant(*Variant::Text(L"1")), E_INVALIDARG);
    EXPECT_EQ(small.GetVariant(nullptr), E_INVALIDARG);

    CRegNumberValue large("MailSize", VT_I4, 5);
    ASSERT_EQ(large.PutVariant(*Variant::I2(10)), S_OK);
    Variant wide;
    ASSERT_EQ(large.GetVariant(&wide), S_OK);
    EXPECT_EQ(wide.Raw().vt, VT_I4);
    EXPECT_EQ(wide.Raw().lVal, 10);
}

TEST(StringValues, TakeOnlyBstrsAndAnswerOutOfMemoryOtherwise) {
    CRegStringValue title("title");
    EXPECT_EQ(title.PutVariant(*Variant::I4(1)), E_OUTOFMEMORY);
    VARIANT nullText{};
    nullText.vt = VT_BSTR;
    ASSERT_EQ(title.PutVariant(nullText), S_OK);
    // COM treats a null BSTR as an empty string, so it is taken here and not refused.
    EXPECT_EQ(title.Text(), "");
    ASSERT_EQ(title.PutVariant(*Variant::Text(L"Invoices")), S_OK);
    Variant got;
    ASSERT_EQ(title.GetVariant(&got), S_OK);
    EXPECT_STREQ(got.Raw().bstrVal, L"Invoices");
    EXPECT_EQ(title.GetVariant(nullptr), E_OUTOFMEMORY);
}

TEST(BinaryValues, RefuseTargetsInUseAndByReferenceArrays) {
    CRegBinaryValue driver("driver");
    Variant empty;
    ASSERT_EQ(driver.GetVariant(&empty), S_OK);
    EXPECT_EQ(empty.Raw().vt, VT_EMPTY);

    SAFEARRAY* array = ::SafeArrayCreateVector(VT_UI1, 0, 3);
    static_cast<unsigned char*>(array->pvData)[0] = 7;
    VARIANT bytes{};
    bytes.vt = VT_ARRAY | VT_UI1;
    bytes.parray = array;
    ASSERT_EQ(driver.PutVariant(bytes), S_OK);
    EXPECT_EQ(driver.Bytes().size(), 3u);

    VARIANT byReference{};
    byReference.vt = VT_ARRAY | VT_UI1 | VT_BYREF;
    // The array behind the pointer is valid, so the refusal can only come from VT_BYREF.
    byReference.pparray = &array;
    EXPECT_EQ(driver.PutVariant(byReference), E_INVALIDARG);
    VARIANT noArray{};
    noArray.vt = VT_ARRAY | VT_I1;
    EXPECT_EQ(driver.PutVariant(noArray), E_INVALIDARG);
    EXPECT_EQ(driver.PutVariant(*Variant::I4(1)), E_INVALIDARG);
    // The refused puts leave the three bytes of the earlier put in place.
    EXPECT_EQ(driver.Bytes().size(), 3u);
    ::SafeArrayDestroy(array);

    Variant text = Variant::Text(L"in use");
    EXPECT_EQ(driver.GetVariant(&text), E_INVALIDARG);
    EXPECT_STREQ(text.Raw().bstrVal, L"in use");
    Variant got;
    ASSERT_EQ(driver.GetVariant(&got), S_OK);
    // Bytes put as VT_UI1 come back as VT_I1, so the check below casts to unsigned char.
    EXPECT_EQ(got.Raw().vt, VT_ARRAY | VT_I1);
    EXPECT_EQ(got.Raw().parray->rgsabound[0].cElements, 3u);
    EXPECT_EQ(static_cast<unsigned char*>(got.Raw().parray->pvData)[0], 7);
}

TEST(IniForm, KeepsEveryKindAndNeverAPasswordInTheClear) {
    const std::string file = TempIni();
    ::DeleteFileA(file.c_str());
    CRegNumberValue number("overwrite", VT_I2, 3);
    CRegStringValue text("save_path", "C:\\scans");
    CRegInvertedStringValue password("password", "s3cret");
    CRegBinaryValue bytes("devmode");
    SAFEARRAY* array = ::SafeArrayCreateVector(VT_UI1, 0, 2);
    static_cast<unsigned char*>(array->pvData)[1] = 0xAB;
    VARIANT held{};
    held.vt = VT_ARRAY | VT_UI1;
    held.parray = array;
    ASSERT_EQ(bytes.PutVariant(held), S_OK);
    ::SafeArrayDestroy(array);
    // The element type is spelled out because the four pointers have different types, from which
    // no list type can be deduced.
    for (CRegValue* value : std::initializer_list<CRegValue*>{&number, &text, &password, &bytes})
        ASSERT_EQ(value->WriteToIni("Job", file), S_OK) << value->Name();

    std::string all;
    if (FILE* in = std::fopen(file.c_str(), "rb")) {
        char buffer[4096];
        all.assign(buffer, std::fread(buffer, 1, sizeof(buffer), in));
        std::fclose(in);
    }
    // Each byte is two hex digits and a space, the last one included. The file was opened in
    // binary mode, so the CR LF is still there to be found.
    EXPECT_NE(all.find("devmode=00 AB \r\n"), std::string::npos) << all;
    EXPECT_NE(all.find("devmode_SIZE=2"), std::string::npos);
    EXPECT_EQ(all.find("s3cret"), std::string::npos);

    // The fresh objects start as 0 or empty, so a match below can only come from the file.
    CRegNumberValue number2("overwrite", VT_I2, 0);
    CRegStringValue text2("save_path");
    CRegInvertedStringValue password2("password");
    CRegBinaryValue bytes2("devmode");
    for (CRegValue* value :
         std::initializer_list<CRegValue*>{&number2, &text2, &password2, &bytes2})
        ASSERT_EQ(value->ReadFromIni("Job", file), S_OK) << value->Name();
    EXPECT_EQ(number2.Value(), 3);
    EXPECT_EQ(text2.Text(), "C:\\scans");
    EXPECT_EQ(password2.Text(), "s3cret");
    EXPECT_EQ(bytes2.Bytes(), bytes.Bytes());

    ::WritePrivateProfileStringA("Job", "devmode_SIZE", "5", file.c_str());
    // The size line now says 5 while the data line still holds two bytes, so the read has to fail.
    EXPECT_EQ(bytes2.ReadFromIni("Job", file), kBadIniValue);
    ::DeleteFileA(file.c_str());
}

TEST(IniForm, AFailedWriteIsNeverSuccess) {
    CRegStringValue text("save_path", "x");
    // Relies on the machine having no such folder on drive Q.
    EXPECT_TRUE(FAILED(text.WriteToIni("Job", "Q:\\no\\such\\folder\\file.ini")));
}
