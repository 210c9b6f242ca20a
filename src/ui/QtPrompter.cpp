#include "QtPrompter.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace quelvano {
namespace {

// With no owner the box centres on the screen, and QMessageBox wraps long text at about half its width.
void showBox(QMessageBox::Icon icon, const std::string& text) {
    QMessageBox box(icon, QCoreApplication::applicationName(), QString::fromStdString(text), QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

} // namespace

void QtPrompter::showMessage(const std::string& text) {
    showBox(QMessageBox::NoIcon, text);
}

void QtPrompter::showError(const std::string& text) {
    showBox(QMessageBox::Critical, text);
}

} // namespace quelvano
