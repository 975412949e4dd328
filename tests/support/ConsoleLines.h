// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <utility>

// Tavrin's console lines as it must write them, without the newline, and
// what a test may expect of a line it cannot know to the byte.
namespace lines {

// "KEY k down" or "KEY k up", the key's byte as it came.
std::string key(char k, bool pressed);
// " mousePos = ( x, y )  color = ( r, g, b, a )"
std::string probe(int x, int y, int r, int g, int b, int a);
// "( x, y )": the view offset in the stream's default formatting, from the
// same float arithmetic as the viewer's pan.
std::string pan(float viewX, float viewY);
// The pan for a drag of this many pixels: 0.004 per pixel as a float,
// times 60 in double precision, rounded to float, as the viewer pans.
inline float panStep(int pixels) { return static_cast<float>(pixels * 0.004f * 60.0); }
// Reads the two numbers of a line shaped exactly like a pan line.
bool readPan(const std::string& line, float& x, float& y);

// Reads the four colour bytes of a line shaped exactly like a probe line
// at (x, y).
bool readProbe(const std::string& line, int x, int y, unsigned (&bytes)[4]);

// What one line must be.
struct Expected {
    enum class Kind { exact, probeAt, anyPan, nearPan, panRun };
    Kind kind = Kind::exact;
    std::string text;  // exact; nearPan, panRun: the exact pan line it is near
    int x = -1;        // probeAt: the position, any colour bytes
    int y = -1;

    static Expected exactly(std::string line) { return {Kind::exact, std::move(line), -1, -1}; }
    static Expected probeAt(int x, int y) { return {Kind::probeAt, "", x, y}; }
    static Expected anyPan() { return {Kind::anyPan, "", -1, -1}; }
    static Expected nearPan(std::string line) { return {Kind::nearPan, std::move(line), -1, -1}; }
    // One or more pan lines, the last near this one: a drag whose motion
    // the system merges where it piles up, as Windows does.
    static Expected panRun(std::string last) { return {Kind::panRun, std::move(last), -1, -1}; }
};

// How far two sums of the same motion may part when it is split into other
// steps: the float's rounding over the offsets reached, and the last digit
// printed. A thousandth of a unit, where one pixel of motion is 0.24.
double rounding(double v);

// Why the line is not what is expected, or "" when it is. A line of a
// panRun is any pan line.
std::string whyNot(const Expected& want, const std::string& got);
// Whether a line that matches `want` also ends it: true but for a panRun,
// which ends at the line near its last.
bool ends(const Expected& want, const std::string& got);

}  // namespace lines
