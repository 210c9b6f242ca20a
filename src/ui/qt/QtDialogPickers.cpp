/*
 * Runs Qt's modal folder and file dialogs and turns their answers into optional native paths.
 */
#include "QtDialogPickers.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace quelvano {
namespace {

// Qt's static dialog functions return an empty string on Cancel; it becomes nullopt here, so
// callers never mistake it for a path.
std::optional<QString> chosen(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(path);
}

} // namespace

std::optional<QString> QtDialogPickers::pickFolder(QWidget* owner, const QString& instruction) {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return chosen(QFileDialog::getExistingDirectory(owner, instruction, desktop, QFileDialog::ShowDirsOnly));
}

std::optional<QString> QtDialogPickers::pickFile(QWidget* owner, const QString& startFile) {
    return chosen(QFileDialog::getOpenFileName(owner, QString(), startFile));
}

} // namespace quelvano
