/*
 * Loads Qt's Brazilian Portuguese qtbase translation and installs it, with the application as the
 * translator's parent so that it lives as long; a failed load deletes it at once.
 */
#include "PortugueseDialogs.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace quelvano {

bool usePortugueseDialogs(QCoreApplication& application) {
    auto* translator = new QTranslator(&application);
    if (!translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace quelvano
