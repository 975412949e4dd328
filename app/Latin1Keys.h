// SPDX-License-Identifier: MIT
#pragma once

// Windows only: keeps from the toolkit's current window the keys whose
// character has no Latin-1 byte, so that they print nothing, as on X and in
// the browser. The toolkit's window is an ANSI one: it takes a key's
// character in a code page, where one that the page lacks arrives as '?' or
// a look-alike (Greek alpha as 'a', ł as 'l'), and asks for the released
// key's character with ToAscii, in the same way. Called right after the
// window is created.
void dropKeysOutsideLatin1();
