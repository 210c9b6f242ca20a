#include "QtPrompter.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>
#include <chrono>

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

// "Não" is the default and the Escape answer: a stray Enter must not do what the question warns about.
bool QtPrompter::ask(const std::string& question) {
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(),
                    QString::fromStdString(question), QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool QtPrompter::countDown(int seconds, const std::function<std::string(int secondsLeft)>& text) {
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                    QString::fromStdString(text(seconds)), QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    int left = seconds;
    bool ranOut = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &box, [&] {
        if (--left > 0) {
            box.setText(QString::fromStdString(text(left)));
            return;
        }
        ranOut = true;
        box.done(0);
    });
    tick.start(std::chrono::seconds(1));
    box.exec();
    return ranOut;
}

} // namespace quelvano
