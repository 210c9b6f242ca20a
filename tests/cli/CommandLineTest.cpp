/*
 * Pins what parseCommandLine makes of a list of arguments: its mode, the values of its options and
 * the exact Portuguese text of each refusal. Most tests are tables: a row holds the arguments and
 * the expected fields, and a loop parses each row and compares them. A row with an error expects
 * the Invalid mode, with the other fields its table checks back at their defaults. The last two
 * tests check the exit statuses, the version text and the presence of certain words in the help.
 */
#include "cli/CommandLine.h"

#include "cli/ExitStatus.h"
#include "cli/HelpText.h"

#include <gtest/gtest.h>

namespace quelvano {
namespace {

using Mode = CommandLine::Mode;

// Joins the arguments into a label for failure messages: {"--run", "--dry-run"} gives "--run
// --dry-run ". An empty argument shows up just as an extra space, and an empty line gives an empty
// label.
std::string shownLine(const std::vector<std::string>& arguments) {
    std::string shown;
    for (const std::string& argument : arguments)
        shown += argument + " ";
    return shown;
}

// The single-dash Qt options pass while the line asks for the window, but beside --run they are
// refused; a misspelt double-dash option is refused even alone. --settings takes the word after it
// whatever it is, so "--settings --dry-run" names a file called --dry-run and leaves dryRun false.
// Help wins over --run and --version, yet not over an unknown option.
TEST(CommandLine, EachLineAsksForOneThing) {
    const struct {
        std::vector<std::string> arguments;
        Mode mode;
        bool dryRun;
        const char* settings;
        const char* error;
    } cases[] = {
        {{}, Mode::Window, false, "", ""},
        // Qt's own options still reach the window.
        {{"-platform", "offscreen"}, Mode::Window, false, "", ""},
        {{"-session", "10d5a7c"}, Mode::Window, false, "", ""},
        {{"--run"}, Mode::Run, false, "", ""},
        {{"--run", "--dry-run"}, Mode::Run, true, "", ""},
        {{"--dry-run", "--run"}, Mode::Run, true, "", ""},
        {{"--run", "--settings", "/srv/copia.ini"}, Mode::Run, false, "/srv/copia.ini", ""},
        {{"--settings=copia.ini", "--run", "--dry-run"}, Mode::Run, true, "copia.ini", ""},
        {{"--run", "--settings", "--dry-run"}, Mode::Run, false, "--dry-run", ""},
        {{"--help"}, Mode::Help, false, "", ""},
        {{"-h"}, Mode::Help, false, "", ""},
        {{"--run", "--help"}, Mode::Help, false, "", ""},
        {{"--version"}, Mode::Version, false, "", ""},
        {{"--version", "--help"}, Mode::Help, false, "", ""},
        {{"--dry-run"}, Mode::Invalid, false, "", "--dry-run só vale com --run"},
        {{"--settings", "a.ini"}, Mode::Invalid, false, "", "--settings só vale com --run"},
        {{"--run", "--settings"}, Mode::Invalid, false, "", "falta o arquivo depois de --settings"},
        {{"--run", "--settings="}, Mode::Invalid, false, "", "falta o arquivo depois de --settings"},
        {{"--run", "--settings", "a.ini", "--settings", "b.ini"},
         Mode::Invalid,
         false,
         "",
         "a opção --settings foi dada mais de uma vez"},
        {{"--rnu"}, Mode::Invalid, false, "", "opção desconhecida: --rnu"},
        {{"--run", "-platform", "offscreen"}, Mode::Invalid, false, "", "opção desconhecida: -platform"},
        {{"--run", "agora"}, Mode::Invalid, false, "", "argumento inesperado: agora"},
        {{"--help", "--bogus"}, Mode::Invalid, false, "", "opção desconhecida: --bogus"},
    };
    for (const auto& c : cases) {
        // A failed EXPECT does not stop the loop, so the trace is needed to tell which row a
        // failure belongs to.
        SCOPED_TRACE(shownLine(c.arguments));
        const CommandLine line = parseCommandLine(c.arguments);
        EXPECT_EQ(line.mode, c.mode);
        EXPECT_EQ(line.dryRun, c.dryRun);
        EXPECT_EQ(line.settingsPath, c.settings);
        EXPECT_EQ(line.error, c.error);
    }
}

// A duration is a whole number of hours or days turned into seconds: 20h is 20 * 3600 = 72000 and
// 2d is 2 * 86400 = 172800. A missing unit, zero, a decimal comma, a minus sign and a second
// --if-older-than are all refused.
TEST(CommandLine, OnlyOlderJobsRunForTheDurationGiven) {
    const struct {
        std::vector<std::string> arguments;
        // Empty means that the run is not limited by age, as for a plain --run; a refused line
        // leaves it empty too.
        std::optional<std::int64_t> seconds;
        const char* error;
    } cases[] = {
        {{"--run", "--if-older-than", "20h"}, 20 * 3600, ""},
        {{"--run", "--if-older-than=2d"}, 2 * 86400, ""},
        {{"--if-older-than", "1h", "--run", "--dry-run"}, 3600, ""},
        {{"--run"}, std::nullopt, ""},
        {{"--run", "--if-older-than"},
         std::nullopt,
         "falta a duração depois de --if-older-than (por exemplo 20h ou 2d)"},
        {{"--run", "--if-older-than", "20"},
         std::nullopt,
         "duração inválida em --if-older-than: \"20\" (use horas ou dias inteiros, por exemplo 20h ou 2d)"},
        {{"--run", "--if-older-than=0h"},
         std::nullopt,
         "duração inválida em --if-older-than: \"0h\" (use horas ou dias inteiros, por exemplo 20h ou 2d)"},
        {{"--run", "--if-older-than", "1,5d"},
         std::nullopt,
         "duração inválida em --if-older-than: \"1,5d\" (use horas ou dias inteiros, por exemplo 20h ou 2d)"},
        {{"--run", "--if-older-than", "-2d"},
         std::nullopt,
         "duração inválida em --if-older-than: \"-2d\" (use horas ou dias inteiros, por exemplo 20h ou 2d)"},
        {{"--run", "--if-older-than", "2d", "--if-older-than", "3d"},
         std::nullopt,
         "a opção --if-older-than foi dada mais de uma vez"},
        {{"--if-older-than", "2d"}, std::nullopt, "--if-older-than só vale com --run"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(shownLine(c.arguments));
        const CommandLine line = parseCommandLine(c.arguments);
        // *c.error is the first character of the expected text, which for an empty text is the
        // terminating zero and so counts as false. Every row without an error must therefore be a
        // run.
        EXPECT_EQ(line.mode, *c.error ? Mode::Invalid : Mode::Run);
        EXPECT_EQ(line.onlyOlderThan, c.seconds);
        EXPECT_EQ(line.error, c.error);
    }
}

// The days of the week may be left out of the schedule, and the two timing options exclude each
// other. A --schedule beside --restore is refused in the same words as one given alone.
TEST(CommandLine, AScheduledRunCarriesItsSchedule) {
    // days[0] is Monday and days[4] is Friday: "Mon,Fri" has to parse into exactly this array.
    const Schedule mondayAndFriday{
        .hour = 2, .minute = 30, .days = {true, false, false, false, true, false, false}};
    const struct {
        std::vector<std::string> arguments;
        std::optional<Schedule> schedule;
        const char* error;
    } cases[] = {
        {{"--run", "--schedule", "Mon,Fri *-*-* 02:30:00", "--settings", "/x.ini"}, mondayAndFriday, ""},
        {{"--schedule", "*-*-* 23:05:00", "--run"}, Schedule{.hour = 23, .minute = 5}, ""},
        {{"--run", "--schedule"},
         std::nullopt,
         "falta o horário depois de --schedule (por exemplo \"Mon,Fri *-*-* 02:30:00\")"},
        {{"--run", "--schedule", "daily"},
         std::nullopt,
         "horário inválido em --schedule: \"daily\" (use a forma do systemd, por exemplo \"Mon,Fri *-*-* "
         "02:30:00\")"},
        {{"--run", "--schedule", "*-*-* 02:30:00", "--schedule", "*-*-* 03:30:00"},
         std::nullopt,
         "a opção --schedule foi dada mais de uma vez"},
        {{"--run", "--schedule", "*-*-* 02:30:00", "--if-older-than", "20h"},
         std::nullopt,
         "--schedule e --if-older-than não valem juntas"},
        {{"--schedule", "*-*-* 02:30:00"}, std::nullopt, "--schedule só vale com --run"},
        {{"--restore", "1", "--schedule", "*-*-* 02:30:00"}, std::nullopt, "--schedule só vale com --run"},
    };
    for (const auto& c : cases) {
        // back() needs a nonempty list, so a row here must have at least one argument. The last
        // one alone labels the row, "/x.ini" for the first.
        SCOPED_TRACE(c.arguments.back());
        const CommandLine line = parseCommandLine(c.arguments);
        EXPECT_EQ(line.mode, *c.error ? Mode::Invalid : Mode::Run);
        EXPECT_EQ(line.schedule, c.schedule);
        EXPECT_EQ(line.error, c.error);
    }
}

// Valid jobs go from 1 to 20, so 0 and 21 are the nearest values refused. --from takes a day, or a
// day with a time, and month 13 is refused. A refusal drops what was already read: "--restore 1
// --from 2026-13-01" leaves job 0, not 1.
TEST(CommandLine, ARestoreCarriesItsJobAndItsRun) {
    const struct {
        std::vector<std::string> arguments;
        // 0 stands for no job and cannot clash with a real one, because numbering starts at 1.
        int job;
        const char* from;
        bool dryRun;
        const char* settings;
        const char* error;
    } cases[] = {
        {{"--restore", "3"}, 3, "", false, "", ""},
        {{"--restore", "20", "--from", "2026-12-16_023005", "--dry-run", "--settings=c.ini"},
         20,
         "2026-12-16_023005",
         true,
         "c.ini",
         ""},
        {{"--from", "2026-12-16", "--restore", "1"}, 1, "2026-12-16", false, "", ""},
        // A job number given again replaces the first, as a day given again does.
        {{"--restore", "1", "--restore", "2"}, 2, "", false, "", ""},
        {{"--restore", "21"}, 0, "", false, "", "tarefa inválida para --restore: 21 (de 1 a 20)"},
        {{"--restore", "0"}, 0, "", false, "", "tarefa inválida para --restore: 0 (de 1 a 20)"},
        {{"--restore", "1", "--from", "2026-13-01"},
         0,
         "",
         false,
         "",
         "data inválida para --from: 2026-13-01 (AAAA-MM-DD ou AAAA-MM-DD_HHMMSS)"},
        // A word that begins with "-" is the next option, never a job number or a day.
        {{"--restore", "--dry-run"}, 0, "", false, "", "falta o número da tarefa depois de --restore"},
        {{"--restore", "1", "--from", "--dry-run"}, 0, "", false, "", "falta a data depois de --from"},
        {{"--restore=3"}, 0, "", false, "", "opção desconhecida: --restore=3"},
        {{"--run", "--restore", "1"}, 0, "", false, "", "--run e --restore não valem juntas"},
        {{"--from", "2026-12-16"}, 0, "", false, "", "--from só vale com --restore"},
        {{"--run", "--from", "2026-12-16"}, 0, "", false, "", "--from só vale com --restore"},
        // A catch-up duration means nothing to a restore, which brings back one job whatever its age.
        {{"--restore", "1", "--if-older-than", "2d"}, 0, "", false, "", "--if-older-than só vale com --run"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(shownLine(c.arguments));
        const CommandLine line = parseCommandLine(c.arguments);
        // A row without an error has to be a restore here, where the tables above expect a run.
        EXPECT_EQ(line.mode, *c.error ? Mode::Invalid : Mode::Restore);
        EXPECT_EQ(line.restoreJob, c.job);
        EXPECT_EQ(line.restoreFrom, c.from);
        EXPECT_EQ(line.dryRun, c.dryRun);
        EXPECT_EQ(line.settingsPath, c.settings);
        EXPECT_EQ(line.error, c.error);
    }
}

// Several of these lines have more than one fault, and the expected text fixes which one is named.
// In "--dry-run --if-older-than 20" the unreadable duration comes before the missing --run; in
// "--run --restore ''" the empty job number comes before the clash of the two options.
TEST(CommandLine, ALineIsRefusedForItsFirstFault) {
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        // With neither --run nor --restore, an option of the restore alone is named before the run's.
        {{"--settings", "a.ini", "--from", "2026-12-16", "--dry-run"}, "--from só vale com --restore"},
        // Otherwise the help's order decides, not the line's.
        {{"--settings", "a.ini", "--dry-run"}, "--dry-run só vale com --run"},
        {{"--schedule", "*-*-* 02:30:00", "--if-older-than", "2d"}, "--if-older-than só vale com --run"},
        // A value that cannot be read is refused before the option's place is looked at.
        {{"--dry-run", "--if-older-than", "20"},
         "duração inválida em --if-older-than: \"20\" (use horas ou dias inteiros, por exemplo 20h ou 2d)"},
        // ...and before help is answered, while a job number is only read for a restore.
        {{"--help", "--schedule", "daily"},
         "horário inválido em --schedule: \"daily\" (use a forma do systemd, por exemplo \"Mon,Fri *-*-* "
         "02:30:00\")"},
        {{"--help", "--restore", "21"}, ""},
        {{"--schedule=*-*-* 02:30:00", "--run"}, "opção desconhecida: --schedule=*-*-* 02:30:00"},
        // An empty word is no value: an empty settings path would mean the window's file, an empty job number
        // used to let "--run --restore ''" run every job.
        {{"--run", "--settings", ""}, "falta o arquivo depois de --settings"},
        {{"--run", "--if-older-than="}, "falta a duração depois de --if-older-than (por exemplo 20h ou 2d)"},
        {{"--run", "--schedule", ""},
         "falta o horário depois de --schedule (por exemplo \"Mon,Fri *-*-* 02:30:00\")"},
        {{"--run", "--restore", ""}, "falta o número da tarefa depois de --restore"},
        {{"--restore", "1", "--from", ""}, "falta a data depois de --from"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(shownLine(c.arguments));
        const CommandLine line = parseCommandLine(c.arguments);
        // The one row with an empty error asks for help, so here no error means Help.
        EXPECT_EQ(line.mode, *c.error ? Mode::Invalid : Mode::Help);
        EXPECT_EQ(line.error, c.error);
    }
}

// The status is 0 when every job tried was confirmed and 1 otherwise, however many failed: 3 of 3
// gives 0, while 2 of 3 and 0 of 4 both give 1.
TEST(CommandLine, TheExitStatusSaysWhetherEveryJobCheckedOut) {
    const struct {
        int confirmed;
        int tried;
        int status;
    } cases[] = {{3, 3, 0}, {1, 1, 0}, {2, 3, 1}, {0, 1, 1}, {0, 4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.confirmed) + " of " + std::to_string(c.tried));
        EXPECT_EQ(static_cast<int>(exitStatusOf(c.confirmed, c.tried)), c.status);
    }
    // 2 belongs to refused arguments and unusable settings. None of the job counts above gives it,
    // so it is pinned on its own.
    EXPECT_EQ(static_cast<int>(ExitStatus::Unusable), 2);
}

TEST(CommandLine, TheVersionIsTheProgramsAndTheHelpDocumentsEveryExitStatus) {
    // Compared whole, final newline included, so a new version number has to be entered here too.
    EXPECT_EQ(versionText(), "quelvano 1.0.0.5\n");
    const std::string help = helpText();
    // These are substring searches, so order and layout are not checked, except that the leading
    // newline and spaces tie each exit status to the start of a line. Streaming the part into the
    // failure names the one that is missing.
    for (const char* part :
         {"--run", "--dry-run", "--if-older-than DURAÇÃO", "--schedule HORÁRIO", "--settings ARQUIVO",
          "--help", "--version", "\n  0  todos os trabalhos foram conferidos",
          "\n  1  algum trabalho não foi conferido", "\n  2  argumentos inválidos"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
}

} // namespace
} // namespace quelvano
