#pragma once

#include "model/DateTimeText.h"
#include "model/JobTable.h"
#include "model/PathForm.h"
#include "run/words/JobCommand.h"
#include "run/words/RsyncWords.h"

#include <optional>
#include <string>
#include <vector>

namespace quelvano {

class DestinationDrives;
class FolderProbe;
class RunLog;
class SyncModel;
struct RsyncOutcome;
struct RunSeams;

// What a job's turn settles before rsync looks at it: that its destination is on the drive it was tied to
// (asked where it is not), which names that drive cannot hold (left out, and told once a run), and the
// lixeira (tidied, and the run's folder in it named). Each step is logged; a step that refuses the job
// says why.
class JobPreparation {
public:
    JobPreparation(const SyncModel& model, const RunSeams& seams, RunLog& log);

    // Prepares job row `row`, `stored` as its row holds it and `job` as rsync is given it. Nothing when the
    // job may run; else why it may not.
    std::optional<std::string> prepare(int row, const Job& stored, const Job& job);

    // What the prepared job adds to rsync's words.
    const JobAdditions& additions() const { return m_additions; }

    // Ties the destination to its drive where the job is the first to write there.
    void tieDestinationDrive();

    // A line of a job that checked out, with the names it left out counted: "…, 2 nomes não copiados".
    std::string withLeftOutNames(std::string line) const;
    // A line of a job that keeps what it replaces, with what it put in the lixeira: "…, 5 na lixeira".
    std::string withLixeiraCount(std::string line, const RsyncOutcome& rsync) const;

private:
    std::optional<std::string> useDestinationDrive();
    void leaveOutWhatDoesNotFit(FilesystemFamily known);
    std::optional<std::string> tidyLixeira();
    std::string systemPathOf(const std::string& path) const;

    const SyncModel& m_model;
    const RunSeams& m_seams;
    RunLog& m_log;
    int m_row = 0;
    Job m_stored;
    Job m_job;
    std::string m_driveFilesystem; // the type of the destination's filesystem, as told
    bool m_driveIsNew = false;     // the destination is to be tied to its drive before rsync writes into it
    bool m_keepingReplaced = false;
    JobAdditions m_additions;
};

// The exclusions and added words a run started now would give `stored` (a job as its row holds it, in
// rsync's form), found without asking or logging anything.
std::vector<std::string> jobOptionsNow(const SyncModel& model, const Job& stored, PathStyle style,
                                       FolderProbe& folders, DestinationDrives* drives,
                                       const LocalDateTime& today);

// The command a run started now would give job row `row`.
JobCommand jobCommand(const SyncModel& model, int row, PathStyle style, FolderProbe& folders,
                      DestinationDrives* drives, const LocalDateTime& today);

} // namespace quelvano
