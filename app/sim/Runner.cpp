/*
 * Plays many games in parallel, each in its own forked process, and gathers their results in the
 * parent. A child sends tagged text lines through a pipe: a day's record, a log error, a failure,
 * and a closing "end". The parent keeps up to the allowed number of children running, polls their
 * pipes, cuts the bytes into lines and files each by its tag. When a pipe closes it reaps the
 * child and checks how it ended, which frees a place for the next seed.
 */
#include "app/sim/Runner.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

/// One child process playing one game, and what it has sent so far.
struct Child {
    pid_t pid = -1;
    int fd = -1;
    uint32_t seed = 0;
    // Bytes received after the last complete line, waiting for the rest of theirs.
    std::string buffer;
    bool ended = false;  // said it was done ("end" line)
};

// One write may take only part of the text, so the loop goes on from where it stopped. An
// interrupted call is repeated; any other error drops the rest.
void WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// A newline ends a message on the pipe, so one inside the text would split it into a second,
// untagged line.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

/// The child's side: play the game and report on `fd`, one tagged line per message.
[[noreturn]] void PlayInChild(const GameSpec& spec, int fd) {
    int status = 0;
    {
        // The inner block destroys the game before "end" is sent, because std::exit does not
        // destroy local objects. A crash during that teardown therefore still counts as an early
        // end.
        SimGame game(spec);
        const bool ok =
            game.Run([fd](const DayRecord& day) { WriteAll(fd, "day " + day.ToJsonLine() + "\n"); });
        for (const std::string& line : game.logErrors()) {
            WriteAll(fd, "log " + OneLine(line) + "\n");
        }
        if (!ok) {
            WriteAll(fd, "fail " + OneLine(game.error()) + "\n");
            status = 1;
        }
    }
    WriteAll(fd, "end\n");
    ::close(fd);
    // A normal exit, so the leak checker of a sanitizer build looks at the whole game.
    std::exit(status);
}

}  // namespace

RunResult RunGames(const RunOptions& options, const std::function<void(int, int)>& onProgress) {
    RunResult result;
    const int total = options.games * options.first.days;
    // At least one job, and no more than there are games.
    const int jobs = std::max(1, std::min(options.jobs, options.games));
    int next = 0;
    int daysDone = 0;
    std::vector<Child> running;

    // The substr offsets match the tag lengths: 4 for "day " and "log ", 5 for "fail ". An
    // unreadable day is noted as a failure and does not advance the progress count.
    auto take = [&](Child& c, const std::string& line) {
        if (line.rfind("day ", 0) == 0) {
            if (auto day = DayRecord::FromJsonLine(line.substr(4))) {
                result.days.push_back(*day);
                ++daysDone;
                if (onProgress) {
                    onProgress(daysDone, total);
                }
            } else {
                result.failures.push_back("seed " + std::to_string(c.seed) + ": unreadable day line");
            }
        } else if (line.rfind("log ", 0) == 0) {
            result.logErrors.push_back("seed " + std::to_string(c.seed) + ": " + line.substr(4));
        } else if (line.rfind("fail ", 0) == 0) {
            result.failures.push_back(line.substr(5));
        } else if (line == "end") {
            c.ended = true;
        }
    };

    while (next < options.games || !running.empty()) {
        while (next < options.games && static_cast<int>(running.size()) < jobs) {
            GameSpec spec = options.first;
            // Seeds follow on from the first: three games from seed 100 play 100, 101 and 102.
            spec.seed = options.first.seed + static_cast<uint32_t>(next);
            int fds[2];
            if (::pipe(fds) != 0) {
                result.failures.push_back(std::string("cannot make a pipe: ") + std::strerror(errno));
                return result;
            }
            const pid_t pid = ::fork();
            if (pid < 0) {
                ::close(fds[0]);
                ::close(fds[1]);
                result.failures.push_back(std::string("cannot start a game process: ") +
                                          std::strerror(errno));
                return result;
            }
            if (pid == 0) {
                ::close(fds[0]);
                // The fork copied the parent's open read ends of the other children's pipes, which
                // this child has no use for.
                for (const Child& other : running) {
                    ::close(other.fd);
                }
                // Does not return, so the child never runs the parent's loop.
                PlayInChild(spec, fds[1]);
            }
            ::close(fds[1]);
            // The parent's write end had to be closed first: while any copy stays open, read never
            // reports the end of the stream, and later children would inherit it.
            running.push_back(Child{pid, fds[0], spec.seed, {}, false});
            ++next;
        }

        // Rebuilt each round in the order of `running`, so one index serves both lists.
        std::vector<pollfd> polls;
        for (const Child& c : running) {
            polls.push_back(pollfd{c.fd, POLLIN, 0});
        }
        // Waits without a time limit. After an interruption `revents` is still 0, so the pass
        // below reads nothing and the loop polls again.
        if (::poll(polls.data(), polls.size(), -1) < 0 && errno != EINTR) {
            result.failures.push_back(std::string("poll: ") + std::strerror(errno));
            return result;
        }
        for (size_t i = 0; i < running.size();) {
            Child& c = running[i];
            bool closed = false;
            if (polls[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                char chunk[65536];
                const ssize_t n = ::read(c.fd, chunk, sizeof chunk);
                if (n > 0) {
                    c.buffer.append(chunk, static_cast<size_t>(n));
                    size_t at;
                    // A chunk can hold several lines or stop in the middle of one; the unfinished
                    // tail stays in the buffer for the next read.
                    while ((at = c.buffer.find('\n')) != std::string::npos) {
                        take(c, c.buffer.substr(0, at));
                        c.buffer.erase(0, at + 1);
                    }
                } else if (n == 0 || errno != EINTR) {
                    closed = true;
                }
            }
            if (!closed) {
                ++i;
                continue;
            }
            ::close(c.fd);
            int status = 0;
            ::waitpid(c.pid, &status, 0);
            // Without "end" the child died or quit midway, whatever its status. After "end",
            // status 1 adds nothing, since the child has already sent its "fail" line, while any
            // other non-zero status is recorded.
            if (!c.ended) {
                std::string how = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                      : "status " + std::to_string(WEXITSTATUS(status));
                result.failures.push_back("seed " + std::to_string(c.seed) +
                                          ": the game process ended early (" + how + ")");
            } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 1) {
                result.failures.push_back("seed " + std::to_string(c.seed) +
                                          ": the game process exited with " +
                                          std::to_string(WEXITSTATUS(status)));
            }
            // Both lists lose the same entry to stay aligned, and `i` stays put because the next
            // child has moved into its place.
            polls.erase(polls.begin() + static_cast<std::ptrdiff_t>(i));
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    // Days arrive interleaved as the children happen to run; sorting by seed, then day, makes the
    // order independent of timing.
    std::stable_sort(result.days.begin(), result.days.end(), [](const DayRecord& a, const DayRecord& b) {
        return a.seed != b.seed ? a.seed < b.seed : a.day < b.day;
    });
    return result;
}
