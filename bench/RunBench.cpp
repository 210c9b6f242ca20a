// Prints what a run costs: the CPU time the program uses while one long job runs, and the time from one
// job's end to the next job's start over a row of instant jobs. The terminal is the tests' stand-in.
#include "model/Prompter.h"
#include "model/SyncModel.h"
#include "platform/HistoryFile.h"
#include "platform/posix/LocaleRegionalSettings.h"
#include "platform/posix/QtProcessStarter.h"
#include "platform/posix/SystemClock.h"
#include "run/disk/FolderGuard.h"
#include "run/engine/SyncRun.h"
#include "run/seams/OutputRunner.h"
#include "run/seams/RsyncLogFiles.h"
#include "run/seams/RunHistory.h"
#include "run/seams/ShutdownRequest.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

namespace {

using namespace quelvano;
using Steady = std::chrono::steady_clock;

// Answers at once and shows nothing: a question and a countdown both get false, so no run here
// waits for a person.
class SilentPrompter : public Prompter {
public:
    void showMessage(const std::string&) override {}
    void showError(const std::string&) override {}
    bool ask(const std::string&) override { return false; }
    bool countDown(int, const std::function<std::string(int)>&) override { return false; }
};

// The engine's own costs are measured here; the real look's are in the run over a real tree. The look
// answers with `output`, as rsync's itemized dry run would.
class InstantCheck : public OutputRunner {
public:
    // The answer comes from the event loop, after run() has returned, so the caller must be back
    // in its loop to hear it. `output` is read when the timer fires, not when run() is called.
    void run(const std::string&, const std::vector<std::string>&,
             std::function<void(CapturedRun)> onEnd) override {
        QTimer::singleShot(0, &m_context, [this, onEnd = std::move(onEnd)] { onEnd({true, 0, output, ""}); });
    }

    std::string output;

private:
    // Receiver of the zero timer: an answer still pending when this object goes is dropped with
    // it, so the lambda cannot use a dead `this`.
    QObject m_context;
};

// Every job's rsync log holds `text`, as rsync would have written it by the job's end.
class WrittenLogs : public RsyncLogFiles {
public:
    std::string create() override { return "tarefa.log"; }
    // Gives the tail from `offset`: with ten bytes of text, offset 4 gives the last six and offset
    // 10 gives an empty string, not nullopt. The comparison also keeps substr from throwing on an
    // offset past the end.
    std::optional<std::string> readFrom(const std::string&, std::uint64_t offset) override {
        return offset < text.size() ? text.substr(offset) : std::string();
    }
    void remove(const std::string&) override {}

    std::string text;
};

// The longest time the event loop went without running a timer due every millisecond: how long a window
// would stay frozen.
class StallWatch {
public:
    // Needs a running event loop to measure anything. The timer is a member, so the connection
    // that holds `this` ends with the object.
    StallWatch() {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const auto now = Steady::now();
            // The gap between two ticks includes the timer's own 1 ms, so an idle loop reads about
            // 1, not 0. A stall is counted when the tick after it arrives.
            longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(now - m_last).count());
            m_last = now;
        });
        // Set before the timer starts, so the first gap also covers work done between construction
        // and the first turn of the loop, such as the synchronous part of RunJobs.
        m_last = Steady::now();
        m_timer.start();
    }

    double longestMs = 0;

private:
    QTimer m_timer;
    Steady::time_point m_last;
};

// Reports entries for whatever path it is given without touching the disk, so the made-up job
// folders need not exist.
class PresentFolders : public FolderProbe {
public:
    FolderState state(const std::string&) override { return FolderState::HoldsEntries; }
};

// Claims success and stores nothing, which keeps disk writes out of the runs that use it; the run
// over many items takes a real HistoryFile instead.
class NoHistory : public RunHistory {
public:
    bool append(const std::string&) override { return true; }
    std::string location() const override { return {}; }
};

class NoShutdown : public ShutdownRequest {
public:
    void requestShutdown(std::function<void(const std::string&)> /*refused*/) override {}
    void cancelShutdown() override {}
};

// Notes when each start is asked for and when each end is heard.
class TimedStarter : public ProcessStarter {
public:
    // The start is stamped before the inner starter is called, so the cost of launching falls
    // after the stamp. Entries go in by order of call, and the gap figures pair them by index.
    void start(const std::string& program, const JobCommand& job,
               std::function<void(ProcessOutcome)> onEnd) override {
        starts.push_back(Steady::now());
        // The end is stamped before it is passed on because onEnd may ask for the next start
        // before it returns; stamped afterwards, the end could come later than that start. The
        // lambda holds `this`, so the starter must outlive the processes it started.
        m_inner.start(program, job, [this, onEnd = std::move(onEnd)](ProcessOutcome outcome) {
            ends.push_back(Steady::now());
            onEnd(std::move(outcome));
        });
    }

    std::vector<Steady::time_point> starts;
    std::vector<Steady::time_point> ends;

private:
    QtProcessStarter m_inner;
};

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Whole seconds and microseconds are summed apart: 1 s 200,000 µs of user time and 0 s 900,000
    // µs of system time give 1 + 1.1 = 2.1.
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Blocks until the run reports that it no longer runs, while timers and process events are still
// served. The listener is set before RunJobs so that an early end is not missed.
void runToTheEnd(SyncRun& run) {
    QEventLoop loop;
    run.setRunningListener([&loop](bool running) {
        if (!running)
            loop.quit();
    });
    run.RunJobs();
    // A run may end inside RunJobs. The quit has then already been called, and a quit before exec
    // has no effect, so entering the loop would wait forever.
    if (run.isRunning())
        loop.exec();
}

// Numbers the sources from 1, so three jobs read /srv/dados1 to /srv/dados3, all with the same
// destination.
void fillJobs(SyncModel& model, int count) {
    model.setRsyncPath("/usr/bin/rsync");
    model.setTerminalPath(TERMINAL_STAND_IN);
    model.setPatterns({"*.tmp", "~*"});
    for (int i = 1; i <= count; ++i)
        model.appendJob("/srv/dados" + std::to_string(i), "/backup/");
}

struct Spread {
    double meanMs = 0;
    double maxMs = 0;
};

Spread spread(const std::vector<double>& ms) {
    // With no samples the mean would divide by zero and max_element would give the end iterator,
    // so zeros are returned; the count that print() adds shows that nothing was measured.
    if (ms.empty())
        return {};
    return {std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size()),
            *std::max_element(ms.begin(), ms.end())};
}

// The stand-in's own "start NS"/"end NS" stamps, on the same steady clock.
struct Stamps {
    std::vector<Steady::time_point> starts;
    std::vector<Steady::time_point> ends;
};

// A file that cannot be opened gives empty stamps, and the figures drawn from them are then over 0
// gaps.
Stamps readStamps(const std::string& timesPath) {
    std::ifstream in(timesPath);
    std::string what;
    long long ns = 0;
    Stamps stamps;
    // Takes word and number pairs until one fails to parse. Any word but "end" counts as a start.
    while (in >> what >> ns)
        (what == "end" ? stamps.ends : stamps.starts)
            .push_back(Steady::time_point(std::chrono::nanoseconds(ns)));
    return stamps;
}

// Milliseconds from each `from` to the `to` that follows it, `shift` entries later.
std::vector<double> gaps(const std::vector<Steady::time_point>& from,
                         const std::vector<Steady::time_point>& to, std::size_t shift) {
    std::vector<double> ms;
    // Both bounds are checked, so lists of unequal length are cut to the pairs that exist. Twenty
    // ends and twenty starts with shift 1 pair end 0 with start 1 up to end 18 with start 19: 19
    // gaps.
    for (std::size_t i = 0; i < from.size() && i + shift < to.size(); ++i)
        ms.push_back(std::chrono::duration<double, std::milli>(to[i + shift] - from[i]).count());
    return ms;
}

void print(const char* what, const std::vector<double>& ms, const char* goal = "") {
    const Spread s = spread(ms);
    std::printf("  %-44s mean %7.3f ms, max %7.3f ms over %zu%s\n", what, s.meanMs, s.maxMs, ms.size(), goal);
}

// The floor the system sets: the same program started with posix_spawn and reaped with waitpid, no event
// loop.
void printSpawnFloor(const std::string& timesPath, int jobs) {
    // Stamps left from the run before would shift every index, pairing this loop's times with
    // another run's processes.
    std::remove(timesPath.c_str());
    std::vector<Steady::time_point> asked;
    std::vector<Steady::time_point> reaped;
    std::string program = TERMINAL_STAND_IN;
    // posix_spawn takes writable strings in a null-terminated list, hence the std::string copy,
    // which must live as long as this array.
    char* const arguments[] = {program.data(), nullptr};
    for (int i = 0; i < jobs; ++i) {
        pid_t pid = 0;
        asked.push_back(Steady::now());
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, arguments, environ) != 0)
            return;
        int status = 0;
        // Blocks until the child is gone, so the processes run strictly one after another, as the
        // gaps by index need.
        waitpid(pid, &status, 0);
        reaped.push_back(Steady::now());
    }
    const Stamps stamps = readStamps(timesPath);
    std::printf("the same %d jobs by posix_spawn and waitpid, for comparison:\n", jobs);
    print("process exits -> next process runs:", gaps(stamps.ends, stamps.starts, 1));
    print("  process exits -> reaped:", gaps(stamps.ends, reaped, 0));
    print("  spawn asked -> process runs:", gaps(asked, stamps.starts, 0));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A word that is not a number reads as 0, which makes the long job an instant one.
    const int jobSeconds = argc > 1 ? std::atoi(argv[1]) : 10;
    QTemporaryDir dir;
    const std::string timesPath = dir.filePath("times").toStdString();
    SystemClock clock;
    SilentPrompter prompter;
    NoShutdown shutdown;
    InstantCheck check;
    PresentFolders folders;
    NoHistory history;
    // Each block passes its own starter so that its stamps start empty. The other seams are held
    // by reference and shared, so they are declared in main, outside the blocks.
    const auto seams = [&](ProcessStarter& starter) {
        return RunSeams{.processStarter = starter,
                        .outputRunner = check,
                        .folders = folders,
                        .clock = clock,
                        .regional = readRegionalSettings(),
                        .prompter = prompter,
                        .shutdown = shutdown,
                        .history = history};
    };

    {
        // Set before the run starts so that the process it launches inherits it: the default of 10
        // s becomes "10000".
        qputenv("QUELVANO_STANDIN_SLEEP_MS", QByteArray::number(jobSeconds * 1000));
        SyncModel model;
        fillJobs(model, 1);
        TimedStarter starter;
        SyncRun run(model, seams(starter));
        // Read after the model and the run are built, so that only the run itself is counted.
        const double cpuBefore = cpuSeconds();
        const auto wallBefore = Steady::now();
        runToTheEnd(run);
        const double cpu = cpuSeconds() - cpuBefore;
        const double wall = std::chrono::duration<double>(Steady::now() - wallBefore).count();
        std::printf("one job of %d s: CPU %.4f s of this process over %.2f s (goal: under 0.05 s)\n",
                    jobSeconds, cpu, wall);
    }

    {
        // One job over 200,000 items: the look lists each, and rsync's log says each failed to be written.
        constexpr int kItems = 200000;
        qputenv("QUELVANO_STANDIN_SLEEP_MS", "0");
        InstantCheck look;
        WrittenLogs logs;
        logs.text = "2026/12/17 02:30:00 [222] receiving file list\n";
        // Spreads the items over 100 folders, 2,000 in each: item 123 is pasta23/arquivo123.txt.
        // The look and the log must use the same name for an item.
        for (int i = 0; i < kItems; ++i) {
            const std::string name =
                "pasta" + std::to_string(i % 100) + "/arquivo" + std::to_string(i) + ".txt";
            look.output += ">f+++++++++ " + name + "\n";
            logs.text += "2026/12/17 02:30:01 [222] rsync: [receiver] mkstemp \"/backup/" + name +
                         "\" failed: No space left on device (28)\n";
        }
        logs.text +=
            "2026/12/17 02:30:02 [111] rsync error: some files/attrs were not transferred (see previous "
            "errors) (code 23) at main.c(1338) [sender=3.2.7]\n";
        HistoryFile historyFile(dir.filePath("quelvano.log").toStdString());
        SyncModel model;
        fillJobs(model, 1);
        TimedStarter starter;
        // Built by hand rather than by `seams`, since the look, the history and the logs all
        // differ here. The history is a real file in the temporary folder, so its writing is part
        // of the time.
        RunSeams withLogs{.processStarter = starter,
                          .outputRunner = look,
                          .folders = folders,
                          .clock = clock,
                          .regional = readRegionalSettings(),
                          .prompter = prompter,
                          .shutdown = shutdown,
                          .history = historyFile,
                          .rsyncLogs = logs};
        SyncRun run(model, withLogs);
        // Made after the long texts are built, so that building them is not taken for a stall.
        StallWatch watch;
        const double cpuBefore = cpuSeconds();
        const auto wallBefore = Steady::now();
        runToTheEnd(run);
        const double cpu = cpuSeconds() - cpuBefore;
        const double wall = std::chrono::duration<double>(Steady::now() - wallBefore).count();
        std::printf(
            "one job over %d items (a look listing each, a log failing each): %.3f s, CPU %.3f s; the "
            "event loop held at most %.1f ms at a time\n",
            kItems, wall, cpu, watch.longestMs);
        // Shows that the timed run did report the job as failed; without that line the figures
        // would be of a run that skipped the work.
        const auto& lines = model.log().lines();
        const auto told = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("Tarefa1 com problema") != std::string::npos;
        });
        std::printf("  its line: %s\n", told == lines.end() ? "(none: the job was not told)" : told->c_str());
    }

    {
        constexpr int kJobs = 20;
        qputenv("QUELVANO_STANDIN_SLEEP_MS", "0");
        qputenv("QUELVANO_STANDIN_TIMES", QByteArray::fromStdString(timesPath));
        SyncModel model;
        fillJobs(model, kJobs);
        TimedStarter starter;
        SyncRun run(model, seams(starter));
        const auto wallBefore = Steady::now();
        runToTheEnd(run);
        const double wall = std::chrono::duration<double>(Steady::now() - wallBefore).count();

        const Stamps stamps = readStamps(timesPath);
        std::printf("%d instant jobs in %.3f s\n", kJobs, wall);
        print("process exits -> next process runs:", gaps(stamps.ends, stamps.starts, 1),
              " (goal: under 5 ms each)");
        // These three lines split the gap above: 1.2 ms to hear the end, 0.1 ms to ask for the
        // next start and 0.9 ms to launch make 2.2 ms. The means need not add up exactly, as the
        // first and last have 20 entries and the others 19.
        print("  process exits -> its end heard:", gaps(stamps.ends, starter.ends, 0));
        print("  end heard -> next start asked:", gaps(starter.ends, starter.starts, 1));
        print("  start asked -> process runs:", gaps(starter.starts, stamps.starts, 0));
        printSpawnFloor(timesPath, kJobs);
    }
    return 0;
}
