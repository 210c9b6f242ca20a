#pragma once

#include "model/Prompter.h"
#include "run/seams/OutputSink.h"

namespace quelvano {

// The boxes of a run nobody watches: their texts go to `out` (standard error), a question is answered
// "Não" and a countdown is cancelled, so nothing waits for an answer that cannot come.
class UnwatchedPrompter : public Prompter {
public:
    explicit UnwatchedPrompter(OutputSink& out)
        : m_out(out) {}

    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;
    bool ask(const std::string& question) override;
    bool countDown(int seconds, const std::function<std::string(int secondsLeft)>& text) override;

private:
    OutputSink& m_out;
};

} // namespace quelvano
