#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "benchmarks/support/Summary.h"

namespace bench {

/// The console reporter that also keeps the real time per iteration of every run, by benchmark
/// name, so a suite can turn its key runs into summary lines after RunSpecifiedBenchmarks.
class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                perIteration_[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    /// Writes `name: time x factor unit` for a benchmark that ran (time in the run's own unit);
    /// nothing when it was filtered out.
    void Summarise(const std::string& benchmarkName, const std::string& name, const std::string& unit,
                   double factor = 1) const {
        if (auto it = perIteration_.find(benchmarkName); it != perIteration_.end()) {
            Summary(name, it->second * factor, unit);
        }
    }

private:
    std::map<std::string, double> perIteration_;
};

}  // namespace bench
