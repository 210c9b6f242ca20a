#include "platform/SystemServices.h"
#include "ui/win32/Win32Pickers.h"
#include "ui/win32/Win32Prompter.h"
#include "ui/win32/unt_principal.h"

#include <cstdint>
#include <ole2.h>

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
        SystemServices system;
        // A second program on the same settings file would overwrite the first one's changes with its own.
        if (!system.claimSettingsFile()) {
            prompter.showMessage(kAlreadyOpen);
            return 1;
        }
        Win32Pickers pickers;

        // Creating the window loads the settings, so a message about them shows before the window.
        TForm1 form(FormSeams{.prompter = prompter,
                              .pickers = pickers,
                              .settingsFile = system.settingsFile(),
                              .processStarter = system.processStarter(),
                              .checker = system.checker(),
                              .folders = system.folders(),
                              .clock = system.clock(),
                              .regional = system.regionalSettings(),
                              .shutdown = system.shutdown(),
                              .history = system.history(),
                              .findTools = system.toolFinder(),
                              .settingsMovedTo = system.settingsMovedTo()});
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

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int showCommand) {
    // The folder browser and the banner's decoder are COM objects of this thread.
    const HRESULT ole = OleInitialize(nullptr);
    const int code = runProgram(showCommand);
    if (SUCCEEDED(ole))
        OleUninitialize();
    return code;
}
