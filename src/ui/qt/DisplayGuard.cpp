#include "DisplayGuard.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace quelvano {
namespace {

struct HeldMessage {
    QtMsgType type;
    QString category;
    QString text;
};

std::vector<HeldMessage>& heldMessages() {
    static std::vector<HeldMessage> held;
    return held;
}

} // namespace

DisplayGuard::DisplayGuard()
    : m_previous(qInstallMessageHandler(&DisplayGuard::hold)) {}

DisplayGuard::~DisplayGuard() {
    displayOpened();
}

void DisplayGuard::displayOpened() {
    if (!std::exchange(m_guarding, false))
        return;
    qInstallMessageHandler(m_previous);
    for (const HeldMessage& held : std::exchange(heldMessages(), {})) {
        const QByteArray category = held.category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
        qt_message_output(held.type, context, held.text);
    }
}

// A fatal message here is Qt failing to open the platform: nothing of Qt's is worth running after it,
// so the program ends at once, without the abort.
void DisplayGuard::hold(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", kNoDisplayText);
        std::fflush(stderr);
        std::_Exit(kNoDisplayStatus);
    }
    heldMessages().push_back({type, QString::fromUtf8(context.category ? context.category : ""), message});
}

} // namespace quelvano
