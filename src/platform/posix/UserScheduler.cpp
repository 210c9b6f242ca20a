#include "UserScheduler.h"

#include <QProcess>
#include <fstream>
#include <sstream>
#include <system_error>

namespace quelvano {
namespace {

namespace fs = std::filesystem;

constexpr int kCommandMilliseconds = 20000;
constexpr const char* kCrontabUnreadable = "o crontab do usuário não pôde ser lido";

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    return static_cast<bool>(out);
}

std::string failure(const std::string& what, const std::string& errors) {
    std::string reason = errors;
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' '))
        reason.pop_back();
    return what + (reason.empty() ? "" : ": " + reason);
}

} // namespace

UserScheduler::UserScheduler(std::string program, std::string settingsPath)
    : m_command{.program = std::move(program), .settings = std::move(settingsPath)}
    , m_name(scheduleName(m_command.settings)) {}

// The schedule is short work between two clicks of a modal box, so it waits for each command.
UserScheduler::Outcome UserScheduler::command(const std::string& program,
                                              const std::vector<std::string>& arguments,
                                              const std::string& input) {
    QProcess process;
    QStringList words;
    for (const std::string& argument : arguments)
        words << QString::fromStdString(argument);
    process.start(QString::fromStdString(program), words);
    if (!process.waitForStarted(kCommandMilliseconds))
        return {.exitCode = -1, .out = {}, .errors = program + " não pôde ser iniciado"};
    process.write(input.data(), static_cast<qint64>(input.size()));
    process.closeWriteChannel();
    if (!process.waitForFinished(kCommandMilliseconds)) {
        process.kill();
        process.waitForFinished();
        return {.exitCode = -1, .out = {}, .errors = program + " não respondeu"};
    }
    return {.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            .out = process.readAllStandardOutput().toStdString(),
            .errors = process.readAllStandardError().toStdString()};
}

bool UserScheduler::userManagerAnswers() {
    return command("systemctl", {"--user", "show-environment"}).exitCode == 0;
}

fs::path UserScheduler::unitFolder() const {
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    const fs::path base = !config.isEmpty() && config.startsWith('/')
                              ? fs::path(config.toStdString())
                              : fs::path(qgetenv("HOME").toStdString()) / ".config";
    return base / "systemd" / "user";
}

fs::path UserScheduler::unitFile(const char* kind) const {
    return unitFolder() / (m_name + "." + kind);
}

std::optional<Schedule> UserScheduler::installed() {
    std::istringstream timer(readText(unitFile("timer")));
    for (std::string line; std::getline(timer, line);)
        if (line.starts_with("OnCalendar="))
            return scheduleOfCalendar(line.substr(std::string("OnCalendar=").size()));
    for (const std::string& line : crontabLines().value_or(std::vector<std::string>{}))
        if (line.ends_with(" # " + m_name))
            return scheduleOfCrontabLine(line);
    return std::nullopt;
}

std::string UserScheduler::install(const Schedule& schedule) {
    if (std::string reason = unschedulableReason(m_command); !reason.empty())
        return reason;
    if (userManagerAnswers()) {
        if (std::string refused = removeCrontabLine(); !refused.empty())
            return refused;
        std::error_code error;
        fs::create_directories(unitFolder(), error);
        if (!writeText(unitFile("service"), serviceUnitText(schedule, m_command)) ||
            !writeText(unitFile("timer"), timerUnitText(schedule, m_command)))
            return "não foi possível gravar em " + unitFolder().string();
        command("systemctl", {"--user", "daemon-reload"});
        const Outcome enabled = command("systemctl", {"--user", "enable", "--now", m_name + ".timer"});
        if (enabled.exitCode != 0) {
            // A timer left behind would read as a schedule in place.
            removeUnits();
            return failure("o systemd não ativou o agendamento", enabled.errors);
        }
        return {};
    }
    if (std::string refused = removeUnits(); !refused.empty())
        return refused;
    std::optional<std::vector<std::string>> lines = crontabLines();
    if (!lines)
        return kCrontabUnreadable;
    std::erase_if(*lines, [this](const std::string& line) { return line.ends_with(" # " + m_name); });
    lines->push_back(crontabLine(schedule, m_command, m_name));
    return writeCrontab(*lines);
}

std::string UserScheduler::uninstall() {
    if (std::string refused = removeUnits(); !refused.empty())
        return refused;
    return removeCrontabLine();
}

std::string UserScheduler::place() {
    if (fs::exists(unitFile("timer")))
        return "timer do systemd do usuário (" + unitFile("timer").string() + ")";
    for (const std::string& line : crontabLines().value_or(std::vector<std::string>{}))
        if (line.ends_with(" # " + m_name))
            return "crontab do usuário";
    return userManagerAnswers() ? "timer do systemd do usuário" : "crontab do usuário";
}

std::string UserScheduler::removeUnits() {
    if (!fs::exists(unitFile("timer")) && !fs::exists(unitFile("service")))
        return {};
    command("systemctl", {"--user", "disable", "--now", m_name + ".timer"});
    std::error_code error;
    fs::remove(unitFile("timer"), error);
    fs::remove(unitFile("service"), error);
    if (fs::exists(unitFile("timer")))
        return "não foi possível remover " + unitFile("timer").string();
    command("systemctl", {"--user", "daemon-reload"});
    return {};
}

std::string UserScheduler::removeCrontabLine() {
    std::optional<std::vector<std::string>> lines = crontabLines();
    if (!lines)
        return {}; // nothing can be told of it, and nothing is written over it
    const std::size_t before = lines->size();
    std::erase_if(*lines, [this](const std::string& line) { return line.ends_with(" # " + m_name); });
    if (lines->size() == before)
        return {};
    return writeCrontab(*lines);
}

// The user's crontab as it is: empty when the user has none, and nothing when it cannot be read, so that
// the user's own lines are never written over with fewer.
std::optional<std::vector<std::string>> UserScheduler::crontabLines() {
    const Outcome listed = command("crontab", {"-l"});
    std::vector<std::string> lines;
    if (listed.exitCode != 0)
        return listed.exitCode == 1 && listed.errors.starts_with("no crontab for ") ? std::optional(lines)
                                                                                    : std::nullopt;
    std::istringstream text(listed.out);
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

std::string UserScheduler::writeCrontab(const std::vector<std::string>& lines) {
    // Only this program's line was there: the user is left with no crontab, as before it.
    if (lines.empty()) {
        const Outcome removed = command("crontab", {"-r"});
        return removed.exitCode == 0 ? std::string() : failure("o crontab não foi removido", removed.errors);
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    const Outcome written = command("crontab", {"-"}, text);
    if (written.exitCode != 0)
        return failure("o crontab não foi gravado", written.errors);
    return {};
}

} // namespace quelvano
