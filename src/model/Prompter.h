#pragma once

#include <string>

namespace quelvano {

// Every modal box the program shows goes through here, so tests can answer them.
class Prompter {
public:
    virtual ~Prompter() = default;

    // A message box with one OK button; returns once the user has closed it.
    virtual void showMessage(const std::string& text) = 0;

    // The error box: error icon, one OK button.
    virtual void showError(const std::string& text) = 0;
};

// The text the error box shows: a "." is appended when the last character sorts after ".".
std::string errorBoxText(const std::string& text);

} // namespace quelvano
