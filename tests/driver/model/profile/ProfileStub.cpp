// A panel library that offers only the integer profile read, and answers it from its own store.

#include <windows.h>

extern "C" int WINAPI GetPixProfileInt(const char*, const char*, int def) { return def + 4000; }
