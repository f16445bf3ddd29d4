#pragma once
// The front end through which the GUI library and the job runner scan and configure the scanner.
// It owns a TWAIN driver object and a scan thread with a hidden window "Lmr Scan Thread"; every
// TWAIN call runs on that thread, and the owner's requests reach it as window messages. Results
// come back as return values and as notifications to the owner's main window (ScanDriver.h).
// Each front end's window serves its own driver, so front ends of one process keep apart.

#include <windows.h>

#include <string>
#include <vector>

#include "enrollui/twain/TwainDriver.h"

namespace lmr {

class CScanThread;

class CScan {
public:
    /// Returns once the scan thread has its window and has opened the source manager.
    /// Page and batch notifications go to `mainWindow`.
    explicit CScan(HWND mainWindow, ClientVariant variant = {});
    virtual ~CScan();
    CScan(const CScan&) = delete;
    CScan& operator=(const CScan&) = delete;

    BOOL Probe(const char* productName, BOOL showError);
    void SetScanOptions(BOOL logOn, int mechanism);
    void SetSourceName(const char* name);
    std::string GetSourceName();
    void ScanStart(HWND window);
    void ScanPageStart(HWND window);
    void ScanMultiStream(HWND window);
    void ScanStop();
    void ScanCancel();
    LRESULT ScannerSetting(HWND window, int disableItems);
    int ScannerSelect(HWND window);
    void ReleaseDriver();
    void ReleaseImage(HANDLE image);
    void StoreSetting(const char* file);
    void RestoreSetting(const char* file);
    void SetCompType(BOOL jpeg, int quality);
    void SetDivision(int columns, int rows, int orderOption);
    void SetCustom8100(int value);
    void SetYieldSwitch(BOOL ownYield);

    BOOL IsScannerDessa();
    BOOL IsScannerQuendal();
    BOOL IsScannerVarnox();
    BOOL IsScannerTirsel();
    BOOL IsScannerPombrey();

    LRESULT SetFeeder(int code);
    LRESULT GetFeeder(int* out);
    LRESULT SetImageType(int code);
    LRESULT GetImageType(int* out);
    LRESULT SetResolution(int dpi);
    LRESULT GetResolution(int* out);
    BOOL SetPageSize(int code);
    BOOL GetPageSize(int* out);
    int GetEnumPageSize(std::vector<int>* list);
    LRESULT SetJobControl(int value);
    LRESULT GetJobControl(int* out);
    LRESULT GetEnumJobControl(std::vector<int>* list);
    LRESULT GetEnumJobControlAll(std::vector<int>* list);
    BOOL SetJobControlDialog(HWND window, const char* title);
    LRESULT SetFeedingOption(int value);
    LRESULT GetFeedingOption(int* out);
    LRESULT SetJobSeparator(int value);
    LRESULT GetJobSeparator(int* out);
    LRESULT SetJobSepType(int value);
    LRESULT GetJobSepType(int* out);
    LRESULT SetDropOut(int code);
    LRESULT GetDropOut(int window, int* out);
    LRESULT SetMultiStream(const MultiStreamRecord* record);
    LRESULT SetDisableItem(int flag);
    LRESULT SetCCapability(int capability, std::int32_t value);
    LRESULT GetCCapability(int capability, std::int32_t* out);
    LRESULT SetTagLong(int tag, int index, std::int32_t value);
    LRESULT GetTagLong(int tag, int index, std::int32_t* out);
    LRESULT SetTagAscii(int tag, const char* text);
    LRESULT GetTagAscii(int tag, int length, char* out);

    enum class List {
        ImageTypes,
        Resolutions,
        ResolutionsAll,
        DropOuts,
        JobControls,
        JobControlsAll,
        Feeders
    };
    /// Copies one of the driver's cached choice lists; answers the current index stored with it.
    int CopyList(List which, std::vector<int>& out);
    int CopyHalftones(std::vector<std::string>& out);
    /// Asks the source for the current value of the list's setting and answers its position in
    /// the cached list, 0 when the list does not hold it.
    int CurrentPosition(List which);
    /// 0 black and white, 1 gray, 2 colour, from the current image type.
    int GetImageClass();

    HWND ScanWindow() const;
    CTwainDriver* Driver() const { return m_pScanDriver; }

private:
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void StartScan(const char* trace, UINT message, HWND window, bool paintFirst);
    BOOL IsModel(const char* trace, std::initializer_list<const char*> names);

    CScanThread* m_pScanThread = nullptr;
    CTwainDriver* m_pScanDriver = nullptr;
    int m_protocol = 0;  // always TWAIN
};

}  // namespace lmr
