#include "platform/posix/SystemShutdown.h"

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quelvano {
namespace {

// Harmless commands stand in for the power-off; the real one is never named here.
struct ShutdownCase {
    const char* name;
    QStringList command;
    std::vector<std::string> refusals;
};

class SystemShutdownTest : public ::testing::TestWithParam<ShutdownCase> {};

TEST_P(SystemShutdownTest, ReportsOnlyARequestThatFailedOrCouldNotStart) {
    const ShutdownCase& expected = GetParam();
    SystemShutdown shutdown(expected.command);
    std::vector<std::string> refusals;
    shutdown.requestShutdown([&refusals](const std::string& reason) { refusals.push_back(reason); });
    // The answer comes from the event loop; a taken request is never reported.
    (void)QTest::qWaitFor([&refusals] { return !refusals.empty(); }, 1500);
    QTest::qWait(100);
    EXPECT_EQ(refusals, expected.refusals);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, SystemShutdownTest,
    ::testing::Values(
        ShutdownCase{"Taken", {"true"}, {}},
        ShutdownCase{"Refused",
                     {"sh", "-c", "echo 'Access denied' >&2; exit 1"},
                     {"sh -c echo 'Access denied' >&2; exit 1 terminou com o código 1: Access denied"}},
        ShutdownCase{
            "CannotStart", {"/nonexistent/poweroff"}, {"/nonexistent/poweroff não pôde ser iniciado"}}),
    [](const ::testing::TestParamInfo<ShutdownCase>& request) { return std::string(request.param.name); });

// Puts a folder first on PATH for one test.
class PathFirst {
public:
    explicit PathFirst(const QByteArray& folder)
        : m_path(qgetenv("PATH")) {
        qputenv("PATH", folder + ':' + m_path);
    }
    ~PathFirst() { qputenv("PATH", m_path); }
    PathFirst(const PathFirst&) = delete;
    PathFirst& operator=(const PathFirst&) = delete;

private:
    QByteArray m_path;
};

// The default command, run with a systemctl of the test's own first on PATH, which records its words.
TEST(SystemShutdownCommand, AsksSystemctlToPowerOff) {
    QTemporaryDir fakeBin;
    ASSERT_TRUE(fakeBin.isValid());
    const QString fake = fakeBin.filePath(QStringLiteral("systemctl"));
    const QString record = fakeBin.filePath(QStringLiteral("arguments"));
    QFile script(fake);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    const QByteArray target = "'" + QFile::encodeName(record) + "'";
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > " + target + ".part && mv " + target + ".part " +
                 target + "\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const PathFirst onPath(QFile::encodeName(fakeBin.path()));
    // Never the real one: without the stand-in found first, nothing is started.
    ASSERT_EQ(QStandardPaths::findExecutable(QStringLiteral("systemctl")), fake);
    SystemShutdown shutdown;
    std::vector<std::string> refusals;
    shutdown.requestShutdown([&refusals](const std::string& reason) { refusals.push_back(reason); });
    (void)QTest::qWaitFor([&record] { return QFile::exists(record); }, 5000);
    QTest::qWait(100);

    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    EXPECT_EQ(recorded.readAll().toStdString(), "poweroff\n");
    EXPECT_EQ(refusals, std::vector<std::string>{});
}

} // namespace
} // namespace quelvano
