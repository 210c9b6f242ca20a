#include "cli/CommandLine.h"
#include "cli/RunCommandLine.h"
#include "platform/SystemServices.h"
#include "settings/SettingsFile.h"
#include "ui/start/SystemFormSeams.h"
#include "ui/win32/Win32DialogPickers.h"
#include "ui/win32/Win32Prompter.h"
#include "ui/win32/WinCommandLineServices.h"
#include "ui/win32/unt_principal.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs the window's messages until it is closed; the keys move between its controls as in a dialog.
int runMessages(quelvano::TForm1& form) {
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (form.switchesTab(message) || IsDialogMessageW(form.handle(), &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

int runProgram(int showCommand) {
    using namespace quelvano;

    // Every box is captioned with the program's title.
    Win32Prompter prompter;
    try {
        SystemServices system(SystemServices::Front::Window);
        // A second program on the same settings file would overwrite the first one's changes with its own.
        if (!system.claimSettingsFile()) {
            prompter.showMessage(alreadyOpenText(system.settingsFile().path(), system.settingsHoldName()));
            return 1;
        }
        Win32DialogPickers pickers;

        // Creating the window loads the settings, so a message about them shows before the window.
        TForm1 form(systemFormSeams(system, prompter), pickers);
        prompter.setOwner(form.handle());
        system.setMainWindow(reinterpret_cast<std::uintptr_t>(form.handle()));
        ShowWindow(form.handle(), showCommand);
        UpdateWindow(form.handle());
        return runMessages(form);
    } catch (...) {
        showCaughtError(prompter);
    }
    return 1;
}

} // namespace

int WINAPI WinMain(HINSTANCE /*hInstance*/, HINSTANCE /*hPrevInstance*/, LPSTR /*lpCmdLine*/, int nShowCmd) {
    // Decided before any window exists: a run from Task Scheduler shows none. The C runtime has split the
    // command line into words by the Windows rules.
    const quelvano::CommandLine commandLine =
        quelvano::parseCommandLine(std::vector<std::string>(__argv + 1, __argv + __argc));
    if (commandLine.mode != quelvano::CommandLine::Mode::Window) {
        quelvano::WinCommandLineServices services;
        return quelvano::runCommandLine(commandLine, services);
    }

    return runProgram(nShowCmd);
}
