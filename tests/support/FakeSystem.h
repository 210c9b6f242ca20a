#pragma once

#include "run/Clock.h"
#include "run/FolderGuard.h"
#include "run/OutputRunner.h"
#include "run/RunHistory.h"
#include "run/ShutdownRequest.h"

#include <functional>
#include <string>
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

// Says every folder holds something, so that no job is held back before its start.
class FilledFolders : public FolderProbe {
public:
    FolderState state(const std::string& /*path*/) override { return FolderState::HoldsEntries; }
};

// Answers each check as told: at once, by default with a dry run that found nothing left to copy, or
// later when `hold` is set.
class FakeChecker : public OutputRunner {
public:
    struct Check {
        std::string program;
        std::string parameters;
        std::function<void(CapturedRun)> onEnd;
    };

    void run(const std::string& program, const std::string& parameters,
             std::function<void(CapturedRun)> onEnd) override {
        checks.push_back({program, parameters, std::move(onEnd)});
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
    std::string location() const override { return "/perdido/quelvano.log"; }

    std::vector<std::string> lines;
    bool refuse = false;
};

} // namespace quelvano::test
