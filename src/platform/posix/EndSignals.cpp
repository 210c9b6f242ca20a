/*
 * Turns SIGTERM, SIGINT and SIGHUP into an ordinary callback on the event loop. A signal handler
 * is given no object, so the socket pair's descriptors live at file scope, where they also mark
 * that an object exists. The constructor has the pair and its notifier ready before it installs
 * the handlers; the destructor restores the default actions before it closes the pair, so that a
 * handler finds its descriptor open.
 */
#include "EndSignals.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace quelvano {
namespace {

constexpr std::array kEndSignals{SIGTERM, SIGINT, SIGHUP};

// Written by the handler, read on the event loop.
int g_writeEnd = -1;
int g_readEnd = -1;

extern "C" void onEndSignal(int number) {
    // The write may change errno while the interrupted code is about to read it.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(number);
    // A full socket already holds a wake-up; a lost byte loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &byte, 1);
    errno = savedErrno;
}

} // namespace

EndSignals::EndSignals(std::function<void(int)> onSignal)
    : m_onSignal(std::move(onSignal)) {
    if (g_writeEnd >= 0)
        throw std::logic_error("EndSignals exists already");
    int ends[2];
    // Non-blocking at both ends: the handler cannot stall on a full socket, and the loop in
    // readSignals ends once the socket is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error("socketpair failed");
    g_writeEnd = ends[0];
    g_readEnd = ends[1];
    m_notifier = new QSocketNotifier(g_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndSignals::readSignals);

    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kEndSignals)
        ::sigaction(number, &action, nullptr);
}

EndSignals::~EndSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int number : kEndSignals)
        ::sigaction(number, &action, nullptr);
    delete m_notifier;
    ::close(g_writeEnd);
    ::close(g_readEnd);
    g_writeEnd = g_readEnd = -1;
}

void EndSignals::readSignals() {
    unsigned char byte = 0;
    int last = 0;
    // Signals that queued up give one callback, with the last: SIGINT then SIGTERM (2, 15) calls
    // it once with 15.
    while (::read(g_readEnd, &byte, 1) == 1)
        last = byte;
    if (last != 0 && m_onSignal)
        m_onSignal(last);
}

} // namespace quelvano
