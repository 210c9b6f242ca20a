/*
 * Checks what the Qt window tells of jobs and runs that nobody watched: the log lines at start,
 * the tips on the job rows and the desktop notice after a run. The tests about the start write
 * their records into a real state file before startForm, because the log is filled from them at
 * that moment, and then compare the whole log text. The last test runs the backup twice, first
 * with the window active and then with another one in front, and looks at the record and the
 * notices left behind. Form and test share the state and the notifier, which the fixture's
 * constructor plugs in.
 */
#include "FormFixture.h"
#include "platform/JobState.h"
#include "run/seams/Notifier.h"

#include <QAbstractItemModel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

namespace quelvano::test {
namespace {

// One call to the notifier, copied so that it can be checked after the run has ended.
struct Notice {
    std::string summary;
    std::string body;
    bool problem;
};

class RecordingNotifier : public Notifier {
public:
    void notify(const std::string& summary, const std::string& body, bool problem) override {
        notices.push_back({summary, body, problem});
    }
    std::vector<Notice> notices;
};

// The window over a real state file beside its settings; the clock stands at 05/01/2024 14:03:09.
class UnwatchedRunsTest : public FormTest {
protected:
    UnwatchedRunsTest()
        : state(jobStatePath(settingsFile.path())) {
        records = &state;
        notifier = &notices;
        // The three jobs share a destination and differ in their source, so a record must match
        // both parts to belong to a row.
        writeSettings("[MAIN]\nrsyncpath=/usr/bin/rsync\nminttypath=/usr/bin/terminal\n[JOBS]\n"
                      "jobsrc1=/dados/a\njobdest1=/copia/\njobsrc2=/dados/b\njobdest2=/copia/\n"
                      "jobsrc3=/dados/c\njobdest3=/copia/\n[RSYNC]\nexcludeexpcount=0\n");
    }

    QString logText() const { return find<QPlainTextEdit>("MemoLog")->toPlainText(); }
    // Row 0 is the title row, so job n is found at row n.
    QString tip(int row) const {
        const QAbstractItemModel* grid = find<QTableView>("StringGrid1")->model();
        return grid->data(grid->index(row, 1), Qt::ToolTipRole).toString();
    }

    JobState state;
    RecordingNotifier notices;
};

TEST_F(UnwatchedRunsTest, TheStartTellsOfOldOrNeverCheckedJobsAndOfAnUnwatchedRunThatFailed) {
    // Checked out on the day of the clock, so this job gets a tip but no log line.
    state.keepCheckedOut("/dados/a", "/copia/", {2024, 1, 5, 2, 30, 0});
    // From 27/12 02:30 to 05/01 14:03 is 9 days and some hours; the log counts the whole days, 9.
    state.keepCheckedOut("/dados/b", "/copia/", {2023, 12, 27, 2, 30, 0});
    // Another job's record (a row since removed) does not stand for any row.
    state.keepCheckedOut("/dados/c", "/outra/", {2024, 1, 5, 2, 30, 0});
    // 3 tried less 2 confirmed gives the "1 de 3"; the problem follows on its own line, indented
    // by four spaces.
    state.keepUnattendedRun({.when = {2024, 1, 5, 2, 30, 0},
                             .tried = 3,
                             .confirmed = 2,
                             .problems = {"Tarefa3 não executada: origem não encontrada"}});

    startForm();

    EXPECT_EQ(logText(), "05/01/2024 14:03:09 - Tarefa2: última cópia conferida há 9 dias\n"
                         "05/01/2024 14:03:09 - Tarefa3: nenhuma cópia conferida até agora\n"
                         "05/01/2024 14:03:09 - Última execução sem janela, em 05/01/2024 02:30:00: 1 de 3 "
                         "tarefas com problema\n"
                         "    Tarefa3 não executada: origem não encontrada");
    EXPECT_EQ(tip(1), "Última cópia conferida: 05/01/2024 02:30:00");
    EXPECT_EQ(tip(2), "Última cópia conferida: 27/12/2023 02:30:00");
    EXPECT_EQ(tip(3), "Nenhuma cópia conferida até agora");
    EXPECT_EQ(tip(0), "");
}

// The scheduled run that found the settings held (by a window of an earlier version, or a run by hand) and
// never began is told at the next start, not lost.
TEST_F(UnwatchedRunsTest, TheStartTellsOfAnUnwatchedRunThatNeverBegan) {
    // One second short of a full day before the clock, so all three jobs are recent and the log is
    // left to the run alone.
    for (const char* source : {"/dados/a", "/dados/b", "/dados/c"})
        state.keepCheckedOut(source, "/copia/", {2024, 1, 4, 14, 3, 10});
    // No job was tried, so the line ends in "não começou" and the reason stands below it.
    state.keepUnattendedRun(
        {.when = {2024, 1, 5, 2, 30, 0},
         .tried = 0,
         .confirmed = 0,
         .problems = {"as configurações em /x.ini estão em uso por outro programa (trava: "
                      "/x.ini.lock)"}});

    startForm();

    EXPECT_EQ(logText(),
              "05/01/2024 14:03:09 - Última execução sem janela, em 05/01/2024 02:30:00: não começou\n"
              "    as configurações em /x.ini estão em uso por outro programa (trava: /x.ini.lock)");
}

// A first start, or the first with a version that keeps the records, cannot tell a job never checked out.
TEST_F(UnwatchedRunsTest, BeforeAnyRunLeftARecordNothingIsSaid) {
    startForm();

    EXPECT_EQ(logText(), "");
    // The tip stays empty too: "Nenhuma cópia conferida até agora" is said only once some record
    // exists.
    EXPECT_EQ(tip(1), "");
}

TEST_F(UnwatchedRunsTest, AnUnwatchedRunThatCheckedOutAndRecentJobsSayNothing) {
    for (const char* source : {"/dados/a", "/dados/b", "/dados/c"})
        state.keepCheckedOut(source, "/copia/", {2024, 1, 4, 14, 3, 10});
    // As many confirmed as tried means nothing to tell.
    state.keepUnattendedRun({.when = {2024, 1, 5, 2, 30, 0}, .tried = 3, .confirmed = 3, .problems = {}});

    startForm();

    EXPECT_EQ(logText(), "");
}

TEST_F(UnwatchedRunsTest, ARunKeepsEachJobsGoodOutcomeAndTellsTheDesktopOnlyWhenTheWindowIsNotActive) {
    startForm();
    form->activateWindow();
    // The window system activates a window in its own time, so the test waits before it starts the
    // run.
    QTRY_VERIFY(form->isActiveWindow());
    click("button_backup");
    QTRY_VERIFY(!form->run().isRunning());
    EXPECT_TRUE(notices.notices.empty());
    // The run stored the outcome under the fixed clock's time, and the tip shows it without a new
    // start.
    EXPECT_EQ(tip(1), "Última cópia conferida: 05/01/2024 14:03:09");

    // Another top-level window takes the activation away, which is what makes the next run send a
    // notice.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QTRY_VERIFY(!form->isActiveWindow());
    // Both remaining jobs read this log, so each of them ends with code 23.
    rsyncLogs.written = "2015/01/20 14:03:22 [101] rsync: [receiver] mkstemp \"/copia/a/x\" failed: "
                        "Read-only file system (30)\n"
                        "2015/01/20 14:03:22 [100] rsync error: some files/attrs were not transferred "
                        "(see previous errors) (code 23) at main.c(1338) [sender=3.2.7]\n";
    // With the third job blank two jobs run, hence "2 de 2" in the summary.
    form->model().blankJob(3);
    click("button_backup");
    QTRY_VERIFY(!form->run().isRunning());

    // One notice for the whole run, not one for each job.
    ASSERT_EQ(notices.notices.size(), 1u);
    EXPECT_EQ(notices.notices[0].summary, "Quelvano: 2 de 2 tarefas com problema");
    EXPECT_TRUE(notices.notices[0].problem);
    // The body has a line for each failed job, in job order: the first opens it, the second
    // follows a line break.
    EXPECT_TRUE(notices.notices[0].body.starts_with("Tarefa1 com problema: código 23"))
        << notices.notices[0].body;
    EXPECT_NE(notices.notices[0].body.find("\nTarefa2 com problema: código 23"), std::string::npos)
        << notices.notices[0].body;
}

} // namespace
} // namespace quelvano::test
