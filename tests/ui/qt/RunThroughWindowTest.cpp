/*
 * Starts runs from the window and checks what comes out: the log and its colour, the commands
 * handed to the terminal, the saved settings and the shutdown. RunThroughWindowTest uses the
 * fixture's recording fakes (`starter`, `outputRunner`, `drives`, `prompter`), with which a test
 * can hold or fail jobs. StandInRunTest launches real processes and reads back the words they
 * recorded. A run goes on after the click returns, so tests wait with QTRY_VERIFY, which turns the
 * event loop, before reading the final log.
 */
#include "FormFixture.h"
#include "platform/posix/QtProcessStarter.h"
#include "support/MemorySettingsFile.h"

#include <QCheckBox>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <fstream>

namespace quelvano::test {
namespace {

// The moment the log lines carry, day first. The lixeira's folder 2024-01-05_140309 is the same
// moment, so the two must change together.
constexpr const char* kStamp = "05/01/2024 14:03:09";

// `text` brings its own separator: " - Tarefa1 iniciada" becomes "05/01/2024 14:03:09 - Tarefa1
// iniciada". Empty log lines get no stamp and are written as "".
std::string stamped(const std::string& text) {
    return kStamp + text;
}

QString joined(const std::vector<std::string>& lines) {
    QStringList all;
    for (const std::string& line : lines)
        all << QString::fromStdString(line);
    return all.join('\n');
}

class RunThroughWindowTest : public FormTest {
protected:
    void SetUp() override {
        writeSettings("[MAIN]\nrsyncpath=/usr/bin/rsync\nminttypath=/usr/bin/terminal\n[JOBS]\n"
                      "jobsrc1=/dados/a\njobdest1=/copia/\njobsrc2=/dados/b\njobdest2=/copia/\n"
                      "jobsrc3=/dados/c\njobdest3=/copia/\n[RSYNC]\nexcludeexpcount=1\nexcludeexp0=*.tmp\n");
        startForm();
        // Three jobs are saved and the second is blanked after loading, so rows 1 and 3 are left
        // to run with a gap between them. Several tests rest on that gap: tasks are named by row,
        // while other numbers count jobs.
        form->model().blankJob(2);
    }

    QPlainTextEdit* log() const { return find<QPlainTextEdit>("MemoLog"); }
    QColor logColour() const { return log()->palette().color(QPalette::Base); }
    QPushButton* runButton() const { return find<QPushButton>("button_backup"); }
};

TEST_F(RunThroughWindowTest, ARunLogsEachJobSkipsBlankRowsAndColoursTheLog) {
    // The log's colour tells the run's state: the palette's button colour before a run, yellow
    // during it, then cyan when all jobs checked out or light red when not.
    EXPECT_EQ(logColour(), QGuiApplication::palette().color(QPalette::Button));

    click("button_backup");
    EXPECT_TRUE(form->run().isRunning());
    EXPECT_FALSE(runButton()->isEnabled());
    EXPECT_EQ(logColour(), QColor(255, 255, 0));
    QTRY_VERIFY(!form->run().isRunning());

    // A started job gives three lines here; the blank row gives none and is not counted, hence 2
    // of 2.
    const std::vector<std::string> expected{stamped(" - Iniando processo de sincronismo"),
                                            "",
                                            stamped(" - Tarefa1 iniciada"),
                                            stamped(" - Tarefa1 finalizada"),
                                            stamped(" - Tarefa1 conferida: nada a copiar"),
                                            stamped(" - Tarefa3 iniciada"),
                                            stamped(" - Tarefa3 finalizada"),
                                            stamped(" - Tarefa3 conferida: nada a copiar"),
                                            stamped(" - processo finalizado"),
                                            stamped(" - 2 de 2 tarefas conferidas"),
                                            ""};
    EXPECT_EQ(log()->toPlainText(), joined(expected));
    EXPECT_EQ(history.lines, expected);
    EXPECT_EQ(logColour(), QColor(0, 255, 255));
    EXPECT_TRUE(runButton()->isEnabled());

    ASSERT_EQ(starter.starts.size(), 2u);
    EXPECT_EQ(starter.starts[0].program, "/usr/bin/terminal");
    EXPECT_EQ(starter.starts[0].job, (JobCommand{"Sincronismo Iniciado - Aguarde (Tarefa1)",
                                                 "/usr/bin/rsync",
                                                 {"--delete-before", "-av", "--exclude", "*.tmp"},
                                                 "/dados/a",
                                                 "/copia/",
                                                 {"--log-file=C:\\Temp\\quelvano\\tarefa1.log",
                                                  "-M--log-file=C:\\Temp\\quelvano\\tarefa1.log",
                                                  "-M--log-file-format=%i %l %n%L"}}));
    // Row 3 is the second job to run: the title names Tarefa3, the log file is tarefa2.log. The -M
    // words pass the log options on to the other end of the transfer as well.
    EXPECT_EQ(starter.starts[1].job, (JobCommand{"Sincronismo Iniciado - Aguarde (Tarefa3)",
                                                 "/usr/bin/rsync",
                                                 {"--delete-before", "-av", "--exclude", "*.tmp"},
                                                 "/dados/c",
                                                 "/copia/",
                                                 {"--log-file=C:\\Temp\\quelvano\\tarefa2.log",
                                                  "-M--log-file=C:\\Temp\\quelvano\\tarefa2.log",
                                                  "-M--log-file-format=%i %l %n%L"}}));
    EXPECT_EQ(shutdown.requests, 0);
}

// "Sincronizar Agora" asks a drive whose type says too little, as a run with no window does, and leaves out
// what it refused.
TEST_F(RunThroughWindowTest, ARunAsksADriveOfUnknownTypeAndLeavesOutWhatItRefused) {
    test::FakeNameProbe probe;
    DriveAnswers answers;
    answers.names.refusedCharacters = ":";
    probe.answer = answers;
    nameProbe = &probe;
    // SetUp() made its form before `nameProbe` was set, so a new one is started. It loads the
    // three saved jobs again, and row 2 must be blanked again.
    startForm();
    form->model().blankJob(2);
    drives.answer.filesystem = "fuseblk";
    folders.below = {{"a:b.txt", false}, {"carta.txt", false}};

    click("button_backup");
    QTRY_VERIFY(!form->run().isRunning());

    // Asked once for each job, even though both go to the same folder.
    EXPECT_EQ(probe.asked, (std::vector<std::string>{"/copia/", "/copia/"}));
    ASSERT_EQ(starter.starts.size(), 2u);
    // The source has no trailing slash, so rsync copies the folder itself and the name begins
    // below it: /dados/a with a:b.txt gives /a/a:b.txt. The leading slash ties the pattern to the
    // top of the transfer.
    EXPECT_EQ(starter.starts[0].job.options, (std::vector<std::string>{"--delete-before", "-av", "--exclude",
                                                                       "*.tmp", "--exclude", "/a/a:b.txt"}));
    EXPECT_EQ(starter.starts[1].job.options, (std::vector<std::string>{"--delete-before", "-av", "--exclude",
                                                                       "*.tmp", "--exclude", "/c/a:b.txt"}));
    EXPECT_TRUE(log()->toPlainText().contains(" - Tarefa1: 1 nome não cabe no disco de destino: a:b.txt"))
        << log()->toPlainText().toStdString();
}

// The clipboard gets what the run would give the terminal for the current row, and only for a job.
TEST_F(RunThroughWindowTest, CopyingTheCommandPutsTheCurrentJobsStartOnTheClipboard) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto* grid = find<QTableView>("StringGrid1");
    // A known text to start from: if the command were copied for the blank row 2 or the title row
    // 0, it would be gone.
    clipboard->setText(QStringLiteral("antes"));
    for (const int blankOrTitle : {2, 0}) {
        grid->setCurrentIndex(grid->model()->index(blankOrTitle, 1));
        trigger("CopiarComando1");
        EXPECT_EQ(clipboard->text(), "antes") << blankOrTitle;
    }

    form->model().setSilent(true);
    grid->setCurrentIndex(grid->model()->index(3, 1));
    trigger("CopiarComando1");
    // Ready for a shell: the pattern and folders are quoted. Silent has turned -av into -a, and
    // the run's log-file words are not part of the copied command. The double spaces and the last
    // space count in the comparison.
    EXPECT_EQ(clipboard->text(),
              "\"/usr/bin/terminal\"  -t 'Sincronismo Iniciado - Aguarde (Tarefa3)' -e "
              "/usr/bin/rsync --delete-before -a --exclude '*.tmp'  '/dados/c' '/copia/' ");
}

// Both show the words a run would add: those of the destination's filesystem, and the lixeira's.
TEST_F(RunThroughWindowTest, CopyingAndSimulatingCarryTheWordsOfTheDriveAndTheLixeira) {
    // vfat stores times in steps of two seconds and has no owners or permissions, hence
    // --modify-window=1 and the three --no- words.
    drives.answer.filesystem = "vfat";
    // Replaced and deleted files go to a dated folder in the lixeira. The P filter protects the
    // lixeira at the destination, which --delete-before would otherwise clear since the source has
    // none.
    form->model().setKeepsReplaced(true);
    form->model().setSilent(true);
    auto* grid = find<QTableView>("StringGrid1");
    grid->setCurrentIndex(grid->model()->index(3, 1));

    trigger("CopiarComando1");
    EXPECT_EQ(
        QGuiApplication::clipboard()->text(),
        "\"/usr/bin/terminal\"  -t 'Sincronismo Iniciado - Aguarde (Tarefa3)' -e /usr/bin/rsync "
        "--delete-before -a --exclude '*.tmp'  --modify-window=1 --no-perms --no-owner --no-group --backup "
        "--backup-dir=.quelvano-lixeira/2024-01-05_140309 --filter 'P /.quelvano-lixeira'  '/dados/c' "
        "'/copia/' ");
    trigger("Simular1");
    ASSERT_EQ(outputRunner.checks.size(), 1u);
    // The same words as a list: each is an argument of its own, so the quotes are gone, and -n and
    // -i are added after -a.
    EXPECT_EQ(outputRunner.checks[0].arguments,
              (std::vector<std::string>{"--delete-before", "-a", "-n", "-i", "--exclude", "*.tmp",
                                        "--modify-window=1", "--no-perms", "--no-owner", "--no-group",
                                        "--backup", "--backup-dir=.quelvano-lixeira/2024-01-05_140309",
                                        "--filter", "P /.quelvano-lixeira", "/dados/c", "/copia/"}));
}

// "Simular" runs the job's dry run with no terminal and tells what a run would do, deletions first.
TEST_F(RunThroughWindowTest, SimulatingAJobShowsWhatARunWouldCopyAndDelete) {
    auto* grid = find<QTableView>("StringGrid1");
    grid->setCurrentIndex(grid->model()->index(2, 1));
    trigger("Simular1");
    EXPECT_TRUE(outputRunner.checks.empty()) << "a blank row has nothing to simulate";

    // Keeps the answer back until answerLatest(), so the time between can be checked: one check
    // started, no terminal, no message.
    outputRunner.hold = true;
    grid->setCurrentIndex(grid->model()->index(3, 1));
    trigger("Simular1");
    ASSERT_EQ(outputRunner.checks.size(), 1u);
    EXPECT_EQ(outputRunner.checks[0].program, "/usr/bin/rsync");
    EXPECT_EQ(outputRunner.checks[0].arguments,
              (std::vector<std::string>{"--delete-before", "-a", "-n", "-i", "--exclude", "*.tmp", "/dados/c",
                                        "/copia/"}));
    EXPECT_TRUE(starter.starts.empty());
    EXPECT_TRUE(prompter.messages.empty()) << "the box waits for rsync's answer";

    // Three lines, two items: a new file, a deletion, and a folder whose time alone differs, which
    // counts for neither. rsync names the new file first, the box the deletion.
    outputRunner.answerLatest({true, 0, ">f+++++++++ novo.txt\n*deleting   velho.txt\n.d..t...... ./\n", ""});
    EXPECT_EQ(prompter.messages,
              std::vector<std::string>{"Simulação da Tarefa3: 1 item seria copiado e 1 item seria apagado\n"
                                       "apagar: velho.txt\ncopiar: novo.txt"});
}

TEST_F(RunThroughWindowTest, ASecondRunAppendsBelowTheFirst) {
    click("button_backup");
    QTRY_VERIFY(!form->run().isRunning());
    const QString first = log()->toPlainText();
    starter.failStarts = true;
    click("button_backup");
    QTRY_VERIFY(!form->run().isRunning());

    const QString both = log()->toPlainText();
    // One line break joins the two logs, and mid() skips it to leave the second run's text.
    ASSERT_TRUE(both.startsWith(first + '\n')) << both.toStdString();
    // A job that fails to start gets one error line in place of the finished and checked ones, and
    // the run goes on: Tarefa3 is still tried.
    EXPECT_EQ(
        both.mid(first.size() + 1),
        joined({stamped(" - Iniando processo de sincronismo"), "", stamped(" - Tarefa1 iniciada"),
                stamped(" - Erro na tarefa1"), stamped(" - Tarefa3 iniciada"), stamped(" - Erro na tarefa3"),
                stamped(" - processo finalizado"), stamped(" - 0 de 2 tarefas conferidas"), ""}));
    // Light red: some job did not check out.
    EXPECT_EQ(logColour(), QColor(255, 160, 160));
}

TEST_F(RunThroughWindowTest, TheOptionsTicksInTheWindowSilenceRsyncAndShutTheComputerDown) {
    QTest::mouseClick(find<QCheckBox>("CheckBoxSilent"), Qt::LeftButton);
    QTest::mouseClick(find<QCheckBox>("CheckBoxShudwon"), Qt::LeftButton);
    prompter.messages.clear();

    click("button_backup");
    QTRY_VERIFY(!form->run().isRunning());

    ASSERT_EQ(prompter.messages.size(), 1u);
    // rfind() from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(prompter.messages[0].rfind("Ao final do processo o sistema será desligado", 0), 0u);
    // The session's jobs are on disk before the countdown, since the program ends with the system.
    EXPECT_NE(savedSettings().find("jobsrc2=/dados/c"), std::string::npos);
    EXPECT_EQ(prompter.countdowns, std::vector<std::string>{"O computador será desligado em 10 segundos"});
    EXPECT_EQ(shutdown.requests, 1);
    ASSERT_FALSE(starter.starts.empty());
    EXPECT_EQ(starter.starts[0].job.options.at(1), "-a");
}

TEST_F(RunThroughWindowTest, ClosingDuringARunAsksFirst) {
    // A held job stays unfinished until endHeldJobs(), so the run cannot end before the close is
    // tried.
    starter.holdJobs = true;
    click("button_backup");
    ASSERT_TRUE(form->run().isRunning());

    prompter.answerYes = false;
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->run().isRunning());
    EXPECT_EQ(prompter.questions, std::vector<std::string>{kCloseDuringRun});
    EXPECT_EQ(prompter.questions[0],
              "Uma sincronização está em andamento. Fechar mesmo assim? As tarefas que ainda "
              "não começaram não serão executadas.");

    starter.endHeldJobs();
    QTRY_VERIFY(!form->run().isRunning());
    EXPECT_TRUE(form->close());
    EXPECT_EQ(prompter.questions.size(), 1u) << "closing while idle asks nothing";
}

TEST_F(RunThroughWindowTest, ClosingDuringARunSavesEndsTheWaitAndClosesTheRun) {
    starter.holdJobs = true;
    form->model().setShutdownWhenDone(true);
    click("button_backup");
    ASSERT_TRUE(form->run().isRunning());

    EXPECT_TRUE(form->close());

    EXPECT_FALSE(form->isVisible());
    // close() itself ends the run: nothing here turns the event loop between the two, and the
    // second job is never started.
    EXPECT_FALSE(form->run().isRunning());
    EXPECT_EQ(starter.starts.size(), 1u);
    EXPECT_TRUE(log()->toPlainText().endsWith(
        joined({stamped(" - Tarefa1 interrompida"), stamped(" - processo finalizado"),
                stamped(" - 0 de 2 tarefas conferidas"), ""})));
    EXPECT_EQ(logColour(), QColor(255, 160, 160));
    // A run cut short by closing never shuts the computer down.
    EXPECT_EQ(shutdown.requests, 0);
    EXPECT_TRUE(prompter.countdowns.empty());
    // Blank rows are not saved and the numbers close up: row 3 goes to disk as jobsrc2.
    EXPECT_NE(savedSettings().find("jobsrc2=/dados/c"), std::string::npos);
    // The terminal left behind ends later; the run is over and takes no notice.
    starter.endHeldJobs();
    EXPECT_EQ(starter.starts.size(), 1u);
}

TEST_F(RunThroughWindowTest, ARefusedCloseDuringARunLeavesTheRunGoing) {
    MemorySettingsFile readOnly;
    readOnly.refuseWrites = true;
    form.reset();
    startForm(readOnly);
    form->model().appendJob("/dados/a", "/copia/");
    starter.holdJobs = true;
    click("button_backup");

    // Yes to closing during the run, no to closing without saving.
    prompter.answers = {true, false};
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->run().isRunning());
    starter.endHeldJobs();
    // No wait is needed: the only job has ended, and that ends the run at once.
    EXPECT_FALSE(form->run().isRunning());
}

TEST_F(RunThroughWindowTest, TheLogOnlyAppendsAndKeepsTheNewestLineInView) {
    // Sixty lines overflow the view, so the scroll bar has a range; the check for a maximum above
    // 0 guards against comparing 0 with 0.
    for (int i = 0; i < 60; ++i)
        form->model().appendLogLine("linha " + std::to_string(i));

    QTextDocument* document = log()->document();
    const int lengthBefore = document->characterCount();
    std::vector<std::pair<int, int>> changes; // position, characters removed
    QObject::connect(document, &QTextDocument::contentsChange,
                     [&changes](int position, int removed, int) { changes.emplace_back(position, removed); });
    form->model().appendLogLine("a mais nova");

    ASSERT_FALSE(changes.empty());
    for (const auto& [position, removed] : changes) {
        EXPECT_EQ(removed, 0);
        // characterCount() includes the final paragraph separator: a document with "abc" counts 4
        // and new text goes in at 3. A lower position, or removed characters, would mean the log
        // was rewritten.
        EXPECT_GE(position, lengthBefore - 1);
    }
    EXPECT_TRUE(log()->toPlainText().endsWith("linha 59\na mais nova"));
    const QScrollBar* scroll = log()->verticalScrollBar();
    EXPECT_GT(scroll->maximum(), 0);
    EXPECT_EQ(scroll->value(), scroll->maximum());
}

// The whole program's path: the real process starter, with the stand-in program as the terminal.
class StandInRunTest : public FormTest {
public:
    // Child processes inherit the variable, which tells the terminal program where to record; the
    // destructor clears it again so that later tests are not affected. `folder` belongs to the
    // base class and exists by now.
    StandInRunTest() { qputenv("QUELVANO_STANDIN_RECORD", recordPath().toLocal8Bit()); }
    ~StandInRunTest() override { qunsetenv("QUELVANO_STANDIN_RECORD"); }

protected:
    QString recordPath() const { return folder.filePath(QStringLiteral("record")); }

    // Reads starts as fields ended by a NUL: the number of words, then the words, as in 2, -t,
    // title. A NUL cannot occur inside an argument, so spaces and quotes come through unchanged.
    // If there is no file, the first getline() fails and the result is empty.
    std::vector<std::vector<std::string>> recordedStarts() const {
        std::ifstream in(recordPath().toStdString(), std::ios::binary);
        std::vector<std::vector<std::string>> starts;
        std::string field;
        while (std::getline(in, field, '\0')) {
            std::vector<std::string> words(std::stoul(field));
            for (std::string& word : words)
                std::getline(in, word, '\0');
            starts.push_back(std::move(words));
        }
        return starts;
    }

    // Used instead of startForm() so that `processes`, not the recording `starter`, launches the
    // jobs. The settings must be written before, as the form has to find its jobs.
    void startWithRealProcesses() {
        pathStyle = PathStyle::Native;
        form = std::make_unique<TForm1>(
            FormSeams{.run = seamsWith(processes, prompter, shutdown), .settingsFile = settingsFile},
            pickers);
        form->show();
    }

    QtProcessStarter processes;
};

TEST_F(StandInRunTest, EveryJobRunsInTheTerminalWithItsWordsAndIsLogged) {
    // TERMINAL_STAND_IN is a string literal that the compiler joins to its neighbours. The
    // apostrophe and the spaces in the folders and the exclusion show that words reach the program
    // whole.
    writeSettings("[MAIN]\nrsyncpath=/usr/bin/rsync\nminttypath=" TERMINAL_STAND_IN "\n[JOBS]\n"
                  "jobsrc1=/dados/o'brien\njobdest1=/copia com espaço/\njobsrc2=/dados/b\njobdest2=/copia/\n"
                  "[RSYNC]\nexcludeexpcount=2\nexcludeexp0=*.tmp\nexcludeexp1=Temporary Internet Files/*\n");
    startWithRealProcesses();
    click("button_backup");
    QTRY_VERIFY_WITH_TIMEOUT(!form->run().isRunning(), 20000);

    const std::vector<std::vector<std::string>> starts = recordedStarts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0],
              (std::vector<std::string>{
                  "-t", "Sincronismo Iniciado - Aguarde (Tarefa1)", "-e", "/usr/bin/rsync", "--delete-before",
                  "-av", "--exclude", "*.tmp", "--exclude", "Temporary Internet Files/*", "/dados/o'brien",
                  "/copia com espaço/", "--log-file=C:\\Temp\\quelvano\\tarefa1.log",
                  "-M--log-file=C:\\Temp\\quelvano\\tarefa1.log", "-M--log-file-format=%i %l %n%L"}));
    EXPECT_EQ(starts[1].at(1), "Sincronismo Iniciado - Aguarde (Tarefa2)");
    EXPECT_EQ(find<QPlainTextEdit>("MemoLog")->toPlainText(),
              joined({stamped(" - Iniando processo de sincronismo"), "", stamped(" - Tarefa1 iniciada"),
                      stamped(" - Tarefa1 finalizada"), stamped(" - Tarefa1 conferida: nada a copiar"),
                      stamped(" - Tarefa2 iniciada"), stamped(" - Tarefa2 finalizada"),
                      stamped(" - Tarefa2 conferida: nada a copiar"), stamped(" - processo finalizado"),
                      stamped(" - 2 de 2 tarefas conferidas"), ""}));
}

TEST_F(StandInRunTest, ATerminalThatCannotStartLogsAnErrorForItsJob) {
    writeSettings("[MAIN]\nrsyncpath=/usr/bin/rsync\nminttypath=" TERMINAL_STAND_IN ".missing\n[JOBS]\n"
                  "jobsrc1=/dados/a\njobdest1=/copia/\n");
    startWithRealProcesses();
    click("button_backup");
    QTRY_VERIFY_WITH_TIMEOUT(!form->run().isRunning(), 20000);

    EXPECT_TRUE(recordedStarts().empty());
    // The error line is followed by one with the reason and the path tried. The run still
    // finishes, and the count takes the singular for one job.
    EXPECT_EQ(
        find<QPlainTextEdit>("MemoLog")->toPlainText(),
        joined({stamped(" - Iniando processo de sincronismo"), "", stamped(" - Tarefa1 iniciada"),
                stamped(" - Erro na tarefa1"),
                stamped(" - Tarefa1 não iniciada: terminal não encontrado (" TERMINAL_STAND_IN ".missing)"),
                stamped(" - processo finalizado"), stamped(" - 0 de 1 tarefa conferida"), ""}));
}

} // namespace
} // namespace quelvano::test
