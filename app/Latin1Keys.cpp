// SPDX-License-Identifier: MIT
#include "app/Latin1Keys.h"

#include <windows.h>

namespace {

WNDPROC toolkitProcedure = nullptr;

bool outsideLatin1(WPARAM utf16) { return utf16 > 0xff; }

// Takes the key messages before the toolkit does, while their characters
// can still be had in UTF-16.
LRESULT CALLBACK keyFilter(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
        // TranslateMessage has posted the press's characters by now; the
        // toolkit's GetMessage would take them in the code page.
        const UINT posted = message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
        MSG next;
        while (PeekMessageW(&next, window, posted, posted, PM_NOREMOVE) && outsideLatin1(next.wParam)) {
            PeekMessageW(&next, window, posted, posted, PM_REMOVE);
        }
    } else if (message == WM_KEYUP || message == WM_SYSKEYUP) {
        // The character that the toolkit's ToAscii gives the release, asked
        // for as it asks; flag 4 leaves a pending dead key as it is (Windows
        // 10 1607 and later).
        BYTE state[256];
        WCHAR character[2];
        if (GetKeyboardState(state) && ToUnicode(static_cast<UINT>(wParam), 0, state, character, 2, 4) > 0 &&
            outsideLatin1(character[0])) {
            return 0;
        }
    }
    return CallWindowProcA(toolkitProcedure, window, message, wParam, lParam);
}

}  // namespace

void dropKeysOutsideLatin1() {
    // The toolkit leaves the new window's GL context current.
    HWND window = WindowFromDC(wglGetCurrentDC());
    if (window != nullptr) {
        toolkitProcedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(keyFilter)));
    }
}
