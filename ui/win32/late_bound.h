#pragma once

#include <windows.h>

namespace ui::win32 {

// A function of a system DLL looked up when the program runs, for one that older Windows
// versions lack or one only some runs need: null where the DLL or the function is missing.
// Through void (*)(), the one function pointer type every other converts to without a warning.
template<typename Function> Function lateBound(HMODULE module, const char *name) {
    if (!module)
        return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

} // namespace ui::win32
