#include "Settings.h"

#include "CountText.h"
#include "IniDocument.h"
#include "SettingsFile.h"
#include "model/Prompter.h"
#include "model/SyncModel.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace quelvano {
namespace {

constexpr const char* kMainSection = "MAIN";
constexpr const char* kJobsSection = "JOBS";
constexpr const char* kRsyncSection = "RSYNC";
constexpr const char* kLixeiraKey = "lixeira";
constexpr const char* kLixeiraDaysKey = "lixeiradias";
// A job's ssh port, beside its folders; a file without it is read as every earlier version wrote it.
constexpr const char* kSshPortKey = "jobport";

// A hand-edited count can be far larger than the patterns stored; past the keys the file holds, only
// this many empty patterns are made up, so such a file cannot exhaust memory at every start.
constexpr std::size_t kMaxMissingPatterns = 10000;

std::string numbered(const char* word, std::size_t number) {
    return word + std::to_string(number);
}

// The job numbers past the table's 20 that the file holds: "jobsrc27" gives 27. Only the spelling the
// program writes counts ("jobsrc027" is not read as job 27).
std::vector<int> numbersPastTheTable(const IniDocument& ini) {
    constexpr std::string_view kSourceKey = "jobsrc";
    constexpr std::size_t kMaxDigits = 9;
    std::vector<int> numbers;
    for (const std::string& name : ini.keyNames(kJobsSection)) {
        if (!name.starts_with(kSourceKey))
            continue;
        const std::string_view digits = std::string_view(name).substr(kSourceKey.size());
        if (digits.empty() || digits.size() > kMaxDigits || digits.front() == '0' ||
            digits.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        if (const int number = std::stoi(std::string(digits)); number > JobTable::kMaxJobRows)
            numbers.push_back(number);
    }
    return numbers;
}

// The file's bytes; none for a first start. A file that cannot be read is neither loaded as empty nor
// written over: its jobs would be lost.
std::string bytesOf(SettingsFile& file) {
    SettingsRead read = file.read();
    if (read.unreadable())
        throw SettingsReadError(read);
    return std::move(read.bytes);
}

std::string leftOutReason(int stored, int loaded) {
    const std::string kept = loaded == 0 ? "nenhum foi carregado"
                             : loaded == 1
                                 ? "só o primeiro foi carregado"
                                 : "só os " + std::to_string(loaded) + " primeiros foram carregados";
    return "o arquivo tem " + std::to_string(stored) + " trabalhos; " + kept;
}

} // namespace

std::string notReadText(const SettingsRead& read) {
    return "não foi possível ler as configurações em " + read.file + ": " + read.reason;
}

std::optional<std::string> LoadSettings(SyncModel& model, SettingsFile& file, Prompter& prompter,
                                        const std::function<FoundTools()>& findTools) {
    const IniDocument ini(bytesOf(file));
    // Values are taken whole: one that Windows' reading would cut is kept as it is, saved again as it is,
    // and refused where it would be used (fitsSettingsFile).
    auto text = [&ini](const char* section, const std::string& key) {
        return ini.readWhole(section, key).value_or(std::string());
    };

    model.clearJobs();
    // Jobs go to consecutive rows, also when a hand-edited file leaves gaps between their numbers,
    // so that every stored job is shown and saved again.
    for (int k = 1; k <= JobTable::kMaxJobRows; ++k) {
        const std::string source = text(kJobsSection, numbered("jobsrc", k));
        const std::string destination = text(kJobsSection, numbered("jobdest", k));
        if (!source.empty() && !destination.empty())
            model.appendJob(source, destination, countFromText(text(kJobsSection, numbered(kSshPortKey, k))));
    }
    // Jobs numbered past 20 are not loaded, as the first version left them; the user is told of them.
    const int loadedJobs = model.jobs().jobRowCount();
    LeftOutJobs leftOut;
    for (const int k : numbersPastTheTable(ini))
        if (!text(kJobsSection, numbered("jobsrc", k)).empty() &&
            !text(kJobsSection, numbered("jobdest", k)).empty())
            leftOut.numbers.push_back(k);
    std::sort(leftOut.numbers.begin(), leftOut.numbers.end());
    if (!leftOut.numbers.empty())
        leftOut.reason = leftOutReason(loadedJobs + static_cast<int>(leftOut.numbers.size()), loadedJobs);
    model.setJobsLeftOut(leftOut);

    std::string rsyncPath = text(kMainSection, "rsyncpath");
    std::string terminalPath = text(kMainSection, "minttypath");
    if (rsyncPath.empty() && terminalPath.empty() && findTools) {
        const FoundTools found = findTools();
        rsyncPath = found.rsync;
        terminalPath = found.terminal;
        if (rsyncPath.empty() || terminalPath.empty())
            model.setStatusText(kWhereToSetTools);
    }
    if (rsyncPath.empty())
        prompter.showMessage(kRsyncNotConfigured);
    else
        model.setRsyncPath(rsyncPath);

    model.setTerminalPath(terminalPath);

    // The lixeira's keys are the program's own, beside the keys every version reads in [MAIN].
    model.setKeepsReplaced(countFromText(text(kMainSection, kLixeiraKey)) != 0);
    const int days = countFromText(text(kMainSection, kLixeiraDaysKey));
    model.setLixeiraDays(days >= 1 && days <= kMostLixeiraDays ? days : kDefaultLixeiraDays);

    const int count = countFromText(text(kRsyncSection, "excludeexpcount"));
    const std::size_t wanted = count > 0 ? static_cast<std::size_t>(count) : 0;
    const std::size_t loaded = std::min(wanted, std::max(kMaxMissingPatterns, ini.keyCount(kRsyncSection)));
    std::vector<std::string> patterns;
    patterns.reserve(loaded);
    for (std::size_t i = 0; i < loaded; ++i)
        patterns.push_back(text(kRsyncSection, numbered("excludeexp", i)));
    model.setPatterns(std::move(patterns));

    if (leftOut.numbers.empty())
        return std::nullopt;
    // Told as a sentence of its own.
    std::string told = "O" + leftOut.reason.substr(1);
    model.setStatusText(told);
    return told;
}

namespace {

// What makes a value unfit for a file of one value a line, in the words of the message.
const char* unfitness(const std::string& value) {
    if (value.find('\0') != std::string::npos)
        return "um caractere nulo";
    if (value.find_first_of("\r\n") != std::string::npos)
        return "uma quebra de linha";
    return nullptr;
}

void checkStorable(const std::string& value, const std::string& what) {
    if (const char* unfit = unfitness(value))
        throw UnstorableValueError("Não foi possível salvar: " + what + " contém " + unfit + ".");
}

void checkStorable(const SyncModel& model) {
    const JobTable& jobs = model.jobs();
    for (int row = 1; row < jobs.rowCount(); ++row) {
        checkStorable(jobs.job(row).source, "a origem da " + JobTable::labelFor(row));
        checkStorable(jobs.job(row).destination, "o destino da " + JobTable::labelFor(row));
    }
    for (std::size_t i = 0; i < model.patterns().size(); ++i)
        checkStorable(model.patterns()[i], "a expressão de exclusão " + std::to_string(i + 1) + " da lista");
    checkStorable(model.rsyncPath(), "o caminho do rsync");
    checkStorable(model.terminalPath(), "o caminho do terminal");
}

// Only a file that has the key already, or a job with a port, gets it: a file of jobs without ports is
// written as every earlier version wrote it.
void writeSshPort(IniDocument& ini, std::size_t number, int port) {
    const std::string key = numbered(kSshPortKey, number);
    if (port != 0)
        ini.write(kJobsSection, key, std::to_string(port));
    else if (ini.read(kJobsSection, key))
        ini.write(kJobsSection, key, "");
}

} // namespace

void SaveSettings(const SyncModel& model, SettingsFile& file, const std::string& todayShortDate) {
    checkStorable(model);
    IniDocument ini(bytesOf(file));
    ini.write(kMainSection, "lastrun", todayShortDate);

    const JobTable& jobs = model.jobs();
    ini.write(kJobsSection, "jobscount", std::to_string(jobs.jobRowCount()));
    int k = 1;
    for (int row = 1; row <= std::min(jobs.jobRowCount(), JobTable::kMaxJobRows); ++row) {
        const Job& job = jobs.job(row);
        if (job.isBlank())
            continue;
        ini.write(kJobsSection, numbered("jobsrc", k), job.source);
        ini.write(kJobsSection, numbered("jobdest", k), job.destination);
        writeSshPort(ini, k, job.sshPort);
        ++k;
    }
    for (; k <= JobTable::kMaxJobRows; ++k) {
        ini.write(kJobsSection, numbered("jobsrc", k), "");
        ini.write(kJobsSection, numbered("jobdest", k), "");
        writeSshPort(ini, k, 0);
    }

    const std::vector<std::string>& patterns = model.patterns();
    ini.write(kRsyncSection, "excludeexpcount", std::to_string(patterns.size()));
    for (std::size_t i = 0; i < patterns.size(); ++i)
        ini.write(kRsyncSection, numbered("excludeexp", i), patterns[i]);

    if (model.rsyncPath() != kToolPathPlaceholder)
        ini.write(kMainSection, "rsyncpath", model.rsyncPath());
    if (model.terminalPath() != kToolPathPlaceholder)
        ini.write(kMainSection, "minttypath", model.terminalPath());
    // A file that never had the lixeira turned on is written as every earlier version writes it.
    if (model.keepsReplaced() || ini.read(kMainSection, kLixeiraKey)) {
        ini.write(kMainSection, kLixeiraKey, model.keepsReplaced() ? "1" : "0");
        ini.write(kMainSection, kLixeiraDaysKey, std::to_string(model.lixeiraDays()));
    }
    file.replace(ini.bytes());
}

} // namespace quelvano
