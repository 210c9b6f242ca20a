#include "DesktopNotifier.h"

#include "BusAnswer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QVariantMap>
#include <cctype>
#include <string_view>
#include <unistd.h>

namespace quelvano {
namespace {

// Each of the two calls, and the greeting before them: a service that does not answer costs no more.
constexpr int kCallMilliseconds = 2000;
const char* const kConnectionName = "quelvano-sessao";

// The session's bus: the address given, or where systemd puts the bus when this process was given none (a
// run from cron or a timer's service).
std::string sessionBusAddress() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").toStdString();
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QStringLiteral("/run/user/") + QString::number(::getuid());
    // A bus address escapes every byte outside a few safe ones as %XX.
    std::string address = "unix:path=";
    for (const char byte : QFile::encodeName(runtime + QStringLiteral("/bus"))) {
        const auto value = static_cast<unsigned char>(byte);
        if (std::isalnum(value) || std::string_view("/._-").find(byte) != std::string_view::npos) {
            address += byte;
            continue;
        }
        constexpr const char* kHex = "0123456789abcdef";
        address += {'%', kHex[value >> 4U], kHex[value & 0xFU]};
    }
    return address;
}

QDBusConnection sessionBus() {
    const std::string address =
        answeringBus(sessionBusAddress(), std::chrono::milliseconds(kCallMilliseconds));
    if (address.empty())
        return QDBusConnection(QString::fromLatin1(kConnectionName));
    return QDBusConnection::connectToBus(QString::fromStdString(address),
                                         QString::fromLatin1(kConnectionName));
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
