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

    std::vector<std::string> messages;
    std::vector<std::string> errors;
};

} // namespace quelvano::test
