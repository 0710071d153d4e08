/*
 * Reduces a list of samples to one figure; median and p90 both go through percentile, and an empty
 * list gives 0.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <vector>

namespace bench {

// The value below which the given fraction of the samples lie (nearest
// rank); 0 for no samples.
inline double percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) {
        return 0.0;
    }
    std::sort(samples.begin(), samples.end());
    // Ten samples at 0.9 give rank 9, the ninth smallest. Four at 0.5 give rank 2, the lower
    // middle one, with no averaging. The clamp keeps a fraction of 0 from indexing before the
    // start.
    const auto rank =
        static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(samples.size())));
    return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

inline double median(const std::vector<double>& samples) {
    return percentile(samples, 0.5);
}
inline double p90(const std::vector<double>& samples) {
    return percentile(samples, 0.9);
}

inline double mean(const std::vector<double>& samples) {
    if (samples.empty()) {
        return 0.0;
    }
    return std::accumulate(samples.begin(), samples.end(), 0.0) /
           static_cast<double>(samples.size());
}

}  // namespace bench
