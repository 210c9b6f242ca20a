#include "cli/CommandLine.h"
#include "cli/RunCommandLine.h"
#include "platform/SystemServices.h"
#include "settings/SettingsFile.h"
#include "ui/qt/DisplayGuard.h"
#include "ui/qt/GuardedApplication.h"
#include "ui/qt/PortugueseDialogs.h"
#include "ui/qt/PosixCommandLineServices.h"
#include "ui/qt/QtDialogPickers.h"
#include "ui/qt/QtPrompter.h"
#include "ui/qt/unt_principal.h"
#include "ui/start/SystemFormSeams.h"

#include <QSessionManager>

int main(int argc, char* argv[]) {
    using namespace quelvano;

    // Decided before any GUI application exists: a run from cron has no display to open.
    const CommandLine commandLine = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (commandLine.mode != CommandLine::Mode::Window) {
        PosixCommandLineServices services(argc, argv);
        return runCommandLine(commandLine, services);
    }

    DisplayGuard displayGuard;
    GuardedApplication application(argc, argv);
    displayGuard.displayOpened();
    // The title captions every message and error box.
    QCoreApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    usePortugueseDialogs(application);

    QtPrompter prompter;
    application.setPrompter(&prompter);
    SystemServices system(SystemServices::Front::Window);
    // A second program on the same settings file would overwrite the first one's changes with its own.
    if (!system.claimSettingsFile()) {
        prompter.showMessage(alreadyOpenText(system.settingsFile().path(), system.settingsHoldName()));
        return 1;
    }
    QtDialogPickers pickers;

    // Creating the window loads the settings, so a message about them shows before the window.
    TForm1 form(systemFormSeams(system, prompter), pickers);
    system.setMainWindow(form.winId());
    system.onEndRequest([&form] { form.endUnattended(); });
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &form,
                     [&form](QSessionManager&) { form.commitData(); });
    form.show();
    return QApplication::exec();
}
