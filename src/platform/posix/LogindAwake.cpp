#include "LogindAwake.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace quelvano {
namespace {

constexpr int kCallMilliseconds = 3000;

} // namespace

void LogindAwake::hold() {
    if (m_lock.isValid())
        return;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Quelvano")
         << QStringLiteral("Cópia de segurança em andamento") << QStringLiteral("block");
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallMilliseconds);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        m_lock = reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
}

void LogindAwake::release() {
    m_lock = QDBusUnixFileDescriptor();
}

} // namespace quelvano
