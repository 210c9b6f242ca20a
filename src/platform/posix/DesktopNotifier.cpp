#include "DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QVariantMap>
#include <unistd.h>

namespace quelvano {
namespace {

constexpr int kCallMilliseconds = 5000;
const char* const kConnectionName = "quelvano-sessao";

// The session's bus socket when this process was given no address: a run from cron or a timer's service.
QString sessionBusAddress() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return {};
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QStringLiteral("/run/user/") + QString::number(::getuid());
    const QString socket = runtime + QStringLiteral("/bus");
    return QFileInfo(socket).exists() ? QStringLiteral("unix:path=") + socket : QString();
}

QDBusConnection sessionBus() {
    const QString address = sessionBusAddress();
    if (address.isEmpty())
        return QDBusConnection::sessionBus();
    return QDBusConnection::connectToBus(address, QString::fromLatin1(kConnectionName));
}

QDBusMessage serviceCall(const char* method) {
    return QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QString::fromLatin1(method));
}

// A service that reads markup in the body would take "<" and "&" in a name for it.
bool readsMarkup(QDBusConnection& bus) {
    const QDBusMessage reply = bus.call(serviceCall("GetCapabilities"), QDBus::Block, kCallMilliseconds);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().toStringList().contains(QStringLiteral("body-markup"));
}

} // namespace

void DesktopNotifier::notify(const std::string& summary, const std::string& body, bool problem) {
    QDBusConnection bus = sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = serviceCall("Notify");
    constexpr unsigned char kNormal = 1;
    constexpr unsigned char kCritical = 2;
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(problem ? kCritical : kNormal));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("quelvano"));
    QString text = QString::fromUtf8(body);
    if (readsMarkup(bus))
        text = text.toHtmlEscaped();
    call << QStringLiteral("Quelvano") << 0U << QStringLiteral("quelvano") << QString::fromUtf8(summary)
         << text << QStringList() << hints << -1;
    bus.call(call, QDBus::Block, kCallMilliseconds);
}

} // namespace quelvano
