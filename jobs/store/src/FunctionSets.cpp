#include "JobStore.h"
#include "jobstore/OcrLanguage.h"

namespace jobstore {
namespace {

void AddNumber(std::vector<std::unique_ptr<CRegValue>>& out, const char* name, std::int32_t initial,
               VARTYPE type = VT_I2) {
    out.push_back(std::make_unique<CRegNumberValue>(name, type, initial));
}

}  // namespace

std::int32_t OcrLanguageFromUserLanguage() {
    return OcrLanguageFromLanguageId(::GetUserDefaultLangID());
}

void CJobFunctionSet::AddOwn(std::unique_ptr<CRegValue> value) {
    m_values[value->Name()] = value.get();
    m_owned.push_back(std::move(value));
}

// All sets share one "title" and one "driver": the first set to add one gives it to the job.
void CJobFunctionSet::AddShared(std::unique_ptr<CRegValue> value) {
    auto& shared = m_owner.SharedValues();
    auto it = shared.find(value->Name());
    if (it == shared.end()) it = shared.emplace(value->Name(), std::move(value)).first;
    m_values[it->first] = it->second.get();
}

void CJobFunctionSet::AddSaveValues() {
    std::vector<std::unique_ptr<CRegValue>> values;
    AddNumber(values, "pdf_CompRate", 0);
    AddNumber(values, "pdf_AddOCR", 1);
    AddNumber(values, "pdf_OCRLangID", OcrLanguageFromUserLanguage());
    AddNumber(values, "pdf_MultiPage", 1);
    values.push_back(std::make_unique<CRegInvertedStringValue>("pdf_UserPassword"));
    values.push_back(std::make_unique<CRegInvertedStringValue>("pdf_OwnerPassword"));
    AddNumber(values, "pdf_CryptLevel", 128);
    AddNumber(values, "pdf_Flag", 0);
    AddNumber(values, "tiff_MultiPage", 1);
    AddNumber(values, "tiff_Comp", 1);
    AddNumber(values, "jpeg_Comp", 75);
    values.push_back(std::make_unique<CRegStringValue>("save_path"));
    values.push_back(std::make_unique<CRegStringValue>("filename"));
    AddNumber(values, "overwrite", 0);
    AddNumber(values, "save", 1);
    AddNumber(values, "mypicture", 1);
    AddNumber(values, "filetype", 2);
    values.push_back(std::make_unique<CRegStringValue>("username"));
    values.push_back(std::make_unique<CRegInvertedStringValue>("password"));
    for (auto& value : values) AddOwn(std::move(value));
}

void CJobFunctionSet::BuildValues() {
    AddShared(std::make_unique<CRegStringValue>("title"));
    AddShared(std::make_unique<CRegBinaryValue>("driver"));
    AddOwn(std::make_unique<CRegNumberValue>("function id", VT_I2, m_kind.functionId));
    AddOwn(std::make_unique<CRegStringValue>("function id name", m_kind.setName));
    if (m_kind.saveValues) AddSaveValues();
    if (m_kind.mailValues) {
        AddOwn(std::make_unique<CRegStringValue>("send"));
        AddOwn(std::make_unique<CRegStringValue>("from"));
        AddOwn(std::make_unique<CRegStringValue>("subject"));
        AddOwn(std::make_unique<CRegTextValue>("text"));
    }
    if (m_kind.printerValues) {
        std::vector<std::unique_ptr<CRegValue>> values;
        values.push_back(std::make_unique<CRegBinaryValue>("devmode"));
        values.push_back(std::make_unique<CRegBinaryValue>("devname"));
        values.push_back(std::make_unique<CRegStringValue>("printername"));
        AddNumber(values, "Flags", 0, VT_I4);
        for (const char* name :
             {"nFromPage", "nToPage", "nMinPage", "nMaxPage", "nCopies", "printsize"})
            AddNumber(values, name, 0);
        for (auto& value : values) AddOwn(std::move(value));
    }
    if (m_kind.appPath) AddOwn(std::make_unique<CRegStringValue>("app path"));
}

}  // namespace jobstore
