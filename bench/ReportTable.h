#pragma once

#include <cstdio>
#include <string>

struct BenchReport;

// Prints the in-process results side by side, with the ratios to the
// reference loop and whether each goal is met.
class ReportTable {
public:
    explicit ReportTable(std::FILE *out) : out_(out) {}
    void Print(const BenchReport &report);

private:
    void row(const std::string &what, const std::string &reference, const std::string &form,
             const std::string &ratio = "", const std::string &goal = "");

    std::FILE *out_;
};
