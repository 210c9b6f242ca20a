#include "BusAnswer.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace quelvano {
namespace {

using Clock = std::chrono::steady_clock;

// A D-Bus address value escapes bytes as %XX.
std::optional<std::string> unescaped(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            text += value[i];
            continue;
        }
        if (i + 2 >= value.size())
            return std::nullopt;
        const std::string digits(value.substr(i + 1, 2));
        char* end = nullptr;
        const long byte = std::strtol(digits.c_str(), &end, 16);
        if (digits.size() != 2 || end != digits.c_str() + 2)
            return std::nullopt;
        text += static_cast<char>(byte);
        i += 2;
    }
    return text;
}

// The socket of one address entry, with `abstract` set for Linux's abstract names; none for other forms.
std::optional<sockaddr_un> socketOf(std::string_view entry, socklen_t& length) {
    if (!entry.starts_with("unix:"))
        return std::nullopt;
    entry.remove_prefix(5);
    while (!entry.empty()) {
        const std::size_t comma = entry.find(',');
        const std::string_view pair = entry.substr(0, comma);
        entry = comma == std::string_view::npos ? std::string_view() : entry.substr(comma + 1);
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = pair.substr(0, equals);
        if (key != "path" && key != "abstract")
            continue;
        const auto value = unescaped(pair.substr(equals + 1));
        sockaddr_un place{};
        place.sun_family = AF_UNIX;
        const std::size_t skip = key == "abstract" ? 1 : 0;
        if (!value || value->empty() || value->size() + skip >= sizeof(place.sun_path))
            return std::nullopt;
        std::memcpy(place.sun_path + skip, value->data(), value->size());
        length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + skip + value->size() +
                                        (skip == 0 ? 1 : 0));
        return place;
    }
    return std::nullopt;
}

bool waitFor(int socket, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd watched{.fd = socket, .events = events, .revents = 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(left.count()));
        if (ready > 0)
            return (watched.revents & events) != 0;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// The start of D-Bus's greeting: a zero byte, then the EXTERNAL authentication with this user's id in hex.
// The daemon answers "OK <guid>" or "REJECTED …"; either shows it is alive. No BEGIN follows: the daemon
// drops the unfinished client.
bool greets(const sockaddr_un& place, socklen_t length, Clock::time_point deadline) {
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    bool answered = false;
    const bool connected = ::connect(socket, reinterpret_cast<const sockaddr*>(&place), length) == 0 ||
                           (errno == EINPROGRESS && waitFor(socket, POLLOUT, deadline));
    std::string uid;
    for (const char digit : std::to_string(::getuid())) {
        constexpr const char* kHex = "0123456789abcdef";
        uid += kHex[static_cast<unsigned char>(digit) >> 4U];
        uid += kHex[static_cast<unsigned char>(digit) & 0xFU];
    }
    const std::string greeting = std::string(1, '\0') + "AUTH EXTERNAL " + uid + "\r\n";
    if (connected && ::send(socket, greeting.data(), greeting.size(), MSG_NOSIGNAL) ==
                         static_cast<ssize_t>(greeting.size())) {
        std::string reply;
        char chunk[256];
        while (reply.find("\r\n") == std::string::npos && waitFor(socket, POLLIN, deadline)) {
            const ssize_t got = ::recv(socket, chunk, sizeof(chunk), 0);
            if (got <= 0)
                break;
            reply.append(chunk, static_cast<std::size_t>(got));
        }
        answered = reply.starts_with("OK ") || reply.starts_with("REJECTED");
    }
    ::close(socket);
    return answered;
}

} // namespace

std::string answeringBus(std::string_view address, std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    while (!address.empty()) {
        const std::size_t semicolon = address.find(';');
        const std::string_view entry = address.substr(0, semicolon);
        address = semicolon == std::string_view::npos ? std::string_view() : address.substr(semicolon + 1);
        socklen_t length = 0;
        if (const auto place = socketOf(entry, length); place && greets(*place, length, deadline))
            return std::string(entry);
    }
    return {};
}

} // namespace quelvano
