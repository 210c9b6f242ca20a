/*
 * Turns the text given for each option into a field of the CommandLine, for the options' table to
 * point at. The value is stored first and checked after, so a refused one may leave its field
 * changed: the returned text alone tells whether the line can be used.
 */
#include "OptionValues.h"

#include "model/JobTable.h"
#include "run/restore/Lixeira.h"
#include "run/schedule/ElapsedTime.h"
#include "run/schedule/Schedule.h"

namespace quelvano {
namespace {

// "7" gives 7; anything but one to three digits gives 0.
int countFromDigits(const std::string& text) {
    // The limit of three digits comes before the conversion, so std::stoi can neither throw nor
    // overflow. "007" gives 7, while "-1" and "1234" give 0.
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoi(text);
}

} // namespace

std::string readDryRun(const std::string&, CommandLine& line) {
    line.dryRun = true;
    return {};
}

std::string readSettings(const std::string& value, CommandLine& line) {
    line.settingsPath = value;
    return {};
}

std::string readOlderThan(const std::string& value, CommandLine& line) {
    line.onlyOlderThan = parseDuration(value);
    if (!line.onlyOlderThan)
        return "duração inválida em --if-older-than: \"" + value +
               "\" (use horas ou dias inteiros, por exemplo 20h ou 2d)";
    return {};
}

std::string readSchedule(const std::string& value, CommandLine& line) {
    line.schedule = scheduleOfCalendar(value);
    if (!line.schedule)
        return "horário inválido em --schedule: \"" + value +
               "\" (use a forma do systemd, por exemplo \"Mon,Fri *-*-* 02:30:00\")";
    return {};
}

std::string readRestoreJob(const std::string& value, CommandLine& line) {
    line.restoreJob = countFromDigits(value);
    // Text that is no number has become 0 by now, so this one range check refuses "abc" and "0"
    // alike.
    if (line.restoreJob < 1 || line.restoreJob > JobTable::kMaxJobRows)
        return "tarefa inválida para --restore: " + value + " (de 1 a 20)";
    return {};
}

std::string readRestoreFrom(const std::string& value, CommandLine& line) {
    line.restoreFrom = value;
    if (!isLixeiraFrom(value))
        return "data inválida para --from: " + value + " (AAAA-MM-DD ou AAAA-MM-DD_HHMMSS)";
    return {};
}

} // namespace quelvano
