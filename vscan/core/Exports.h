#pragma once
// The library's eleven exports, as plain functions: the Windows shell exports them by name, tests
// call them directly. Nothing is thrown out of them.

#include <cstdint>

#include "VirtualScan.h"

extern "C" {
int VLM_STDCALL ExecWrite(const std::uint8_t* cdb, const std::uint8_t* data, std::uint32_t length);
int VLM_STDCALL ExecRead(const std::uint8_t* cdb, std::uint8_t* buffer, std::uint32_t length);
int VLM_STDCALL ExecNone(const std::uint8_t* cdb, std::uint32_t cdbLength);
int VLM_STDCALL CreateVirtualScan();
int VLM_STDCALL DestroyVirtualScan();
int VLM_STDCALL SetSenseData(const std::uint8_t* bytes, std::uint32_t length);
int VLM_STDCALL GetSenseData(std::uint8_t* buffer, std::uint32_t length);
int VLM_STDCALL SetDriverInformation(const vscan::DriverInformation* record);
void VLM_STDCALL SetNotifyErrorInfo(vscan::NotifyErrorProc proc, std::uint32_t user);
void VLM_STDCALL SetSimulationMode(std::uint32_t mode);
std::uint32_t VLM_STDCALL IsSimulationMode();
}
