/*
 * Catches exceptions that escape event delivery and shows them through the prompter, reporting the
 * event as not handled; with no prompter set, it rethrows.
 */
#include "GuardedApplication.h"

#include "ui/CaughtError.h"

namespace quelvano {

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (!m_prompter)
            throw;
        showCaughtError(*m_prompter);
    }
    return false;
}

} // namespace quelvano
