#pragma once

#include "run/seams/ProcessStarter.h"
#include "run/words/CygwinCommandLine.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quelvano::test {

// Keeps each start; the test ends it later, or it is answered at once inside start().
class FakeStarter : public ProcessStarter {
public:
    struct Start {
        std::string program;
        JobCommand job;
        std::string parameters; // mintty's parameter text for the job, as the Windows starter writes it
        std::function<void(ProcessOutcome)> onEnd;
    };

    void start(const std::string& program, const JobCommand& job,
               std::function<void(ProcessOutcome)> onEnd) override {
        starts.push_back({program, job, parameterText(job), std::move(onEnd)});
        if (answerAtOnce)
            end(*answerAtOnce);
    }

    // Reports the end of the latest start.
    void end(const ProcessOutcome& outcome) {
        const auto onEnd = starts.back().onEnd; // reporting may start the next job
        onEnd(outcome);
    }

    std::string title(std::size_t i) const {
        const std::string& text = starts.at(i).job.title;
        const std::size_t open = text.find("(Tarefa");
        return text.substr(open + 1, text.find(')') - open - 1);
    }

    std::vector<Start> starts;
    std::optional<ProcessOutcome> answerAtOnce;
};

} // namespace quelvano::test
