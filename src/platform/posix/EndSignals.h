#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace quelvano {

// SIGTERM, SIGINT and SIGHUP, heard on the event loop. The handler only writes the signal's number to
// one end of a socket pair; the other end wakes the event loop, which runs the callback there, where
// saving a file and closing windows are safe. One object at a time.
class EndSignals : public QObject {
public:
    explicit EndSignals(std::function<void(int signalNumber)> onSignal);
    ~EndSignals() override;

    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

private:
    void readSignals();

    std::function<void(int)> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace quelvano
