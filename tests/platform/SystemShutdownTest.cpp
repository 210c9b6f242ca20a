#include "platform/posix/SystemShutdown.h"

#include <QStringList>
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

} // namespace
} // namespace quelvano
