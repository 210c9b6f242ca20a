#include "platform/posix/BusAnswer.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace quelvano {
namespace {

using std::chrono::milliseconds;

// A socket that takes connections as a bus daemon's does; with `answer` set, the first client is read and
// answered with it, else nobody ever answers, as with a daemon stopped by SIGSTOP.
class FakeBus {
public:
    FakeBus(const std::string& path, std::string answer)
        : m_answer(std::move(answer)) {
        m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un place{};
        place.sun_family = AF_UNIX;
        path.copy(place.sun_path, sizeof(place.sun_path) - 1);
        EXPECT_EQ(::bind(m_socket, reinterpret_cast<const sockaddr*>(&place), sizeof(place)), 0);
        EXPECT_EQ(::listen(m_socket, 4), 0);
        if (!m_answer.empty())
            m_server = std::thread([this] {
                const int client = ::accept(m_socket, nullptr, nullptr);
                char greeting[256];
                m_greeting = std::string(greeting, static_cast<std::size_t>(std::max<ssize_t>(
                                                       0, ::read(client, greeting, sizeof(greeting)))));
                ::send(client, m_answer.data(), m_answer.size(), MSG_NOSIGNAL);
                ::close(client);
            });
    }
    ~FakeBus() {
        if (m_server.joinable())
            m_server.join();
        ::close(m_socket);
    }
    FakeBus(const FakeBus&) = delete;
    FakeBus& operator=(const FakeBus&) = delete;

    // What the first client said; read once the client is done.
    std::string greeting() {
        if (m_server.joinable())
            m_server.join();
        return m_greeting;
    }

private:
    std::string m_answer;
    int m_socket = -1;
    std::thread m_server;
    std::string m_greeting;
};

TEST(BusAnswer, ABusThatGreetsBackIsUsedAndOneThatKeepsSilentIsNot) {
    test::TempFolder home;
    const std::string answering = (home.path() / "bus").string();
    const std::string silent = (home.path() / "parado").string();
    FakeBus bus(answering, "OK 1234abcd\r\n");
    FakeBus stopped(silent, "");

    // An entry with nothing at its place is passed over for the next.
    const std::string missing = (home.path() / "nenhum").string();
    EXPECT_EQ(answeringBus("unix:path=" + missing + ";unix:path=" + answering, milliseconds(300)),
              "unix:path=" + answering);
    // D-Bus's greeting: a zero byte, then this user's id, in hex digits of its decimal form.
    std::string uid;
    for (const char digit : std::to_string(::getuid())) {
        char hex[3];
        std::snprintf(hex, sizeof(hex), "%02x", static_cast<unsigned char>(digit));
        uid += hex;
    }
    EXPECT_EQ(bus.greeting(), std::string(1, '\0') + "AUTH EXTERNAL " + uid + "\r\n");
    EXPECT_EQ(answeringBus("unix:path=" + silent, milliseconds(300)), "");
}

TEST(BusAnswer, AddressesThatCannotBeGreetedGiveNoBus) {
    test::TempFolder home;
    for (const std::string& address : {
             std::string(""),
             "unix:path=" + (home.path() / "nenhum").string(),
             std::string("tcp:host=localhost,port=1"),
             std::string("unix:path=%zz"),
             std::string("unix:guid=abc"),
         })
        EXPECT_EQ(answeringBus(address, milliseconds(300)), "") << address;
}

TEST(BusAnswer, AnEscapedPathIsTheFolderItNames) {
    test::TempFolder home;
    const std::string folder = (home.path() / "com espaço,vírgula").string();
    std::filesystem::create_directories(folder);
    FakeBus bus(folder + "/bus", "REJECTED EXTERNAL\r\n");
    std::string escaped;
    for (const char c : folder) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '/' || c == '-' || c == '.' || c == '_') {
            escaped += c;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof(hex), "%%%02x", byte);
            escaped += hex;
        }
    }
    const std::string address = "unix:path=" + escaped + "/bus,guid=abc";
    EXPECT_EQ(answeringBus(address, milliseconds(300)), address);
}

} // namespace
} // namespace quelvano
