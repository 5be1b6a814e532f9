// bungeo-sim: plays business days of the real game headless under a scripted player and writes one
// JSON line per day (see docs/balance.md for what the runs say).

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

#include "app/sim/Plot.h"
#include "app/sim/Policy.h"
#include "app/sim/Report.h"
#include "app/sim/Runner.h"

// Turns the command line into RunOptions, gets the day records and reports them. The records come
// from RunGames or, with --input, from earlier JSON-lines files; both ways fill the same
// RunResult, so the summary, the plot and the exit status need not know the source. Results are
// reported only once the games are over: the lines, the summary, the plot, then the errors. A bad
// option, a day line that does not parse or a failed write ends the program early with a non-zero
// status.
int main(int argc, char** argv) {
    CLI::App app{"bungeo-sim: business days of bungeo under a scripted player, one JSON line per day"};
    app.footer(
        "Players (docs/balance.md has the whole rule of each):\n"
        "  careful  reacts in 0.4 s, slips 2 % of touches, takes pastries off golden, keeps the heat\n"
        "           between 55 and 80 %, picks skills by a fixed list (longer day, price, guests, grill).\n"
        "           Evenings in the repair shop: targeted upgrades (gems) on the first of open time,\n"
        "           price, success time, final bonus, patience, ... still below its maximum while the\n"
        "           gems pay for one; then random upgrades (gold) while 300 gold stay after the price.\n"
        "  hasty    reacts in 0.25 s, slips 8 %, takes pastries off at 조금 덜 익은, heat 70-95 %,\n"
        "           always picks the first skill box. Evenings: turns the roulette off, then random\n"
        "           upgrades (gold) whenever the gold pays for one; no targeted upgrades.");
    std::string titleData;
    int days = 1;
    uint32_t seed = 1;
    int seeds = 1;
    int jobs = 1;
    std::string policyName = "careful";
    std::string out;
    float step = 1.f / 60;
    // -1 stands for an option that was not given. The checks below admit no negative number and
    // run only on values from the command line, so the default cannot be confused with a setting.
    float reaction = -1;
    float error = -1;
    float heatLow = -1;
    float heatHigh = -1;
    bool quiet = false;
    std::string plot;
    std::vector<std::string> inputs;
    app.add_option("--title-data", titleData,
                   "Directory with TitleData.json and Currencies.json (default: the shipped)")
        ->check(CLI::ExistingDirectory);
    app.add_option("--days", days, "Business days each game plays")->check(CLI::PositiveNumber);
    app.add_option("--seed", seed, "Seed of the first game; game k plays seed + k");
    app.add_option("--seeds", seeds, "Games to play, one per seed")->check(CLI::PositiveNumber);
    app.add_option("--jobs", jobs, "Games played at once, each in its own process (0: one per core)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--policy", policyName, "The scripted player: careful or hasty")
        ->check(CLI::IsMember(Policy::Names()));
    app.add_option("--out", out, "Write the JSON lines here instead of to standard output");
    app.add_option("--step", step, "Seconds of one frame")->check(CLI::Range(0.001f, 0.3333f));
    app.add_option("--reaction", reaction, "The player's reaction time in seconds (default: the policy's)")
        ->check(CLI::Range(0.f, 10.f));
    app.add_option("--error", error, "Chance from 0 to 1 that a touch slips (default: the policy's)")
        ->check(CLI::Range(0.f, 1.f));
    app.add_option("--heat-low", heatLow,
                   "The player presses the fire button from below this heat, 0 to 1 (0: never; default: "
                   "the policy's)")
        ->check(CLI::Range(0.f, 1.f));
    app.add_option("--heat-high", heatHigh,
                   "The player stops pressing it once the heat reaches this, 0 to 1 (default: the policy's)")
        ->check(CLI::Range(0.f, 1.f));
    app.add_option("--plot", plot, "Also draw the payout and the level per day into this SVG file");
    app.add_option("--input", inputs, "Read days from these JSON-lines files instead of playing (for --plot)")
        ->check(CLI::ExistingFile);
    app.add_flag("--quiet", quiet, "No progress bar and no summary");
    CLI11_PARSE(app, argc, argv);

    RunOptions options;
    // The overrides below change only this copy of the policy. The dereference needs Named to know
    // the name: IsMember limits a given one to Policy::Names(), and the default must stay among
    // them too.
    options.first.policy = *Policy::Named(policyName);
    if (reaction >= 0) {
        options.first.policy.reactionTime = reaction;
    }
    // Zero is a real setting and has to pass the test: --error 0 asks for a player who never
    // slips.
    if (error >= 0) {
        options.first.policy.errorRate = error;
    }
    if (heatLow >= 0) {
        options.first.policy.heatLow = heatLow;
    }
    if (heatHigh >= 0) {
        options.first.policy.heatHigh = heatHigh;
    }
    // Checked after the overrides because one bound may come from the policy: against a policy of
    // 0.55 to 0.8, --heat-high 0.5 alone is refused. Equal bounds pass.
    if (options.first.policy.heatHigh < options.first.policy.heatLow) {
        std::cerr << "bungeo-sim: --heat-high is below --heat-low\n";
        return 1;
    }
    options.first.titleDataDir = titleData;
    options.first.days = days;
    options.first.seed = seed;
    options.first.step = step;
    options.games = seeds;
    // hardware_concurrency may answer 0 when the count is unknown; the max keeps at least one job.
    options.jobs = jobs > 0 ? jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

    RunResult result;
    if (!inputs.empty()) {
        for (const std::string& path : inputs) {
            std::ifstream in(path);
            std::string line;
            int number = 0;
            while (std::getline(in, line)) {
                // Blank lines count too, so the number in the message matches the line in the
                // file.
                ++number;
                if (line.empty()) {
                    continue;
                }
                if (auto day = DayRecord::FromJsonLine(line)) {
                    result.days.push_back(*day);
                } else {
                    std::cerr << "bungeo-sim: " << path << ":" << number << ": not a day line\n";
                    return 1;
                }
            }
        }
    } else {
        ProgressBar bar(std::cerr);
        // The bar stays off when standard error goes to a file or a pipe, and for a single day,
        // which has no steps in between to show.
        const bool showBar = !quiet && ::isatty(STDERR_FILENO) && days * seeds > 1;
        result = RunGames(options, [&](int done, int total) {
            if (showBar) {
                bar.Show(done, total);
            }
        });
        bar.Finish();
    }

    // The days go to --out (or standard output); the summary to the terminal.
    std::ostream* terminal = &std::cout;
    // Days read with --input are not written out again, so --out has no effect then and the
    // summary stays on standard output.
    if (inputs.empty()) {
        std::ofstream file;
        if (!out.empty()) {
            file.open(out, std::ios::trunc);
            if (!file) {
                std::cerr << "bungeo-sim: cannot write " << out << "\n";
                return 1;
            }
        } else {
            // With the JSON lines on standard output the summary moves to standard error, so a
            // pipe receives nothing but day lines.
            terminal = &std::cerr;
        }
        std::ostream& lines = out.empty() ? std::cout : file;
        for (const DayRecord& day : result.days) {
            lines << day.ToJsonLine() << "\n";
        }
        // The stream buffers, so a full disk may show only at the flush; the check has to follow
        // it.
        lines.flush();
        if (!lines) {
            std::cerr << "bungeo-sim: writing the days failed\n";
            return 1;
        }
    }
    if (!quiet) {
        PrintSummary(result.days, *terminal);
    }
    if (!plot.empty()) {
        std::ofstream svg(plot, std::ios::trunc);
        svg << PlotSvg(result.days, "bungeo-sim: payout and level per day");
        // This test covers the open as well: writing to a file that did not open leaves the stream
        // failed.
        if (!svg.flush()) {
            std::cerr << "bungeo-sim: cannot write " << plot << "\n";
            return 1;
        }
    }
    for (const std::string& line : result.logErrors) {
        std::cerr << "bungeo-sim: error in the game's log: " << line << "\n";
    }
    for (const std::string& line : result.failures) {
        std::cerr << "bungeo-sim: " << line << "\n";
    }
    // An error in the game's log fails the run even when every day was played, so a script can see
    // status 1 although the lines have been written.
    return result.ok() && result.logErrors.empty() ? 0 : 1;
}
