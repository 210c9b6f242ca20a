#include "LogindAwake.h"

#include "BusAnswer.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace quelvano {
namespace {

// The greeting and the call each: a logind or a bus that does not answer delays the run no more.
constexpr int kCallMilliseconds = 2000;

std::string systemBusAddress() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SYSTEM_BUS_ADDRESS"))
        return qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS").toStdString();
    return "unix:path=/run/dbus/system_bus_socket";
}

} // namespace

void LogindAwake::hold() {
    if (m_lock.isValid())
        return;
    const std::string address =
        answeringBus(systemBusAddress(), std::chrono::milliseconds(kCallMilliseconds));
    if (address.empty())
        return;
    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromStdString(address), QStringLiteral("quelvano-sistema"));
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
