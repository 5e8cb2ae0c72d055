// Step times of a long run in constant memory: minimum, average and maximum
// exactly, percentiles from a histogram of 3 significant digits (exact below 1 ms).
#pragma once

#include <cstdint>
#include <vector>

class StepStatistics
{
public:
    StepStatistics();

    void record(double micros);

    uint64_t count() const { return count_; }
    double minimum() const { return count_ ? min_ : 0; }
    double maximum() const { return count_ ? max_ : 0; }
    double average() const { return count_ ? sum_ / count_ : 0; }
    // The smallest bucket bound at or below which the fraction of the steps lie
    // (fraction 0.99 gives p99), never above the maximum; 0 without steps.
    double percentile(double fraction) const;

private:
    static int bucketOf(uint64_t micros);
    static double upperBoundOf(int bucket);

    std::vector<uint64_t> buckets_;
    uint64_t count_ = 0;
    double sum_ = 0;
    double min_ = 0;
    double max_ = 0;
};
