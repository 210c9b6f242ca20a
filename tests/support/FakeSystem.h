#pragma once

#include "run/disk/FolderGuard.h"
#include "run/disk/NameProbe.h"
#include "run/seams/Clock.h"
#include "run/seams/DestinationDrives.h"
#include "run/seams/OutputRunner.h"
#include "run/seams/RsyncLogFiles.h"
#include "run/seams/RunHistory.h"
#include "run/seams/ShutdownRequest.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quelvano::test {

// Always tells the moment it was set to.
class FixedClock : public Clock {
public:
    FixedClock() = default;
    explicit FixedClock(LocalDateTime at)
        : moment(at) {}

    LocalDateTime now() override { return moment; }

    LocalDateTime moment{2015, 1, 20, 14, 3, 22};
};

// Counts shutdown requests and withdrawals; nothing under test may reach the real one. Refuses each
// request with `refusal` when that is set.
class CountingShutdown : public ShutdownRequest {
public:
    void requestShutdown(std::function<void(const std::string& reason)> refused) override {
        ++requests;
        if (!refusal.empty())
            refused(refusal);
    }
    void cancelShutdown() override { ++cancels; }

    int requests = 0;
    int cancels = 0;
    std::string refusal;
};

// Says every folder holds something, so that no job is held back before its start, and knows the regular
// files of `files` and the entries `below` every source.
class FilledFolders : public FolderProbe {
public:
    FolderState state(const std::string& /*path*/) override { return FolderState::HoldsEntries; }
    std::vector<SourceEntry> entriesBelow(const std::string& /*path*/) override { return below; }
    std::optional<FileFacts> fileFacts(const std::string& path) override {
        const auto found = files.find(path);
        if (found == files.end())
            return std::nullopt;
        return found->second;
    }

    std::map<std::string, FileFacts> files;
    // What every source holds.
    std::vector<SourceEntry> below;
};

// Answers what a drive holds as told, and keeps each destination it was asked about.
class FakeNameProbe : public NameProbe {
public:
    std::optional<DriveAnswers> ask(const std::string& destination) override {
        asked.push_back(destination);
        return answer;
    }

    std::optional<DriveAnswers> answer;
    std::vector<std::string> asked;
};

// rsync's answer to "--version", as this machine's rsync gives it.
inline constexpr const char* kRsyncVersion =
    "rsync  version 3.5.0  protocol version 32\nCopyright (C) 1996-2026 by Andrew Tridgell, Wayne Davison, "
    "and others.\n";

// Answers each check as told: at once, by default with a dry run that found nothing left to copy, or
// later when `hold` is set. A program asked for its "--version" is answered at once with `version`
// (rsync's, unless a test says otherwise), and kept apart in `versionAsks`.
class FakeOutputRunner : public OutputRunner {
public:
    struct Check {
        std::string program;
        std::vector<std::string> arguments;
        std::function<void(CapturedRun)> onEnd;
    };

    void run(const std::string& program, const std::vector<std::string>& arguments,
             std::function<void(CapturedRun)> onEnd) override {
        if (arguments == std::vector<std::string>{"--version"}) {
            versionAsks.push_back(program);
            onEnd(version);
            return;
        }
        checks.push_back({program, arguments, std::move(onEnd)});
        if (!hold)
            answerLatest(answer);
    }

    void answerLatest(const CapturedRun& run) {
        const auto onEnd = checks.back().onEnd; // answering may start the next job
        onEnd(run);
    }

    std::vector<Check> checks;
    CapturedRun answer{true, 0, "", ""};
    bool hold = false;
    std::vector<std::string> versionAsks;
    CapturedRun version{true, 0, kRsyncVersion, ""};
};

// Keeps the history's lines in memory; refuses them when `refuse` is set.
class MemoryHistory : public RunHistory {
public:
    bool append(const std::string& line) override {
        if (refuse)
            return false;
        lines.push_back(line);
        return true;
    }
    bool flush() override {
        flushedAt.push_back(lines.size());
        return !refuse;
    }
    void beginRun() override { runsBegunAt.push_back(lines.size()); }
    std::string location() const override { return "/perdido/quelvano.log"; }
    std::vector<std::string> takeNotices() override { return std::exchange(notices, {}); }

    std::vector<std::string> lines;
    std::vector<std::string> notices;     // what its files found in their places, until asked
    std::vector<std::size_t> flushedAt;   // how many lines it held at each flush
    std::vector<std::size_t> runsBegunAt; // and at each run's beginning
    bool refuse = false;
};

// A run of rsync that ended well and changed nothing, as its own log tells it.
inline constexpr const char* kQuietRsyncLog = "2015/01/20 14:03:22 [101] receiving file list\n"
                                              "2015/01/20 14:03:22 [100] building file list\n"
                                              "2015/01/20 14:03:22 [101] sent 40 bytes  received 80 bytes  "
                                              "total size 0\n";

// Keeps each job's rsync log in memory. A new log holds `written` at once, as if rsync had run already;
// a test sets it empty for a run that left no log.
class MemoryRsyncLogs : public RsyncLogFiles {
public:
    std::string create() override {
        const std::string path = "C:\\Temp\\quelvano\\tarefa" + std::to_string(files.size() + 1) + ".log";
        files[path] = written;
        return path;
    }
    std::optional<std::string> readFrom(const std::string& path, std::uint64_t offset) override {
        const auto file = files.find(path);
        if (file == files.end())
            return std::nullopt;
        return offset < file->second.size() ? file->second.substr(static_cast<std::size_t>(offset))
                                            : std::string();
    }
    void remove(const std::string& path) override { removed.push_back(path); }

    std::map<std::string, std::string> files;
    std::vector<std::string> removed;
    std::string written = kQuietRsyncLog;
};

// Answers each destination with the drive a test sets, and keeps what the run ties.
class FakeDrives : public DestinationDrives {
public:
    DriveLook look(const std::string& destination) override {
        looked.push_back(destination);
        return answer;
    }
    bool keep(const std::string& destination) override {
        kept.push_back(destination);
        return true;
    }
    void forget(const std::string& folder) override { forgotten.push_back(folder); }

    DriveLook answer;
    std::vector<std::string> looked;
    std::vector<std::string> kept;
    std::vector<std::string> forgotten;
};

} // namespace quelvano::test
