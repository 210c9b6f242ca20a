#pragma once

#include "model/Prompter.h"

namespace quelvano {

// Modal boxes captioned with the application's name, centred on the screen.
class QtPrompter : public Prompter {
public:
    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;
    bool ask(const std::string& question) override;
    bool countDown(int seconds, const std::function<std::string(int secondsLeft)>& text) override;
};

} // namespace quelvano
