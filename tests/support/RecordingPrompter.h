#pragma once

#include "model/Prompter.h"

#include <string>
#include <vector>

namespace quelvano::test {

// Answers every box at once and remembers what it was shown.
class RecordingPrompter : public Prompter {
public:
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void showError(const std::string& text) override { errors.push_back(text); }
    bool ask(const std::string& question) override {
        questions.push_back(question);
        if (answers.empty())
            return answerYes;
        const bool answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    bool countDown(int seconds, const std::function<std::string(int)>& text) override {
        countdowns.push_back(text(seconds));
        return letCountdownRunOut;
    }

    std::vector<std::string> messages;
    std::vector<std::string> errors;
    std::vector<std::string> questions;
    std::vector<std::string> countdowns; // each countdown's first text
    bool answerYes = true;
    std::vector<bool> answers; // given in turn before answerYes
    bool letCountdownRunOut = true;
};

} // namespace quelvano::test
