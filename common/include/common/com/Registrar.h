#pragma once
// Registration of a COM server from registry scripts in its resources (type "REGISTRY") and of its
// type library (TYPELIB resource 1).
//
// A script names keys in nested blocks below a root (HKCR, HKCU or HKLM):
//
//   HKCR
//   {
//       Thing.Thing.1 = s 'Thing Class'
//       {
//           CLSID = s '{...}'
//       }
//       NoRemove CLSID
//       {
//           ForceRemove {...} = s 'Thing Class'
//           {
//               InprocServer32 = s '%MODULE%'
//               {
//                   val ThreadingModel = s 'Apartment'
//               }
//           }
//       }
//   }
//
// "= s 'text'" sets the key's default value and "val Name = s 'text'" a named one (d and a decimal
// number for a DWORD). Registering creates every key; ForceRemove deletes a key with its subkeys
// first. Unregistering deletes every key with its subkeys, except NoRemove keys, whose blocks are
// walked instead. %MODULE% stands for the module's full path; a quote inside a text is written ''.

#include <windows.h>

#include <initializer_list>

namespace qx::com {

/// Runs script `id` of `module`; answers an HRESULT. A malformed script is E_UNEXPECTED and
/// changes nothing.
HRESULT RunRegistryScript(HMODULE module, UINT id, bool install) noexcept;

/// Registers the type library of the module's TYPELIB resource 1, or removes its registration.
HRESULT RegisterModuleTypeLibrary(HMODULE module, bool install) noexcept;

/// DllRegisterServer of a module: its type library, then each script in turn; stops at the first
/// failure and answers it.
HRESULT RegisterServer(HMODULE module, std::initializer_list<UINT> scripts) noexcept;
/// DllUnregisterServer of a module: removes what every script names, then the type library's
/// registration, going on past failures. Answers the last failing script's HRESULT, else the type
/// library's.
HRESULT UnregisterServer(HMODULE module, std::initializer_list<UINT> scripts) noexcept;

}  // namespace qx::com
