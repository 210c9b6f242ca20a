#include "CommandLine.h"

#include "model/JobTable.h"
#include "run/ElapsedTime.h"
#include "run/Lixeira.h"
#include "run/Schedule.h"

#include <algorithm>
#include <optional>

namespace quelvano {
namespace {

constexpr std::string_view kSettingsOption = "--settings";
constexpr std::string_view kOlderOption = "--if-older-than";

bool isOwnOption(const std::string& argument) {
    return argument.starts_with("--") || argument == "-h";
}

CommandLine refused(std::string why) {
    CommandLine line;
    line.mode = CommandLine::Mode::Invalid;
    line.error = std::move(why);
    return line;
}

// "7" gives 7; anything but one to three digits gives 0.
int countFromDigits(const std::string& text) {
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoi(text);
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    if (std::none_of(arguments.begin(), arguments.end(), isOwnOption))
        return {};

    bool run = false;
    bool help = false;
    bool version = false;
    bool dryRun = false;
    bool settingsGiven = false;
    std::string settings;
    std::string restore;
    std::optional<std::string> from;
    std::optional<std::int64_t> onlyOlderThan;
    std::optional<Schedule> schedule;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--run")
            run = true;
        else if (argument == "--dry-run")
            dryRun = true;
        else if (argument == "--restore" || argument == "--from") {
            if (i + 1 >= arguments.size() || arguments[i + 1].starts_with("-"))
                return refused("falta " +
                               std::string(argument == "--from" ? "a data" : "o número da tarefa") +
                               " depois de " + argument);
            (argument == "--from" ? from.emplace() : restore) = arguments[++i];
        } else if (argument == "--help" || argument == "-h")
            help = true;
        else if (argument == "--version")
            version = true;
        else if (argument == kSettingsOption || argument.starts_with("--settings=")) {
            if (settingsGiven)
                return refused("a opção --settings foi dada mais de uma vez");
            settingsGiven = true;
            if (argument != kSettingsOption)
                settings = argument.substr(kSettingsOption.size() + 1);
            else if (i + 1 < arguments.size())
                settings = arguments[++i];
            else
                return refused("falta o arquivo depois de --settings");
            if (settings.empty())
                return refused("falta o arquivo depois de --settings");
        } else if (argument == kOlderOption || argument.starts_with("--if-older-than=")) {
            if (onlyOlderThan)
                return refused("a opção --if-older-than foi dada mais de uma vez");
            std::string duration;
            if (argument != kOlderOption)
                duration = argument.substr(kOlderOption.size() + 1);
            else if (i + 1 < arguments.size())
                duration = arguments[++i];
            else
                return refused("falta a duração depois de --if-older-than (por exemplo 20h ou 2d)");
            onlyOlderThan = parseDuration(duration);
            if (!onlyOlderThan)
                return refused("duração inválida em --if-older-than: \"" + duration +
                               "\" (use horas ou dias inteiros, por exemplo 20h ou 2d)");
        } else if (argument == kScheduleOption) {
            if (schedule)
                return refused("a opção --schedule foi dada mais de uma vez");
            if (i + 1 >= arguments.size())
                return refused(
                    "falta o horário depois de --schedule (por exemplo \"Mon,Fri *-*-* 02:30:00\")");
            schedule = scheduleOfCalendar(arguments[++i]);
            if (!schedule)
                return refused("horário inválido em --schedule: \"" + arguments[i] +
                               "\" (use a forma do systemd, por exemplo \"Mon,Fri *-*-* 02:30:00\")");
        } else if (isOwnOption(argument) || argument.starts_with("-"))
            return refused("opção desconhecida: " + argument);
        else
            return refused("argumento inesperado: " + argument);
    }

    // Asking for help or the version is answered whatever else the line holds.
    CommandLine line;
    if (help)
        line.mode = CommandLine::Mode::Help;
    else if (version)
        line.mode = CommandLine::Mode::Version;
    else if (!restore.empty()) {
        if (run)
            return refused("--run e --restore não valem juntas");
        if (schedule)
            return refused("--schedule só vale com --run");
        const int job = countFromDigits(restore);
        if (job < 1 || job > JobTable::kMaxJobRows)
            return refused("tarefa inválida para --restore: " + restore + " (de 1 a 20)");
        if (from && !isLixeiraFrom(*from))
            return refused("data inválida para --from: " + *from + " (AAAA-MM-DD ou AAAA-MM-DD_HHMMSS)");
        line.mode = CommandLine::Mode::Restore;
        line.restoreJob = job;
        line.restoreFrom = from.value_or("");
    } else if (from)
        return refused("--from só vale com --restore");
    else if (!run)
        return refused(dryRun          ? "--dry-run só vale com --run"
                       : onlyOlderThan ? "--if-older-than só vale com --run"
                       : schedule      ? "--schedule só vale com --run"
                                       : "--settings só vale com --run");
    else if (schedule && onlyOlderThan)
        return refused("--schedule e --if-older-than não valem juntas");
    else
        line.mode = CommandLine::Mode::Run;
    line.dryRun = dryRun;
    line.settingsPath = settings;
    line.onlyOlderThan = onlyOlderThan;
    line.schedule = schedule;
    return line;
}

} // namespace quelvano
