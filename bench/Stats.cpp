// SPDX-License-Identifier: MIT
#include "bench/Stats.h"

#include <algorithm>
#include <cstdio>

// Times intervals and summarises samples. Each summary leaves the stored values in the order they
// were taken, and gives 0 when there are none.
double millisSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double Stats::median() const {
    auto v = values;
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Stats::percentile(double p) const {
    auto v = values;
    std::sort(v.begin(), v.end());
    // The index is cut to a whole number and held to the last element: of five values, 0.5 picks
    // index 2, and 1.0 picks 4 instead of 5.
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

double Stats::min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }

double Stats::max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }

std::string cell(const Stats& s, int digits) {
    char text[96];
    std::snprintf(text, sizeof text, "%.*f [%.*f–%.*f]", digits, s.median(), digits, s.min(), digits, s.max());
    return text;
}
