#pragma once

#include "model/Prompter.h"

#include <windows.h>

namespace quelvano {

// The program's boxes, captioned with its title. Before the window exists they stand alone, centred on
// the screen; afterwards the window owns them and is disabled while one is open.
class Win32Prompter : public Prompter {
public:
    void setOwner(HWND owner) { m_owner = owner; }

    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;
    // "Sim" and "Não", whatever the system's language; "Não" is the default.
    bool ask(const std::string& question) override;
    bool countDown(int seconds, const std::function<std::string(int secondsLeft)>& text) override;

private:
    HWND m_owner = nullptr;
};

} // namespace quelvano
