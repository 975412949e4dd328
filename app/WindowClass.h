// SPDX-License-Identifier: MIT
#pragma once

// Gives the toolkit's current window the class tavrin / Tavrin, the one a
// dock or task switcher matches to the desktop entry (StartupWMClass) and
// Xwayland takes the app id from; the toolkit sets none. Called right after
// the window is created, so that it goes out with the window's map. Apart
// from main.cpp, whose viewer has a class named as an X type.
void setWindowClass();
