#pragma once

#include <QApplication>

namespace quelvano {

class Prompter;

// Shows any error that escapes an event handler in the error box, and goes on.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);

    void setPrompter(Prompter* prompter) { m_prompter = prompter; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    Prompter* m_prompter = nullptr;
};

} // namespace quelvano
