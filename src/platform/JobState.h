#pragma once

#include "OwnFile.h"
#include "run/engine/JobRecords.h"

#include <string>

namespace quelvano {

// The jobs' last good outcomes and the last run with no window, in a small state file beside the
// settings; the settings file keeps only its own keys. A missing or damaged state file reads as one that
// knows nothing, so every job runs; a write that fails is left for the next run.
class JobState : public JobRecords {
public:
    // `notice` is told of a link found where the state file was written.
    explicit JobState(std::string stateFile, LinkNotice notice = {});

    std::optional<LocalDateTime> lastCheckedOut(const std::string& source,
                                                const std::string& destination) override;
    void keepCheckedOut(const std::string& source, const std::string& destination,
                        const LocalDateTime& when) override;
    bool keepsAnything() override;
    std::optional<UnattendedOutcome> lastUnattendedRun() override;
    void keepUnattendedRun(const UnattendedOutcome& outcome) override;

private:
    std::string m_stateFile;
    LinkNotice m_notice;
};

// The state file beside the settings file: the same folder and name, with the extension ".tarefas".
std::string jobStatePath(const std::string& settingsPath);

} // namespace quelvano
