// SPDX-License-Identifier: MIT
#pragma once

// Gives the toolkit's current window the class tavrin / Tavrin, the one a
// dock or task switcher matches to the desktop entry (StartupWMClass) and
// Xwayland's compositor takes the app id from; the toolkit sets none.
// Called right after the window is created. Kept apart from main.cpp, whose
// viewer header declares a class that X names as a type.
void setWindowClass();
