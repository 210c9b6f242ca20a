#pragma once

#include <functional>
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

    // A question with the buttons "Sim" and "Não"; true for "Sim".
    virtual bool ask(const std::string& question) = 0;

    // A box that counts `seconds` down, showing text(seconds left) each second, with a Cancel button.
    // True when the time ran out, false when the user cancelled.
    virtual bool countDown(int seconds, const std::function<std::string(int secondsLeft)>& text) = 0;
};

// The text the error box shows: a "." is appended when the last character sorts after ".".
std::string errorBoxText(const std::string& text);

} // namespace quelvano
