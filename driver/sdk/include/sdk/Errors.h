#pragma once
// Driver error codes. A driver error travels as a thrown int and reaches the host as a message
// result (packed with the host's extended code, see HandleMessage).

namespace sdk {

inline constexpr int PIX_ERR_NOPAGE = -4401;        // feeder empty
inline constexpr int PIX_ERR_BADSCANPARAM = -4408;  // the scanner or driver refused a parameter
inline constexpr int PIX_ERR_TIMEOUT = -4410;
inline constexpr int PIX_ERR_PAPERJAM = -4426;
inline constexpr int PIX_ERR_SOFTWARE = -4433;  // the driver met a state it does not expect
inline constexpr int PIX_ERR_DEVICEBUSY = -4437;
inline constexpr int PIX_ERR_BATCHSEP = -4464;  // a batch separator: the scan goes on
inline constexpr int PIX_ERR_NOMEM = -4500;
inline constexpr int PIX_ERR_PARAM = -4501;
inline constexpr int PIX_ERR_NOTAG = -4502;  // no such tag, or a tag without values yet
inline constexpr int PIX_ERR_NOTEMPFILE = -4510;
inline constexpr int PIX_ERR_WRITE = -4512;
inline constexpr int PIX_ERR_SEEK = -4517;
inline constexpr int PIX_ERR_ENDZONE = -4522;  // normal end of a page's data
inline constexpr int PIX_ERR_UNKNOWN = -4523;
inline constexpr int PIX_ERR_CANCEL = -4526;
inline constexpr int PIX_ERR_NODEVICE = -4536;  // device not found or driver not configured
inline constexpr int PIX_ERR_DRIVERBUSY = -4539;
inline constexpr int PIX_ERR_PANELLOCKED = -4542;
inline constexpr int PIX_ERR_READBEYOND = -4546;
inline constexpr int PIX_ERR_ASPIPENDING = -4556;
inline constexpr int PIX_ERR_ASPIABORTED = -4557;
inline constexpr int PIX_ERR_ASPIBADCMD = -4558;
inline constexpr int PIX_ERR_ASPIBADHA = -4559;
inline constexpr int PIX_ERR_ASPINODEVICE = -4560;
inline constexpr int PIX_ERR_SCSISTATUS = -4561;
inline constexpr int PIX_ERR_RESERVATION = -4579;
inline constexpr int PIX_ERR_STACKSHARED = -4587;
inline constexpr int PIX_ERR_UNLOCK = -4629;  // unlock without a lock
inline constexpr int PIX_ERR_LOCKTIMEOUT = -4630;
inline constexpr int PIX_ERR_NETCONNECT = -4640;
inline constexpr int PIX_ERR_NETQUIET = -4646;
inline constexpr int PIX_ERR_NOSHARE = -4648;
inline constexpr int PIX_ERR_NOPRESET = -4680;
inline constexpr int PIX_ERR_NOPRESETPATH = -4681;
inline constexpr int PIX_ERR_PRESETIMPORT = -4683;
inline constexpr int PIX_ERR_NOLIBRARY = -4702;
inline constexpr int PIX_ERR_BADLIBRARY = -4703;

}  // namespace sdk
