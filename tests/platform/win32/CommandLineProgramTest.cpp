// quelvano.exe started as Task Scheduler or a script starts it: its output on pipes, its exit code, the
// folders on disk and the history file afterwards. rsync is a stand-in that really copies.
#include "WindowsTestSupport.h"
#include "model/PathForm.h"
#include "platform/win32/WinMutexClaim.h"
#include "platform/win32/WinOutputRunner.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace quelvano {
namespace {

namespace fs = std::filesystem;
using namespace wintest;

// What one run of the program left behind. The exit code starts at -1, which none of the tests
// expects, so a run that did not end in time cannot pass for one that gave 0, 1 or 2.
struct Ended {
    int exitCode = -1;
    std::string output;
    std::string errors;
};

// Drops each CR, wherever it stands, so the expected texts can be written with \n alone. remove()
// only moves the kept characters forward; erase() then cuts off the tail.
std::string withoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// A line end at the end of the text adds no empty line, and a last line without one is still kept.
// Empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A log line starts with its date and time, then " - " and what the run says.
bool isStamped(const std::string& line) {
    // The empty test has to come first, as front() may not be called on an empty string. The check
    // is loose: a first digit and " - " anywhere are enough, which a listed name such as
    // "Documentos/carta.txt" fails at its first letter.
    return !line.empty() && line.front() >= '0' && line.front() <= '9' &&
           line.find(" - ") != std::string::npos;
}

// The stamped lines with their stamp cut off, so they can be compared without knowing the clock.
// The cut is at the first " - ", which is kept: a date and time followed by " - Tarefa1 iniciada"
// gives " - Tarefa1 iniciada".
std::vector<std::string> events(const std::string& output) {
    std::vector<std::string> found;
    for (const std::string& line : linesOf(output))
        if (isStamped(line))
            found.push_back(line.substr(line.find(" - ")));
    return found;
}

// Unlike events(), this keeps the date and time, for comparing the history file with the output of
// the same run.
std::vector<std::string> stampedLines(const std::string& text) {
    std::vector<std::string> found;
    for (const std::string& line : linesOf(text))
        if (isStamped(line))
            found.push_back(line);
    return found;
}

// Adds to a folder or overwrites in it, and leaves other files there alone, so a test can call it
// again to change one file. Binary mode keeps the sizes as written, which the byte counts in the
// expected summaries depend on. An empty map still makes the root.
void writeTree(const fs::path& root, const std::map<std::string, std::string>& files) {
    fs::create_directories(root);
    for (const auto& [name, text] : files) {
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name, std::ios::binary) << text;
    }
}

// Gives file contents by path below the root, with forward slashes, so the keys match those given
// to writeTree(). Folders get no entry, so an empty one does not show. A root that does not exist
// gives the same empty map as one without files.
std::map<std::string, std::string> readTree(const fs::path& root) {
    std::map<std::string, std::string> found;
    if (!fs::exists(root))
        return found;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            found[fs::relative(entry.path(), root).generic_string()] =
                readFile(entry.path().string()).value();
    return found;
}

// readTree() of a destination a job checked out in, less the marker that ties it to its drive, which must be
// there: a random name of 32 hex digits and a line end.
std::map<std::string, std::string> readBackup(const fs::path& root) {
    std::map<std::string, std::string> found = readTree(root);
    const auto marker = found.find(".quelvano-disco");
    EXPECT_TRUE(marker != found.end() && marker->second.size() == 33)
        << root.string() << " holds no drive marker";
    // The check above lets the function go on after a failure, since ASSERT_TRUE cannot be used
    // where a value is returned. Erasing end() would be undefined, hence this second test.
    if (marker != found.end())
        found.erase(marker);
    return found;
}

std::string cygwin(const fs::path& path, PathVariant variant) {
    return ToCygwinPath(path.string(), variant);
}

// Runs the real program as a child process against folders and a settings file of the test's own.
// A test lays out its trees with writeTree(), names them in writeSettings(), starts the program
// with quelvano(), and then compares the exit code, the two output channels and what is on disk.
class CommandLineProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep runs side by side out of each other's folders.
        // Process ids are used again, so what an earlier run may have left under the same name is
        // removed first.
        m_folder = fs::temp_directory_path() /
                   ("quelvano-command-line-" + std::to_string(GetCurrentProcessId()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        // More than one level may have to be made: the name of a test with parameters holds a
        // slash, as in "AnswersOnTheRightChannelWithTheRightCode/Version".
        fs::create_directories(m_folder);
        m_settings = m_folder / "copia.ini";
    }

    void TearDown() override {
        // With an error code remove_all() does not throw over a file it cannot delete, such as one
        // Windows still holds open, so cleaning up does not fail a test that passed.
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    fs::path path(const std::string& name) const { return m_folder / name; }

    // The settings file as the window saves it, each job's paths in the Cygwin form.
    void writeSettings(const std::vector<std::pair<fs::path, fs::path>>& jobs, const fs::path& where = {},
                       const std::string& rsync = cygwin(kRsync, PathVariant::Program),
                       const std::vector<std::string>& patterns = {}) const {
        // Jobs count from 1 and patterns from 0: two of each give jobsrc1 and jobsrc2, but
        // excludeexp0 and excludeexp1 with excludeexpcount=2. The rsync path has to stand before
        // [JOBS] to belong to [MAIN].
        std::string text = "[MAIN]\r\nrsyncpath=" + rsync + "\r\n[JOBS]\r\n";
        for (std::size_t k = 0; k < jobs.size(); ++k) {
            const std::string row = std::to_string(k + 1);
            text += "jobsrc" + row + "=" + cygwin(jobs[k].first, PathVariant::Source) + "\r\n";
            text += "jobdest" + row + "=" + cygwin(jobs[k].second, PathVariant::Destination) + "\r\n";
        }
        text += "[RSYNC]\r\nexcludeexpcount=" + std::to_string(patterns.size()) + "\r\n";
        for (std::size_t i = 0; i < patterns.size(); ++i)
            text += "excludeexp" + std::to_string(i) + "=" + patterns[i] + "\r\n";
        // An empty `where` means the test's usual copia.ini. A failed ASSERT_TRUE leaves this
        // function but not the test that called it, which goes on and is reported as failed.
        ASSERT_TRUE(writeFile((where.empty() ? m_settings : where).string(), text));
    }

    // Starts the program and waits for its end. The result comes through a callback, so messages
    // are pumped until `end` is filled. If the wait runs out, a failure is recorded and the
    // default Ended returned, so the caller's own checks still run.
    static Ended quelvano(const std::string& arguments, const fs::path& program = kProgram) {
        WinOutputRunner runner;
        std::optional<CapturedRun> end;
        runner.runCommandLine(program.string(), arguments, [&end](CapturedRun run) { end = std::move(run); });
        if (!pumpMessagesUntil([&end] { return end.has_value(); }, 60000)) {
            ADD_FAILURE() << "quelvano " << arguments << " did not end";
            return {};
        }
        EXPECT_TRUE(end->started) << program;
        return {end->exitCode, withoutCarriageReturns(end->output), withoutCarriageReturns(end->errors)};
    }

    // The log lies beside the settings under the same name: copia.ini gives copia.log.
    // replace_extension() changes the path it is called on, hence the copy. A log that cannot be
    // read gives empty text.
    std::string history(const fs::path& settings) const {
        fs::path log = settings;
        return withoutCarriageReturns(readFile(log.replace_extension(".log").string()).value_or(""));
    }

    // Both are found from the folder of the test program, not from the current folder. They may be
    // declared below the functions that use them as default arguments, because those are looked up
    // in the whole class.
    static inline const fs::path kProgram = fs::path(programFolder()) / QUELVANO_PROGRAM_FROM_TESTS;
    static inline const fs::path kRsync = fs::path(programFolder()) / "quelvano_rsync_copy_stand_in.exe";

    fs::path m_folder;
    fs::path m_settings;
};

TEST_F(CommandLineProgramTest, AGoodCopyLandsInTheDestinationWithNoWindowAndGivesZero) {
    // Windows can be made here, so one made by the program would have been counted.
    const HWND own = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(own, nullptr) << "no window can be made in this Wine, so none could be seen";
    DestroyWindow(own);
    const fs::path source = path("casa") / "Documentos";
    // The folder's own name is part of the copy, so these files arrive under Documentos/ in the
    // destination. \xe1 is a single byte, which makes carta.txt 3 bytes long.
    writeTree(source, {{"carta.txt", "ol\xe1"}, {"fotos/praia.jpg", "jpg"}});
    const fs::path destination = path("copia de seguranca");
    fs::create_directories(destination);
    writeSettings({{source, destination}});
    // Names the file that the window count is read from at the end of the test. It has to be set
    // before the program starts, since a child process gets its environment at its start.
    const ScopedVariable windows("QUELVANO_RSYNC_WINDOWS", path("janelas.txt").string());

    const Ended end = quelvano("--run --settings \"" + m_settings.string() + "\"");

    EXPECT_EQ(end.exitCode, 0) << end.errors;
    EXPECT_EQ(readBackup(destination),
              (std::map<std::string, std::string>{{"Documentos/carta.txt", "ol\xe1"},
                                                  {"Documentos/fotos/praia.jpg", "jpg"}}));
    // The count of copies takes in folders: Documentos, carta.txt, fotos and praia.jpg make 4. The
    // bytes are those of the two files, 3 + 3 = 6.
    EXPECT_EQ(events(end.output),
              (std::vector<std::string>{" - Iniando processo de sincronismo", " - Tarefa1 iniciada",
                                        " - Tarefa1 finalizada",
                                        " - Tarefa1 conferida: 4 copiados, 0 apagados, 6 bytes",
                                        " - processo finalizado", " - 1 de 1 tarefa conferida"}));
    // rsync's own list reaches standard output between the job's lines.
    const std::vector<std::string> output = linesOf(end.output);
    // If rsync's line were not there, find() would give end(), which is not before anything, so
    // the comparison below also fails when the list is lost.
    const auto listed = std::find(output.begin(), output.end(), "Documentos/carta.txt");
    const auto finished = std::find_if(output.begin(), output.end(), [](const std::string& line) {
        return line.ends_with(" - Tarefa1 finalizada");
    });
    EXPECT_LT(listed, finished) << end.output;
    // Compared with their stamps, so the history must hold the same lines with the same times, not
    // merely the same events. Rsync's list has no stamps and is left out on both sides.
    EXPECT_EQ(stampedLines(history(m_settings)), stampedLines(end.output));
    EXPECT_EQ(end.errors, "");
    EXPECT_EQ(readFile(path("janelas.txt").string()), "windows: 0\n");
}

TEST_F(CommandLineProgramTest, ExcludedNamesStayOutAndWhatTheSourceLacksIsDeleted) {
    const fs::path source = path("origem");
    // A pattern has to match the whole name: "O'Brien *" takes "O'Brien notas.txt" but not "notas
    // O'Brien.txt". The apostrophe also has to come through the quoting of rsync's command line
    // unharmed.
    writeTree(source, {{"carta.txt", "nova"},
                       {"cache.tmp", "excluded"},
                       {"sub/rascunho.tmp", "excluded"},
                       {"O'Brien notas.txt", "excluded"},
                       {"notas O'Brien.txt", "copied"}});
    const fs::path destination = path("destino");
    // Three cases of what deletion may touch: a file beside the copied folder is out of its reach,
    // one the source lacks goes, and one that an exclude pattern matches stays although the source
    // lacks it.
    writeTree(destination, {{"outra coisa.txt", "not ours"},
                            {"origem/velho.txt", "gone from the source"},
                            {"origem/antigo.tmp", "excluded, so kept"}});
    writeSettings({{source, destination}}, {}, cygwin(kRsync, PathVariant::Program), {"*.tmp", "O'Brien *"});
    const ScopedVariable commands("QUELVANO_RSYNC_COMMANDS", path("comandos.txt").string());

    const Ended end = quelvano("--run --settings \"" + m_settings.string() + "\"");

    // The stand-in's record shows what rsync was given, should the outcome be wrong.
    const std::string given = readFile(path("comandos.txt").string()).value_or("");
    EXPECT_EQ(end.exitCode, 0) << end.errors << given;
    EXPECT_EQ(readBackup(destination),
              (std::map<std::string, std::string>{{"outra coisa.txt", "not ours"},
                                                  {"origem/antigo.tmp", "excluded, so kept"},
                                                  {"origem/carta.txt", "nova"},
                                                  {"origem/notas O'Brien.txt", "copied"}}))
        << given;
    EXPECT_EQ(events(end.output),
              (std::vector<std::string>{
                  " - Iniando processo de sincronismo", " - Tarefa1 iniciada", " - Tarefa1 finalizada",
                  // The folder and its two files kept, 4 and 6 bytes; velho.txt deleted.
                  " - Tarefa1 conferida: 3 copiados, 1 apagado, 10 bytes", " - processo finalizado",
                  " - 1 de 1 tarefa conferida"}))
        << end.output << given;
}

// The lixeira's folder is given relative to the destination, so Cygwin's rsync gets it as it is; a restore
// copies the job's copy back into its source.
TEST_F(CommandLineProgramTest, TheLixeirasWordsNeedNoPathFormAndARestoreBringsTheCopyBack) {
    const fs::path source = path("casa") / "Documentos";
    writeTree(source, {{"carta.txt", "nova"}, {"fotos/praia.jpg", "jpg"}});
    const fs::path destination = path("copia");
    fs::create_directories(destination);
    writeSettings({{source, destination}});
    std::string settings = readFile(m_settings.string()).value_or("");
    // Put in front of the [JOBS] heading, the new keys fall in [MAIN]. The 6 is the length of
    // "[JOBS]", which the new text ends with again.
    settings.replace(settings.find("[JOBS]"), 6, "lixeira=1\r\nlixeiradias=30\r\n[JOBS]");
    ASSERT_TRUE(writeFile(m_settings.string(), settings));
    const ScopedVariable commands("QUELVANO_RSYNC_COMMANDS", path("comandos.txt").string());

    const Ended run = quelvano("--run --settings \"" + m_settings.string() + "\"");

    const std::string given = readFile(path("comandos.txt").string()).value_or("");
    EXPECT_EQ(run.exitCode, 0) << run.output << given;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char day[16];
    std::snprintf(day, sizeof day, "%04u-%02u-%02u", now.wYear, now.wMonth, now.wDay);
    // The run's own folder: the day and the time it started, "2026-12-06_023005".
    const std::string words = std::string("'--backup' '--backup-dir=.quelvano-lixeira/") + day + "_";
    const std::size_t at = given.find(words);
    // The offsets below are counted from `at`, so the test has to stop here if the words were not
    // found.
    ASSERT_NE(at, std::string::npos) << given;
    // The time is checked for being six digits, not for its value, because the test cannot know
    // the second in which the run started.
    const std::string time = given.substr(at + words.size(), 6);
    EXPECT_EQ(time.find_first_not_of("0123456789"), std::string::npos) << given;
    // Starts with the quote that closes the --backup-dir word, so nothing may follow the time in
    // the folder's name. rsync's P rule protects the lixeira from deletion in the destination,
    // where it has no counterpart in the source.
    const std::string rule = "' '--filter' 'P /.quelvano-lixeira' ";
    EXPECT_EQ(given.substr(at + words.size() + 6, rule.size()), rule) << given;

    // Gives the restore something to bring back: the folder is now only in the copy.
    fs::remove_all(source / "fotos");
    // Rewritten after the copy: newer work, which the restore leaves as it is.
    writeTree(source, {{"carta.txt", "reescrita"}});
    // The file was rewritten within moments of the copy, so its time is set a full hour ahead of
    // the copy's; which file is newer then does not hang on the clock or on how finely the file
    // system keeps times.
    fs::last_write_time(source / "carta.txt", fs::last_write_time(destination / "Documentos" / "carta.txt") +
                                                  std::chrono::hours(1));
    const Ended restore = quelvano("--restore 1 --settings \"" + m_settings.string() + "\"");

    const std::string restoreGiven = readFile(path("comandos.txt").string()).value_or("");
    EXPECT_EQ(restore.exitCode, 0) << restore.output << restore.errors;
    // Read with readTree(), not readBackup(): the source must not receive the destination's drive
    // marker, and a marker here would make the maps differ.
    EXPECT_EQ(readTree(source),
              (std::map<std::string, std::string>{{"carta.txt", "reescrita"}, {"fotos/praia.jpg", "jpg"}}))
        << restoreGiven;
    // Wine's C: is NTFS, whose modes are made up: none is given to the source, and its newer file is left
    // out.
    EXPECT_NE(
        restoreGiven.find("'-av' '-u' '-O' '--no-perms' '--no-owner' '--no-group' '--exclude' "
                          "'/.quelvano-disco' '--exclude' '/.quelvano-lixeira/' '--exclude' '/carta.txt' "),
        std::string::npos)
        << restoreGiven;
    // A restore ends with its own summary, without the "1 de 1" line of a run. The 2 are the
    // folder fotos and praia.jpg, and the 3 bytes are that file's; carta.txt, being newer, is not
    // counted.
    EXPECT_EQ(events(restore.output).back(),
              " - Restauração da Tarefa1 conferida: 2 copiados, 0 apagados, 3 bytes")
        << restore.output;
}

TEST_F(CommandLineProgramTest, AJobThatFailsGivesOneAndTheOthersStillRun) {
    const fs::path good = path("boa");
    writeTree(good, {{"a.txt", "a"}});
    const fs::path destination = path("destino");
    fs::create_directories(destination);
    // The first job's source is never made. It comes first so that the second job shows the run
    // going on after a failure.
    writeSettings({{path("sumiu"), destination}, {good, destination}});

    const Ended end = quelvano("--run --settings \"" + m_settings.string() + "\"");

    EXPECT_EQ(end.exitCode, 1);
    // Single lines are looked for here, not the whole list. The 2 copied for Tarefa2 are the
    // folder boa and a.txt, with its 1 byte.
    const std::vector<std::string> shown = events(end.output);
    EXPECT_NE(std::find(shown.begin(), shown.end(), " - Tarefa1 n\xe3o executada: origem n\xe3o encontrada"),
              shown.end())
        << end.output;
    EXPECT_NE(std::find(shown.begin(), shown.end(), " - Tarefa2 conferida: 2 copiados, 0 apagados, 1 byte"),
              shown.end())
        << end.output;
    // back() may not be called on an empty vector, so the test has to stop here if no event was
    // shown.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), " - 1 de 2 tarefas conferidas");
    EXPECT_EQ(readBackup(destination), (std::map<std::string, std::string>{{"boa/a.txt", "a"}}));
}

TEST_F(CommandLineProgramTest, AnRsyncThatIsNotThereStartsNoJobAndGivesOne) {
    const fs::path source = path("origem");
    writeTree(source, {{"x.txt", "x"}});
    fs::create_directories(path("destino"));
    // Neither the folder nor the program in it is made. The path still has the usual Cygwin form,
    // so what fails is finding rsync, not reading the setting.
    const std::string missing = cygwin(path("sem-rsync") / "rsync.exe", PathVariant::Program);
    writeSettings({{source, path("destino")}}, {}, missing);

    const Ended end = quelvano("--run --settings \"" + m_settings.string() + "\"");

    // 1 says that a job did not succeed; 2 is kept for a run refused before any job, as in the
    // tests of a held settings file and of wrong arguments.
    EXPECT_EQ(end.exitCode, 1);
    EXPECT_NE(end.output.find(" - Tarefa1 n\xe3o iniciada: rsync n\xe3o encontrado ("), std::string::npos)
        << end.output;
    // Nothing was copied; the folder was tied to its drive before rsync was to write.
    EXPECT_TRUE(readBackup(path("destino")).empty());
}

TEST_F(CommandLineProgramTest, ASettingsFileHeldByAnotherProgramIsRefusedWithTwo) {
    const fs::path source = path("origem");
    writeTree(source, {{"x.txt", "x"}});
    fs::create_directories(path("destino"));
    writeSettings({{source, path("destino")}});
    // Another run, or the window's own while it runs jobs.
    WinMutexClaim otherRun(m_settings.string());
    // The claim is made on the same path text that --settings gets below, and `otherRun` lives
    // until the test ends, so it is held for the whole run. Without it the refusal would prove
    // nothing.
    ASSERT_TRUE(otherRun.claim());

    const Ended end = quelvano("--run --settings \"" + m_settings.string() + "\"");

    EXPECT_EQ(end.exitCode, 2);
    EXPECT_NE(end.errors.find("em uso por outro programa"), std::string::npos) << end.errors;
    EXPECT_EQ(end.output, "");
    // readTree() and not readBackup(), because a refused run must not leave even the drive marker.
    EXPECT_TRUE(readTree(path("destino")).empty());
}

// A window left open on the settings holds only its own mutex: the scheduled run copies all the same.
TEST_F(CommandLineProgramTest, AWindowLeftOpenDoesNotKeepTheScheduledRunOut) {
    const fs::path source = path("origem");
    writeTree(source, {{"x.txt", "x"}});
    fs::create_directories(path("destino"));
    writeSettings({{source, path("destino")}});
    // Same settings path as in the test above, but claimed as Holder::Window. That argument alone
    // turns the refusal with 2 into a run that copies and gives 0.
    WinMutexClaim window(m_settings.string(), WinMutexClaim::Holder::Window);
    ASSERT_TRUE(window.claim());

    const Ended end =
        quelvano("--run --schedule \"*-*-* 00:00:00\" --settings \"" + m_settings.string() + "\"");

    EXPECT_EQ(end.exitCode, 0) << end.output << end.errors;
    EXPECT_EQ(readBackup(path("destino")), (std::map<std::string, std::string>{{"origem/x.txt", "x"}}));
}

TEST_F(CommandLineProgramTest, TheDefaultSettingsAreTheWindowsFileBesideTheProgram) {
    const fs::path app = path("app");
    fs::create_directories(app);
    // The program is run from a copy so that the quelvano.ini beside it is the test's own. The
    // history is written there too, away from the folder of the built program.
    fs::copy_file(kProgram, app / "quelvano.exe");
    const fs::path source = path("origem");
    writeTree(source, {{"x.txt", "x"}});
    fs::create_directories(path("destino"));
    writeSettings({{source, path("destino")}}, app / "quelvano.ini");

    const Ended end = quelvano("--run", app / "quelvano.exe");

    EXPECT_EQ(end.exitCode, 0) << end.errors;
    EXPECT_EQ(readBackup(path("destino")), (std::map<std::string, std::string>{{"origem/x.txt", "x"}}));
    EXPECT_NE(history(app / "quelvano.ini").find(" - 1 de 1 tarefa conferida"), std::string::npos);
}

TEST_F(CommandLineProgramTest, ADryRunListsWhatACopyWouldDoAndChangesNothing) {
    const fs::path source = path("origem");
    writeTree(source, {{"novo.txt", "n"}});
    const fs::path destination = path("destino");
    writeTree(destination / "origem", {{"velho.txt", "v"}});
    writeSettings({{source, destination}});

    const Ended end = quelvano("--run --dry-run --settings \"" + m_settings.string() + "\"");

    EXPECT_EQ(end.exitCode, 0) << end.errors;
    // The whole tree is compared with readTree(), so a dry run may not leave a drive marker
    // either, nor delete velho.txt or copy novo.txt.
    EXPECT_EQ(readTree(destination), (std::map<std::string, std::string>{{"origem/velho.txt", "v"}}));
    const std::string output = end.output;
    const std::size_t deletion = output.find("    apagar: origem/velho.txt\n");
    const std::size_t copy = output.find("    copiar: origem/novo.txt\n");
    // Both positions are checked before they are compared: npos is the largest value, so a copy
    // line that was not printed would otherwise count as coming after the deletion.
    EXPECT_NE(deletion, std::string::npos) << output;
    EXPECT_NE(copy, std::string::npos) << output;
    EXPECT_LT(deletion, copy);
}

// One command line and its answer. The two texts are looked for as parts of each channel, not
// compared whole, so a case can name just the words that matter.
struct ArgumentsCase {
    std::string name;
    std::string arguments;
    int exitCode;
    std::string inOutput;
    std::string inErrors;
};

// Takes WithParamInterface, not TestWithParam, because the base class already derives from
// ::testing::Test and a second copy of it would make its members ambiguous.
class CommandLineArgumentsTest : public CommandLineProgramTest,
                                 public ::testing::WithParamInterface<ArgumentsCase> {};

// No settings file is written first, so the answer has to come from the arguments alone, or from
// failing to read the file they name.
TEST_P(CommandLineArgumentsTest, AnswersOnTheRightChannelWithTheRightCode) {
    const ArgumentsCase& expected = GetParam();

    const Ended end = quelvano(expected.arguments);

    EXPECT_EQ(end.exitCode, expected.exitCode);
    EXPECT_NE(end.output.find(expected.inOutput), std::string::npos) << end.output;
    EXPECT_NE(end.errors.find(expected.inErrors), std::string::npos) << end.errors;
    // A refusal prints nothing on standard output, an answer nothing on standard error.
    EXPECT_TRUE(expected.exitCode == 0 ? end.errors.empty() : end.output.empty());
}

// The accented letters are bytes of the ANSI code page. In "\xf5\x65s" the e is written as \x65
// because a plain e after \xf5 would be read as one more hex digit of the same escape. The names
// become part of the test names, so they have to be unique and hold no blanks or hyphens.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineArgumentsTest,
    ::testing::Values(
        ArgumentsCase{"Version", "--version", 0, "quelvano 1.0.0.5\n", ""},
        ArgumentsCase{"Help", "--help", 0, "  --settings ARQUIVO  com --run", ""},
        ArgumentsCase{"UnknownOption", "--run --rapido", 2, "",
                      "quelvano: op\xe7\xe3o desconhecida: --rapido\nUse quelvano --help"},
        ArgumentsCase{"StrayWord", "--run tarde", 2, "", "argumento inesperado: tarde"},
        ArgumentsCase{"SettingsWithoutRun", "--settings \"C:\\copia.ini\"", 2, "",
                      "--settings s\xf3 vale com --run"},
        ArgumentsCase{"MissingSettingsFile", "--run --settings \"C:\\nao existe\\copia.ini\"", 2, "",
                      "n\xe3o foi poss\xedvel ler as configura\xe7\xf5\x65s em C:\\nao existe\\copia.ini"}),
    [](const ::testing::TestParamInfo<ArgumentsCase>& each) { return each.param.name; });

} // namespace
} // namespace quelvano
