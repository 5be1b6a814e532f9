// The balance simulator's pace: whole business days (the careful player, the shipped title data, the
// default 1/60 s frame) per second of wall time, on one core and with one game per core.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/sim/Policy.h"
#include "app/sim/Runner.h"
#include "benchmarks/support/Summary.h"

namespace {

/// Days per second of `games` games of `days` days, `jobs` at a time.
double DaysPerSecond(int games, int days, int jobs) {
    RunOptions options;
    options.first.policy = *Policy::Named("careful");
    options.first.seed = 1;
    options.first.days = days;
    options.games = games;
    options.jobs = jobs;
    const auto start = std::chrono::steady_clock::now();
    RunResult result = RunGames(options, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const std::string& failure : result.failures) {
        std::fprintf(stderr, "sim: %s\n", failure.c_str());
    }
    return static_cast<double>(result.days.size()) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    constexpr int kDays = 10;
    bench::Summary("sim_days_per_s", DaysPerSecond(1, kDays, 1), "days/s");
    bench::Summary("sim_days_per_s_jobs", DaysPerSecond(cores, kDays, cores), "days/s");
    std::printf("sim: %d day(s) per game; %d core(s) for the second figure\n", kDays, cores);
    benchmark::Shutdown();
    return 0;
}
