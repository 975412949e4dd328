// SPDX-License-Identifier: MIT
#include "tests/support/ConsoleLines.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace lines {

namespace {

// A reason built with <<, handed back as a string.
struct text {
    std::ostringstream out;
    template <typename T>
    text& operator<<(const T& v) {
        out << v;
        return *this;
    }
    // Implicit, so that a `return text() << ...` chain, which ends as a text&, turns into the
    // std::string the caller returns.
    operator std::string() const { return out.str(); }
};

}  // namespace

std::string key(char k, bool pressed) { return std::string("KEY ") + k + (pressed ? " down" : " up"); }

std::string probe(int x, int y, int r, int g, int b, int a) {
    std::ostringstream line;
    line << " mousePos = ( " << x << ", " << y << " )  color = ( " << r << ", " << g << ", " << b << ", " << a
         << " )";
    return line.str();
}

// Default stream formatting keeps six significant digits, so 1234.567 is written as 1234.57;
// rounding() allows for that loss.
std::string pan(float viewX, float viewY) {
    std::ostringstream line;
    line << "( " << viewX << ", " << viewY << " )";
    return line.str();
}

bool readPan(const std::string& line, float& x, float& y) {
    int end = 0;
    // A blank in the scan format matches any run of white space, even none, so the separators are
    // checked first. %n is reached only after the closing bracket: "( 1, 2" still converts two
    // numbers but leaves end at 0 and fails.
    return line.rfind("( ", 0) == 0 && line.find(", ") != std::string::npos &&
           std::sscanf(line.c_str(), "( %f, %f )%n", &x, &y, &end) == 2 && end == static_cast<int>(line.size());
}

bool readProbe(const std::string& line, int x, int y, unsigned (&bytes)[4]) {
    const std::string head = " mousePos = ( " + std::to_string(x) + ", " + std::to_string(y) + " )  color = ( ";
    int end = 0;
    if (line.compare(0, head.size(), head) != 0 ||
        std::sscanf(line.c_str() + head.size(), "%u, %u, %u, %u )%n", &bytes[0], &bytes[1], &bytes[2], &bytes[3],
                    &end) != 4 ||
        head.size() + static_cast<std::size_t>(end) != line.size()) {
        return false;
    }
    for (unsigned b : bytes) {
        // %u accepts a sign, so "-1" wraps to a huge value and is turned away here, before the
        // casts to int.
        if (b > 255) {
            return false;
        }
    }
    // As the stream writes them: plain decimals, one space apart.
    return line == probe(x, y, static_cast<int>(bytes[0]), static_cast<int>(bytes[1]), static_cast<int>(bytes[2]),
                         static_cast<int>(bytes[3]));
}

// Two units in the sixth significant digit, plus 0.001. For 123.456 the logarithm's floor is 2,
// the unit 10^-3 and the result 0.003. Zero has no finite logarithm and is given the unit of 1.
double rounding(double v) {
    return 1e-3 + 2 * (v == 0 ? 1e-5 : std::pow(10.0, std::floor(std::log10(std::abs(v))) - 5));
}

// whyNot() accepts any pan line within a panRun; only one near want.text ends the run. Every other
// kind ends at once, matched or not.
bool ends(const Expected& want, const std::string& got) {
    return want.kind != Expected::Kind::panRun || whyNot(Expected::nearPan(want.text), got).empty();
}

// An empty result means the line matches.
std::string whyNot(const Expected& want, const std::string& got) {
    float gx = 0;
    float gy = 0;
    switch (want.kind) {
        case Expected::Kind::exact:
            if (got == want.text) {
                return "";
            }
            return text() << "expected \"" << want.text << "\", got \"" << got << "\"";
        case Expected::Kind::anyPan:
        case Expected::Kind::panRun:
            if (readPan(got, gx, gy)) {
                return "";
            }
            return text() << "expected a pan line, got \"" << got << "\"";
        case Expected::Kind::nearPan: {
            float wx = 0;
            float wy = 0;
            // Both sides are parsed, so a want.text that is no pan line matches nothing.
            if (readPan(want.text, wx, wy) && readPan(got, gx, gy) && std::abs(gx - wx) <= rounding(wx) &&
                std::abs(gy - wy) <= rounding(wy)) {
                return "";
            }
            return text() << "expected \"" << want.text << "\" to its rounding, got \"" << got << "\"";
        }
        case Expected::Kind::probeAt: {
            unsigned bytes[4];
            if (readProbe(got, want.x, want.y, bytes)) {
                return "";
            }
            return text() << "expected a probe line at (" << want.x << ", " << want.y << "), got \"" << got << "\"";
        }
    }
    return text() << "unknown expectation";
}

}  // namespace lines
