// Collects the benchmark's timings and prints each case as a ratio to its reference case.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

// One row of the table: a case, and the case its time is divided by; both by registered name.
struct RatioRow {
    std::string caseName;
    std::string referenceName;
};

// The console report, plus every repetition's real time per iteration kept by case name.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Colours only on a terminal, so a saved or piped report stays plain text.
    RatioReporter();
    void ReportRuns(const std::vector<Run>& runs) override;

    // Prints the cases that failed, then one line per row whose two sides both ran: the median
    // time of each side, and their ratio. False when a case failed.
    bool printTable(std::ostream& out, const std::vector<RatioRow>& rows) const;

  private:
    std::map<std::string, std::vector<double>> secondsPerIteration_;
    std::vector<std::string> failures_;
};
