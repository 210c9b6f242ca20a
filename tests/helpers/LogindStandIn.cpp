// Stands in for logind's Manager on the system bus the environment names (DBUS_SYSTEM_BUS_ADDRESS): each
// Inhibit call is written to the file given as argument, with its four words, and gets one end of a pipe
// as its lock; "released" is written when every copy of that end is closed.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

class Manager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    explicit Manager(QString record)
        : m_record(std::move(record)) {}

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode) {
        write(QStringList{what, who, why, mode}.join('|'));
        int ends[2];
        if (::pipe(ends) != 0)
            return {};
        auto* watch = new QSocketNotifier(ends[0], QSocketNotifier::Read, this);
        connect(watch, &QSocketNotifier::activated, this, [this, watch, end = ends[0]] {
            char byte;
            if (::read(end, &byte, 1) > 0)
                return;
            watch->setEnabled(false);
            ::close(end);
            write(QStringLiteral("released"));
        });
        QDBusUnixFileDescriptor lock(ends[1]); // keeps a copy of its own
        ::close(ends[1]);
        return lock;
    }

private:
    void write(const QString& line) {
        QFile file(m_record);
        if (file.open(QIODevice::Append))
            file.write(line.toUtf8() + '\n');
    }

    QString m_record;
};

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    Manager manager(QString::fromLocal8Bit(argv[1]));
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.login1")))
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

#include "LogindStandIn.moc"
