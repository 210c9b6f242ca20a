#include "JobPreparation.h"

#include "RsyncLog.h"
#include "RunLog.h"
#include "SyncRun.h"
#include "model/Prompter.h"
#include "model/SyncModel.h"
#include "run/disk/DriveCheck.h"
#include "run/disk/FilePaths.h"
#include "run/disk/FolderGuard.h"
#include "run/disk/NameFit.h"
#include "run/disk/NameProbe.h"
#include "run/disk/RemotePlace.h"
#include "run/restore/Lixeira.h"
#include "run/seams/Clock.h"
#include "run/seams/DestinationDrives.h"

namespace quelvano {

JobPreparation::JobPreparation(const SyncModel& model, const RunSeams& seams, RunLog& log)
    : m_model(model)
    , m_seams(seams)
    , m_log(log) {}

std::optional<std::string> JobPreparation::prepare(int row, const Job& stored, const Job& job) {
    m_row = row;
    m_stored = stored;
    m_job = job;
    m_additions = {};
    m_driveIsNew = false;
    // Another machine's folder is not on a drive of this one: nothing to tie or ask.
    if (m_seams.drives && !isRemotePath(m_stored.destination)) {
        if (auto refusal = useDestinationDrive())
            return refusal;
    }
    m_keepingReplaced = m_model.keepsReplaced();
    if (m_keepingReplaced)
        return tidyLixeira();
    return std::nullopt;
}

std::string JobPreparation::systemPathOf(const std::string& path) const {
    return systemPath(path, m_seams.pathStyle);
}

// A destination on another drive than the one its job was tied to (an unplugged drive's empty mount point,
// another drive at its place), a tied folder made again, or an empty place with no drive mounted, is
// written to only when the user says so; a run nobody watches says no. The folder picked is what is tied,
// as a linked source's folder inside it is rsync's to make.
std::optional<std::string> JobPreparation::useDestinationDrive() {
    const DriveLook drive = m_seams.drives->look(systemPathOf(m_stored.destination));
    m_driveIsNew = drive.kind == DriveLook::Kind::New;
    m_driveFilesystem = drive.filesystem;
    if (const auto question = driveQuestion(drive, m_row, m_stored.destination)) {
        if (!m_seams.prompter.ask(*question))
            return driveRefusal(drive, m_row, m_stored.destination);
        m_driveIsNew = true;
    }
    leaveOutWhatDoesNotFit(filesystemFamily(drive.filesystem));
    return std::nullopt;
}

// Names the drive cannot hold fail rsync every night; they are told once a run and left out, so that the
// rest is copied and the job can check out. A drive whose type says too little is asked itself, only once
// its check let the job write there; the family whose words fit what it keeps is the one the words follow.
void JobPreparation::leaveOutWhatDoesNotFit(const FilesystemFamily known) {
    m_additions.family = known;
    if (isRemotePath(m_job.source))
        return;
    NameRules rules = nameRulesOf(known);
    if (m_seams.nameProbe && filesystemIsAsked(m_driveFilesystem))
        if (const auto answers = m_seams.nameProbe->ask(systemPathOf(m_stored.destination))) {
            rules = joined(rules, answers->names);
            m_additions.family = familyForWords(m_additions.family, *answers);
        }
    std::vector<std::string>& misfits = m_additions.misfits;
    misfits = namesThatDoNotFit(rules, m_seams.folders.entriesBelow(systemPathOf(m_job.source)));
    if (misfits.empty())
        return;
    constexpr std::size_t kShown = 3;
    // A drive of unknown type is not named after the family whose words it was given.
    const std::string where = familyName(known).empty() ? "no disco de destino" : "em " + familyName(known);
    std::string line = jobName(m_row) + ": " + std::to_string(misfits.size()) +
                       (misfits.size() == 1 ? " nome não cabe " : " nomes não cabem ") + where + ": ";
    for (std::size_t i = 0; i < misfits.size() && i < kShown; ++i)
        line += (i > 0 ? ", " : "") + misfits[i];
    m_log.log(line + (misfits.size() > kShown ? ", …" : ""));
    for (const std::string& misfit : misfits)
        m_log.record("    não cabe: " + misfit);
}

// Before the job adds its own folder to the lixeira, what the lixeira must not hold goes: a link in the
// lixeira's place or in a run's (rsync would keep the job's files through it, wherever it points, and a
// restore would read them from there) is removed as the link, and the runs older than the days the user
// keeps are removed, a link inside them removed as the link, never followed. Each removal is told; what
// cannot be removed is told and left for the next run. The job's own folder gets a name no entry holds.
// The job is refused when the lixeira itself stays a link.
std::optional<std::string> JobPreparation::tidyLixeira() {
    // Another machine's lixeira is not looked at from here: the run only gets its own folder in it.
    if (isRemotePath(m_job.destination)) {
        m_additions.lixeiraRun = lixeiraRunName(m_seams.clock.now());
        return std::nullopt;
    }
    const std::string lixeira = lixeiraIn(systemPathOf(m_job.destination));
    const std::string kept = jobName(m_row) + ": ";
    if (m_seams.folders.isLink(lixeira)) {
        const files::TreeRemoval removal = m_seams.folders.removeTree(folderOf(lixeira), kLixeiraFolderName);
        if (removal.failure || m_seams.folders.isLink(lixeira))
            return "a lixeira " + lixeira + " é um link e não pôde ser removida" +
                   (removal.failure ? ": " + *removal.failure : "");
        m_log.log(kept + "a lixeira " + lixeira +
                  " era um link; o link foi removido, nada foi apagado onde "
                  "ele aponta");
    }
    const std::vector<files::FolderEntry> entries = m_seams.folders.entriesIn(lixeira);
    std::vector<std::string> names;
    std::vector<std::string> runFolders;
    for (const files::FolderEntry& entry : entries) {
        names.push_back(entry.name);
        if (!lixeiraRun(entry.name))
            continue;
        if (entry.isLink) {
            if (const auto failure = m_seams.folders.removeTree(lixeira, entry.name).failure)
                m_log.log(kept + "não foi possível remover o link " + entry.name +
                          " da lixeira: " + *failure);
            else
                m_log.log(kept + entry.name +
                          " na lixeira era um link; o link foi removido, nada foi apagado "
                          "onde ele aponta");
        } else if (entry.isFolder) {
            runFolders.push_back(entry.name);
        }
    }
    const int keepDays = m_model.lixeiraDays();
    for (const std::string& run : expiredLixeiraDays(runFolders, m_seams.clock.now(), keepDays)) {
        const files::TreeRemoval removal = m_seams.folders.removeTree(lixeira, run);
        if (removal.failure) {
            m_log.log(kept + "não foi possível remover " + run + " da lixeira: " + *removal.failure);
            continue;
        }
        std::string line = kept + run + " removido da lixeira (guardado há mais de " +
                           std::to_string(keepDays) + (keepDays == 1 ? " dia)" : " dias)");
        if (removal.linksRemoved > 0)
            line += "; " + std::to_string(removal.linksRemoved) +
                    (removal.linksRemoved == 1 ? " link removido" : " links removidos") +
                    " sem seguir para onde aponta" + (removal.linksRemoved == 1 ? "" : "m");
        m_log.log(line);
    }
    m_additions.lixeiraRun = freeLixeiraRunName(names, m_seams.clock.now());
    return std::nullopt;
}

// The first run that writes into a destination ties it to the drive it is on, whatever that run's outcome:
// a job that never checks out (one unreadable file every night) must still never be written onto an
// unplugged drive's empty mount point.
void JobPreparation::tieDestinationDrive() {
    if (!m_driveIsNew)
        return;
    m_driveIsNew = false;
    if (!m_seams.drives->keep(systemPathOf(m_stored.destination)))
        m_log.log(jobName(m_row) + ": não foi possível registrar o disco de destino");
}

std::string JobPreparation::withLeftOutNames(std::string line) const {
    const std::size_t count = m_additions.misfits.size();
    if (count > 0)
        line += ", " + std::to_string(count) + (count == 1 ? " nome não copiado" : " nomes não copiados");
    return line;
}

std::string JobPreparation::withLixeiraCount(std::string line, const RsyncOutcome& rsync) const {
    if (m_keepingReplaced)
        line += ", " + std::to_string(rsync.deletedFiles + rsync.replaced) + " na lixeira";
    return line;
}

std::vector<std::string> jobOptionsNow(const SyncModel& model, const Job& stored, PathStyle style,
                                       FolderProbe& folders, DestinationDrives* drives,
                                       const LocalDateTime& today) {
    const Job job = rsyncJob(stored, style, folders);
    JobAdditions added;
    if (drives && !isRemotePath(stored.destination)) {
        added.family = filesystemFamily(drives->look(systemPath(stored.destination, style)).filesystem);
        if (!isRemotePath(job.source))
            added.misfits =
                namesThatDoNotFit(added.family, folders.entriesBelow(systemPath(job.source, style)));
    }
    if (model.keepsReplaced())
        added.lixeiraRun = lixeiraRunName(today);
    return jobOptions(BuildExcludeOptions(model.patterns()), job, added);
}

JobCommand jobCommand(const SyncModel& model, int row, PathStyle style, FolderProbe& folders,
                      DestinationDrives* drives, const LocalDateTime& today) {
    const Job& stored = model.jobs().job(row);
    const Job job = rsyncJob(stored, style, folders);
    return BuildJobParameters(row, model.rsyncPath(), verbosityLetter(model.silent()),
                              jobOptionsNow(model, stored, style, folders, drives, today), job.source,
                              job.destination);
}

} // namespace quelvano
