/*
 * Collects step times. record keeps min, max, sum and count exactly and adds the step's whole
 * microseconds to one of 10000 counters (1000 + 900 × 10). percentile adds up the counters in
 * order until it reaches the rank asked for, and reports that bucket's upper bound through
 * upperBoundOf.
 */
#include "stepstatistics.h"

#include <algorithm>
#include <cmath>

namespace {
// Bucket 0..999: one microsecond each. Then per power of ten 900 buckets of
// 1 % width: 1000..9990 µs in steps of 10, 10000..99900 in steps of 100, ...
constexpr int exactBuckets = 1000;
constexpr int bucketsPerDecade = 900;
constexpr int decades = 10; // up to 10^13 µs, far beyond any step
} // namespace

StepStatistics::StepStatistics() : buckets_(exactBuckets + bucketsPerDecade * decades, 0) {}

int StepStatistics::bucketOf(uint64_t micros)
{
    if (micros < exactBuckets)
        return static_cast<int>(micros);
    int decade = 0;
    uint64_t step = 1;
    // The divisor grows until fewer than 1000 units remain. For 12345 µs, step becomes 100 and
    // decade 2, so the bucket is 1000 + 900 + 123 − 100 = 1923. Larger values are clamped to the
    // last bucket.
    while (micros / step >= exactBuckets) {
        step *= 10;
        ++decade;
    }
    const int bucket = exactBuckets + (decade - 1) * bucketsPerDecade + static_cast<int>(micros / step) - 100;
    return std::min(bucket, exactBuckets + bucketsPerDecade * decades - 1);
}

double StepStatistics::upperBoundOf(int bucket)
{
    if (bucket < exactBuckets)
        return bucket;
    const int decade = (bucket - exactBuckets) / bucketsPerDecade + 1;
    const int mantissa = (bucket - exactBuckets) % bucketsPerDecade + 100;
    // The inverse of bucketOf: for bucket 1923, decade 2 and mantissa 123 give 124 × 100 − 1 =
    // 12399 µs.
    return (mantissa + 1) * std::pow(10.0, decade) - 1;
}

void StepStatistics::record(double micros)
{
    micros = std::max(0.0, micros);
    // The first sample sets both min and max. Negative times are counted as 0.
    min_ = count_ ? std::min(min_, micros) : micros;
    max_ = count_ ? std::max(max_, micros) : micros;
    sum_ += micros;
    ++count_;
    ++buckets_[bucketOf(static_cast<uint64_t>(micros))];
}

double StepStatistics::percentile(double fraction) const
{
    if (!count_)
        return 0;
    // For 0.99 of 250 steps, rank is ceil(247.5) = 248. Rank 0 is treated as 1, so fraction 0
    // gives the lowest filled bucket.
    const auto rank = static_cast<uint64_t>(std::ceil(fraction * static_cast<double>(count_)));
    uint64_t seen = 0;
    for (std::size_t bucket = 0; bucket < buckets_.size(); ++bucket) {
        seen += buckets_[bucket];
        if (seen >= std::max<uint64_t>(rank, 1))
            return std::min(upperBoundOf(static_cast<int>(bucket)), max_);
    }
    return max_;
}
