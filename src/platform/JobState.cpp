/*
 * Keeps two kinds of record in one state file: when each pair of source and destination last
 * checked out, and how the last unattended run ended. Each write reads the whole file, changes its
 * own keys and puts the whole back, so that one kind survives the writing of the other. Lookups
 * give an empty optional when a record is absent or its values cannot be used.
 */
#include "JobState.h"

#include "StateFile.h"
#include "run/disk/FilePaths.h"
#include "run/schedule/ElapsedTime.h"
#include "settings/IniDocument.h"

#include <charconv>

namespace quelvano {
namespace {

constexpr const char* kJobs = "CONFERIDAS";
constexpr const char* kUnattended = "SEM_JANELA";

std::string key(const char* name, std::size_t index) {
    return name + std::to_string(index);
}

// The records must be numbered from 1 without gaps, as counting stops at the first missing
// "origem" key.
std::size_t jobCount(const IniDocument& state) {
    std::size_t count = 0;
    while (state.read(kJobs, key("origem", count + 1)))
        ++count;
    return count;
}

// The whole text must be a number that fits an int: "12" gives 12, while "12x", an empty text and
// an overflowing number give -1. A stored negative number comes back as it is, so callers test for
// less than zero.
int number(const IniDocument& state, const char* name) {
    const std::string text = state.read(kUnattended, name).value_or("");
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : -1;
}

// The index of the job's record, or one past the last when it has none.
std::size_t indexOf(const IniDocument& state, const std::string& source, const std::string& destination) {
    const std::size_t count = jobCount(state);
    std::size_t index = 1;
    // Both ends must match; the same source with another destination is a separate job.
    while (index <= count && (state.readWhole(kJobs, key("origem", index)) != source ||
                              state.readWhole(kJobs, key("destino", index)) != destination))
        ++index;
    return index;
}

} // namespace

JobState::JobState(std::string stateFile, LinkNotice notice)
    : m_stateFile(std::move(stateFile))
    , m_notice(std::move(notice)) {}

std::optional<LocalDateTime> JobState::lastCheckedOut(const std::string& source,
                                                      const std::string& destination) {
    const IniDocument state(readStateFile(m_stateFile));
    const std::size_t index = indexOf(state, source, destination);
    // An index past the count is how indexOf says that the job has no record.
    if (index > jobCount(state))
        return std::nullopt;
    return parseStamp(state.read(kJobs, key("quando", index)).value_or(""));
}

void JobState::keepCheckedOut(const std::string& source, const std::string& destination,
                              const LocalDateTime& when) {
    IniDocument state(readStateFile(m_stateFile));
    // A known pair has its record overwritten and a new pair takes the next number, so repeated
    // runs do not add records.
    const std::size_t index = indexOf(state, source, destination);
    try {
        state.write(kJobs, key("origem", index), source);
        state.write(kJobs, key("destino", index), destination);
        state.write(kJobs, key("quando", index), stampText(when));
    } catch (const IniValueError&) {
        return; // a row holding a line break is never run
    }
    replaceStateFile(m_stateFile, state.bytes(), m_notice);
}

// A "quando" value counts by being there, even if it cannot be parsed as a time.
bool JobState::keepsAnything() {
    const IniDocument state(readStateFile(m_stateFile));
    return jobCount(state) > 0 || state.read(kUnattended, "quando").has_value();
}

std::optional<UnattendedOutcome> JobState::lastUnattendedRun() {
    const IniDocument state(readStateFile(m_stateFile));
    const auto when = parseStamp(state.read(kUnattended, "quando").value_or(""));
    const int tried = number(state, "tentadas");
    const int confirmed = number(state, "conferidas");
    const int problems = number(state, "problemas");
    // One missing or unusable value discards the whole outcome, so a partial record is not shown
    // as a real run.
    if (!when || tried < 0 || confirmed < 0 || problems < 0)
        return std::nullopt;
    UnattendedOutcome outcome{.when = *when, .tried = tried, .confirmed = confirmed, .problems = {}};
    // A missing line is skipped, so the outcome may hold fewer problems than the stored count.
    for (int i = 1; i <= problems; ++i)
        if (auto line = state.read(kUnattended, key("problema", static_cast<std::size_t>(i))))
            outcome.problems.push_back(*line);
    return outcome;
}

void JobState::keepUnattendedRun(const UnattendedOutcome& outcome) {
    IniDocument state(readStateFile(m_stateFile));
    try {
        state.write(kUnattended, "quando", stampText(outcome.when));
        state.write(kUnattended, "tentadas", std::to_string(outcome.tried));
        state.write(kUnattended, "conferidas", std::to_string(outcome.confirmed));
        state.write(kUnattended, "problemas", std::to_string(outcome.problems.size()));
        for (std::size_t i = 0; i < outcome.problems.size(); ++i)
            state.write(kUnattended, key("problema", i + 1), outcome.problems[i]);
    } catch (const IniValueError&) {
        // The refused outcome is dropped whole; the file still holds the earlier run.
        return;
    }
    replaceStateFile(m_stateFile, state.bytes(), m_notice);
}

std::string jobStatePath(const std::string& settingsPath) {
    return withExtension(settingsPath, ".tarefas");
}

} // namespace quelvano
