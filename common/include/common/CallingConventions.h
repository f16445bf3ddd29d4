#pragma once
// Calling conventions of the platform libraries' entries. The 32-bit libraries were built with
// explicit conventions that callers must match; 64-bit Windows and the native tests have one
// convention only, so the markers are empty there.

#ifndef QX_CDECL
#if defined(_WIN32) && !defined(_WIN64)
#define QX_CDECL __cdecl
#else
#define QX_CDECL
#endif
#endif

#ifndef QX_STDCALL
#if defined(_WIN32) && !defined(_WIN64)
#define QX_STDCALL __stdcall
#else
#define QX_STDCALL
#endif
#endif
