#pragma once

#include <cstdio>
#include <string>

struct BenchReport;
struct CpuCase;
struct CpuUse;
struct BusyCpuRow;

// Prints the CPU rows: for each placement and paced load, every server's
// CPU beside the bare loop's of the same run, the share of datagrams it
// answered and its context switches a datagram.
class CpuTable {
public:
    explicit CpuTable(std::FILE *out) : out_(out) {}
    void Print(const BenchReport &report);

private:
    void printCase(const CpuCase &c, bool apart);
    void printBusyCpu(const BusyCpuRow &row);
    void server(const std::string &what, const CpuCase &c, const CpuUse &use, const std::string &goal = "");
    void line(const std::string &what, const std::string &rest);
    void columns(const std::string &what, const std::string &cpu, const std::string &ratio, const std::string &answered,
                 const std::string &switches, const std::string &goal);

    std::FILE *out_;
};
