#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// A set of measurements in one unit, read as nearest-rank percentiles.
class Samples {
public:
    void Add(double value) { values_.push_back(value); }
    void Add(const Samples &more) { values_.insert(values_.end(), more.values_.begin(), more.values_.end()); }
    std::size_t Count() const { return values_.size(); }

    // p in [0, 100]; 0 when there is nothing to rank.
    double Percentile(double p) const
    {
        if (values_.empty())
            return 0;
        std::vector<double> sorted = values_;
        std::sort(sorted.begin(), sorted.end());
        auto rank = static_cast<std::size_t>(p / 100.0 * static_cast<double>(sorted.size() - 1) + 0.5);
        return sorted[std::min(rank, sorted.size() - 1)];
    }
    double Max() const { return values_.empty() ? 0 : *std::max_element(values_.begin(), values_.end()); }

private:
    std::vector<double> values_;
};
