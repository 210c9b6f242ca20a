#pragma once

#include "model/Prompter.h"

namespace quelvano {

// Modal boxes with one OK button, captioned with the application's name, centred on the screen.
class QtPrompter : public Prompter {
public:
    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;
};

} // namespace quelvano
