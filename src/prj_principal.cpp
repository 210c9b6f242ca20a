#include "platform/DiskSettingsFile.h"
#include "platform/LocaleRegionalSettings.h"
#include "platform/QtProcessStarter.h"
#include "platform/SettingsLocation.h"
#include "platform/SystemClock.h"
#include "platform/SystemShutdown.h"
#include "ui/GuardedApplication.h"
#include "ui/Pictures.h"
#include "ui/QtPickers.h"
#include "ui/QtPrompter.h"
#include "ui/unt_principal.h"

#include <QFile>
#include <filesystem>

namespace {

std::filesystem::path programPath() {
    const QString path = QCoreApplication::applicationFilePath();
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

} // namespace

int main(int argc, char* argv[]) {
    using namespace quelvano;

    GuardedApplication application(argc, argv);
    // The title captions every message and error box.
    QCoreApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    QApplication::setWindowIcon(programIcon());

    QtPrompter prompter;
    application.setPrompter(&prompter);
    QtPickers pickers;
    DiskSettingsFile settingsFile(settingsFilePath(programPath()));
    QtProcessStarter processStarter;
    SystemClock clock;
    SystemShutdown shutdown;

    // Creating the window loads the settings, so a message about them shows before the window.
    TForm1 form(FormSeams{.prompter = prompter,
                          .pickers = pickers,
                          .settingsFile = settingsFile,
                          .processStarter = processStarter,
                          .clock = clock,
                          .regional = readRegionalSettings(),
                          .shutdown = shutdown});
    form.show();
    return QApplication::exec();
}
