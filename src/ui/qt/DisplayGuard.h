#pragma once

#include <QtGlobal>
#include <vector>

namespace quelvano {

inline constexpr int kNoDisplayStatus = 2;
inline constexpr const char* kNoDisplayText =
    "quelvano: não há tela onde abrir a janela; para sincronizar sem janela, use: quelvano --run";

// Qt ends a program that finds no display with an abort and tells the user to reinstall it. While the
// application is made, that end is one Portuguese line on standard error and exit status 2 instead; the
// platform's other messages of that moment are held, and shown as they came once the display opened.
class DisplayGuard {
public:
    DisplayGuard();
    ~DisplayGuard();

    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;

    // The application exists: Qt's own handling of messages is back.
    void displayOpened();

private:
    static void hold(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QtMessageHandler m_previous;
    bool m_guarding = true;
};

} // namespace quelvano
