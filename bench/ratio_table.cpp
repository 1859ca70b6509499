/*
 * Turns benchmark runs into a table of time ratios. As results arrive, ReportRuns files each
 * repetition's seconds per iteration, or its failure, under the case's name; printTable then
 * divides the median of a row's case by that of its reference. Names are the only link between the
 * two, so a row must spell them as they were registered, and the table is complete only after the
 * runs are done.
 */
#include "ratio_table.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// Why a run failed, if it did. Google Benchmark 1.8 replaced a run's error flag and message with
// a skip state and message, an error being one kind of skip; each release has one of the two, and
// only the overload for the members that it has takes part.
template <typename R>
auto failure(const R& run) -> decltype(run.error_occurred, std::optional<std::string>()) {
    return run.error_occurred ? std::optional<std::string>(run.error_message) : std::nullopt;
}

template <typename R>
auto failure(const R& run) -> decltype(run.skipped, std::optional<std::string>()) {
    using Skipped = decltype(run.skipped);
    return run.skipped == Skipped::SkippedWithError ? std::optional<std::string>(run.skip_message)
                                                    : std::nullopt;
}

// Takes a copy because sorting reorders it. The list must not be empty; an even count averages the
// middle two, so {1, 2, 4, 10} gives (2 + 4) / 2 = 3.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Times from nanoseconds to seconds, with the unit that keeps them readable.
std::string readableTime(double seconds) {
    char text[32];
    // Each limit belongs to the larger unit: 0.001 s prints as 1.000 ms, 0.0005 s as 500.000 us.
    if (seconds >= 1e-3) {
        std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
    } else if (seconds >= 1e-6) {
        std::snprintf(text, sizeof text, "%.3f us", seconds * 1e6);
    } else {
        std::snprintf(text, sizeof text, "%.1f ns", seconds * 1e9);
    }
    return text;
}

}  // namespace

RatioReporter::RatioReporter()
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // Aggregates such as the mean would otherwise count as further repetitions.
        if (run.run_type != Run::RT_Iteration) {
            continue;
        }
        // The function name lacks suffixes such as /process_time, so it equals the registered name
        // that the rows use.
        const std::string& name = run.run_name.function_name;
        if (std::optional<std::string> message = failure(run)) {
            failures_.push_back(name + ": " + *message);
        } else if (run.iterations > 0) {
            // Wall-clock cases carry real_time in their time type; the rest use CPU time. Both are
            // totals over the run: 0.5 s in 100 iterations is stored as 0.005.
            double seconds = run.run_name.time_type.find("real_time") != std::string::npos
                                 ? run.real_accumulated_time
                                 : run.cpu_accumulated_time;
            secondsPerIteration_[name].push_back(seconds / static_cast<double>(run.iterations));
        }
    }
}

bool RatioReporter::printTable(std::ostream& out, const std::vector<RatioRow>& rows) const {
    for (const std::string& failure : failures_) {
        out << "FAILED " << failure << "\n";
    }
    char line[256];
    std::snprintf(line, sizeof line, "\n%-34s %-34s %12s %12s %9s\n", "case", "reference",
                  "case time", "ref. time", "ratio");
    out << line;
    for (const RatioRow& row : rows) {
        auto found = secondsPerIteration_.find(row.caseName);
        auto reference = secondsPerIteration_.find(row.referenceName);
        // A side that failed or was filtered out has no entry; dropping its row does not by itself
        // change the result.
        if (found == secondsPerIteration_.end() || reference == secondsPerIteration_.end()) {
            continue;
        }
        double caseSeconds = median(found->second);
        double referenceSeconds = median(reference->second);
        std::snprintf(line, sizeof line, "%-34s %-34s %12s %12s %9.4g\n", row.caseName.c_str(),
                      row.referenceName.c_str(), readableTime(caseSeconds).c_str(),
                      readableTime(referenceSeconds).c_str(), caseSeconds / referenceSeconds);
        out << line;
    }
    return failures_.empty();
}
