// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point t);

// Samples of one figure, and the summaries the report prints of them.
struct Stats {
    std::vector<double> values;

    double median() const;
    double percentile(double p) const;
    double min() const;
    double max() const;
};

// "median [min–max]" with the given number of decimals.
std::string cell(const Stats& s, int digits);
