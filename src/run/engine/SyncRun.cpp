#include "SyncRun.h"

#include "ChangedDuringCopy.h"
#include "JobCheck.h"
#include "JobLook.h"
#include "JobRecords.h"
#include "JobRefusal.h"
#include "RemoteFailure.h"
#include "RsyncIdentity.h"
#include "RunLog.h"
#include "model/Prompter.h"
#include "model/SyncModel.h"
#include "run/disk/DriveCheck.h"
#include "run/disk/FilePaths.h"
#include "run/disk/FolderGuard.h"
#include "run/disk/NameFit.h"
#include "run/disk/NameProbe.h"
#include "run/disk/RemotePlace.h"
#include "run/restore/Lixeira.h"
#include "run/schedule/ElapsedTime.h"
#include "run/seams/AwakeRequest.h"
#include "run/seams/Clock.h"
#include "run/seams/DestinationDrives.h"
#include "run/seams/OutputRunner.h"
#include "run/seams/RunHistory.h"
#include "run/seams/ShutdownRequest.h"
#include "run/words/FilesystemWords.h"
#include "run/words/JobCommandLine.h"
#include "run/words/RemoteWords.h"

#include <algorithm>
#include <utility>

namespace quelvano {
namespace {

constexpr int kProgressMilliseconds = 500;

constexpr const char* kShutdownWarning =
    "Ao final do processo o sistema será desligado automaticamente, para que o processo ocorra com sucesso "
    "salve e feche outros programas.";
constexpr int kShutdownSeconds = 10;

std::string summaryLine(int confirmed, int tried, int skipped) {
    std::string line = " - " + std::to_string(confirmed) + " de " + std::to_string(tried) +
                       (tried == 1 ? " tarefa conferida" : " tarefas conferidas");
    if (skipped > 0)
        line += ", " + std::to_string(skipped) + (skipped == 1 ? " pulada" : " puladas");
    return line;
}

void append(std::vector<std::string>& words, const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
}

std::string countdownText(int secondsLeft) {
    return "O computador será desligado em " + std::to_string(secondsLeft) +
           (secondsLeft == 1 ? " segundo" : " segundos");
}

} // namespace

std::vector<std::string> addedJobOptions(const Job& job, FilesystemFamily family,
                                         const std::vector<std::string>& misfits,
                                         const std::optional<std::string>& lixeiraRun) {
    std::vector<std::string> options = filesystemOptions(family);
    append(options, excludeOptionsFor(misfits, job.source));
    // A source ending in "/" mirrors its contents straight into the destination folder, where the drive's
    // marker and the lixeira live: the source's own (a backup drive copied whole) would replace them, and
    // --delete-before would remove them. Left out on both sides, they are neither sent nor deleted.
    // The rules name no folder (no "/" after them): a source's link named as the lixeira would otherwise be
    // copied in its place, and rsync would keep the job's files through it, wherever it points.
    if (job.source.ends_with('/'))
        append(options, {"--filter", std::string("- /") + kDriveMarkerName, "--filter",
                         std::string("- /") + kLixeiraFolderName});
    if (lixeiraRun)
        append(options, lixeiraOptions(*lixeiraRun));
    append(options, remoteOptions(job));
    return options;
}

std::vector<std::string> jobOptionsNow(const SyncModel& model, const Job& stored, PathStyle style,
                                       FolderProbe& folders, DestinationDrives* drives,
                                       const LocalDateTime& today) {
    const Job job = rsyncJob(stored, style, folders);
    std::vector<std::string> options = BuildExcludeOptions(model.patterns());
    FilesystemFamily family = FilesystemFamily::Posix;
    std::vector<std::string> misfits;
    if (drives && !isRemotePath(stored.destination)) {
        family = filesystemFamily(drives->look(systemPath(stored.destination, style)).filesystem);
        if (!isRemotePath(job.source))
            misfits = namesThatDoNotFit(family, folders.entriesBelow(systemPath(job.source, style)));
    }
    append(options,
           addedJobOptions(job, family, misfits,
                           model.keepsReplaced() ? std::optional(lixeiraRunName(today)) : std::nullopt));
    return options;
}

JobCommand jobCommand(const SyncModel& model, int row, PathStyle style, FolderProbe& folders,
                      DestinationDrives* drives, const LocalDateTime& today) {
    const Job& stored = model.jobs().job(row);
    const Job job = rsyncJob(stored, style, folders);
    return BuildJobParameters(row, model.rsyncPath(), verbosityLetter(model.silent()),
                              jobOptionsNow(model, stored, style, folders, drives, today), job.source,
                              job.destination);
}

SyncRun::SyncRun(SyncModel& model, RunSeams seams)
    : m_model(model)
    , m_seams(std::move(seams))
    , m_log(m_model, m_seams.history, m_seams.clock, m_seams.regional) {}

void SyncRun::RunJobs() {
    if (isRunning())
        return;
    m_cutShort = false;
    m_log.restart();
    m_jobsTried = 0;
    m_jobsConfirmed = 0;
    m_jobsSkipped = 0;
    m_problems.clear();
    m_untoldProblem.reset();
    setPhase(Phase::Starting);
    if (m_seams.awake)
        m_seams.awake->hold();

    m_excludeOptions = BuildExcludeOptions(m_model.patterns());
    if (m_model.shutdownWhenDone())
        m_seams.prompter.showMessage(kShutdownWarning);
    m_verbosity = verbosityLetter(m_model.silent());
    m_seams.history.beginRun();
    m_model.setLogColour(LogColour::Yellow);
    // "Iniando" is kept as it has always been spelt: existing users' logs, and the scripts that read them,
    // look for this line.
    m_log.log(" - Iniando processo de sincronismo");
    m_log.show("");

    // Rows added during the run are not run by it.
    m_lastRow = m_model.jobs().rowCount() - 1;
    m_nextRow = 1;
    m_jobNumber = 0;
    m_jobCount = 0;
    std::int64_t age = 0;
    for (int row = 1; row <= m_lastRow; ++row)
        if (!m_model.jobs().job(row).isBlank() && !checkedOutRecently(row, age))
            ++m_jobCount;
    m_statusBefore = m_model.statusText();
    proceed();
}

void SyncRun::terminate() {
    if (m_phase == Phase::Idle || m_phase == Phase::Finishing)
        return;
    m_cutShort = true;
    if (m_phase == Phase::Starting) {
        // Inside RunJobs() or its loop, say from the warning box: that goes on to the closing lines.
        setPhase(Phase::Finishing);
        return;
    }
    // The terminal may still run, or the check: its end is no longer awaited.
    if (m_phase == Phase::WaitingForTerminal)
        problem(jobName(m_currentRow) + " interrompida");
    ++m_token;
    setPhase(Phase::Finishing);
    proceed();
}

void SyncRun::setRunningListener(std::function<void(bool running)> listener) {
    m_runningListener = std::move(listener);
}

void SyncRun::setSettingsSaver(std::function<bool()> save) {
    m_saveSettings = std::move(save);
}

// Starts rows until one is under way.
void SyncRun::proceed() {
    if (m_rows.run([this] { return m_phase == Phase::Starting; }, [this] { startNextRow(); }) &&
        m_phase == Phase::Finishing)
        finishRun();
}

void SyncRun::startNextRow() {
    if (m_nextRow > m_lastRow) {
        setPhase(Phase::Finishing);
        return;
    }
    const int row = m_nextRow++;
    // A row's cells are read when its turn comes.
    if (!m_model.jobs().isJobRow(row) || m_model.jobs().job(row).isBlank())
        return;
    if (std::int64_t age = 0; checkedOutRecently(row, age)) {
        ++m_jobsSkipped;
        m_log.log(jobName(row) + " pulada: última cópia conferida " + ageText(age));
        return;
    }
    ++m_jobsTried;
    ++m_jobNumber;
    if (const auto refusal = refusalOfJob(m_model, row, m_seams.pathStyle, m_seams.folders)) {
        problem(jobName(row) + " não executada: " + *refusal);
        return;
    }
    m_storedJob = m_model.jobs().job(row);
    const Job job = rsyncJob(m_storedJob, m_seams.pathStyle, m_seams.folders);

    m_jobOptions = m_excludeOptions;
    m_misfits.clear();
    m_driveIsNew = false;
    FilesystemFamily family = FilesystemFamily::Posix;
    if (m_seams.drives && !isRemotePath(m_storedJob.destination)) {
        const auto used = useDestinationDrive(row);
        if (!used)
            return;
        family = leaveOutWhatDoesNotFit(row, job, *used);
    }
    m_keepingReplaced = m_model.keepsReplaced();
    std::optional<std::string> lixeiraRun;
    if (m_keepingReplaced) {
        lixeiraRun = tidyLixeira(row, job);
        if (!lixeiraRun)
            return;
    }
    append(m_jobOptions, addedJobOptions(job, family, m_misfits, lixeiraRun));

    m_currentRow = row;
    m_job = job;
    setPhase(Phase::Looking);
    const unsigned token = ++m_token;
    m_seams.outputRunner.run(systemPath(m_model.rsyncPath(), m_seams.pathStyle),
                             BuildLookParameters(m_jobOptions, job.source, job.destination),
                             [this, self = std::weak_ptr(m_self), token](const CapturedRun& run) {
                                 if (!self.expired())
                                     onLooked(token, run);
                             });
}

// A look that could not be made leaves the job as it was before looks: rsync's own run tells the rest.
void SyncRun::onLooked(unsigned token, const CapturedRun& run) {
    if (m_phase != Phase::Looking || token != m_token)
        return;
    const JobLook look = lookOf(run, m_job.source);
    const RemoteLookTold remote = remoteLookTold(m_job, run);
    if (remote.note)
        m_log.log(jobName(m_currentRow) + ": " + *remote.note);
    if (remote.refusal) {
        problem(jobName(m_currentRow) + " não executada: " + *remote.refusal);
        setPhase(Phase::Starting);
        proceed();
        return;
    }
    if (wouldDeleteMostOf(look)) {
        const bool yes = m_seams.prompter.ask(massDeletionQuestion(m_currentRow, look, m_job));
        // The question is modal: the run may have been cut short while it was open.
        if (m_phase != Phase::Looking || token != m_token)
            return;
        if (!yes) {
            problem(jobName(m_currentRow) + " não executada: " + massDeletionRefusal(look));
            setPhase(Phase::Starting);
            proceed();
            return;
        }
    }
    startTerminal();
}

// The job runs as it was looked at, whatever the user changed in its row meanwhile.
void SyncRun::startTerminal() {
    const int row = m_currentRow;
    const Job& job = m_job;
    m_log.log(jobName(row) + " iniciada");
    tieDestinationDrive();
    m_jobLog = m_seams.rsyncLogs.create();
    m_jobLogRead = 0;
    m_jobLogReader = RsyncLogReader(isRemoteJob(job));
    JobCommand command =
        BuildJobParameters(row, m_model.rsyncPath(), m_verbosity, m_jobOptions, job.source, job.destination);
    // rsync's own record of what it did; the words before it stay as users' copied commands have them.
    if (!m_jobLog.empty())
        command.trailing = jobLogWords(job, rsyncPathForm(m_jobLog, PathVariant::Program, m_seams.pathStyle));
    setPhase(Phase::WaitingForTerminal);
    if (m_seams.ticker) {
        showProgress();
        m_seams.ticker->start(kProgressMilliseconds, [this] {
            if (m_phase == Phase::WaitingForTerminal)
                showProgress();
        });
    }
    const unsigned token = ++m_token;
    m_seams.processStarter.start(m_model.terminalPath(), command,
                                 [this, self = std::weak_ptr(m_self), token](const ProcessOutcome& outcome) {
                                     if (!self.expired())
                                         onTerminalEnded(token, outcome);
                                 });
}

// A destination on another drive than the one its job was tied to (an unplugged drive's empty mount point,
// another drive at its place), a tied folder made again, or an empty place with no drive mounted, is
// written to only when the user says so; a run nobody watches says no. The folder picked is what is tied,
// as a linked source's folder inside it is rsync's to make.
std::optional<FilesystemFamily> SyncRun::useDestinationDrive(int row) {
    const std::string destination = systemPath(m_storedJob.destination, m_seams.pathStyle);
    const DriveLook drive = m_seams.drives->look(destination);
    m_driveIsNew = drive.kind == DriveLook::Kind::New;
    m_driveFilesystem = drive.filesystem;
    if (const auto question = driveQuestion(drive, row, m_storedJob.destination)) {
        if (!m_seams.prompter.ask(*question)) {
            problem(jobName(row) + " não executada: " + driveRefusal(drive, row, m_storedJob.destination));
            return std::nullopt;
        }
        m_driveIsNew = true;
    }
    return filesystemFamily(drive.filesystem);
}

// Names the drive cannot hold fail rsync every night; they are told once a run and left out, so that the
// rest is copied and the job can check out. A drive whose type says too little is asked itself, only once
// its check let the job write there; the family whose words fit what it keeps is given back.
FilesystemFamily SyncRun::leaveOutWhatDoesNotFit(int row, const Job& job, const FilesystemFamily known) {
    FilesystemFamily family = known;
    if (isRemotePath(job.source))
        return family;
    NameRules rules = nameRulesOf(known);
    if (m_seams.nameProbe && filesystemIsAsked(m_driveFilesystem))
        if (const auto answers =
                m_seams.nameProbe->ask(systemPath(m_storedJob.destination, m_seams.pathStyle))) {
            rules = joined(rules, answers->names);
            family = familyForWords(family, *answers);
        }
    m_misfits =
        namesThatDoNotFit(rules, m_seams.folders.entriesBelow(systemPath(job.source, m_seams.pathStyle)));
    if (m_misfits.empty())
        return family;
    constexpr std::size_t kShown = 3;
    // A drive of unknown type is not named after the family whose words it was given.
    const std::string where = familyName(known).empty() ? "no disco de destino" : "em " + familyName(known);
    std::string line = jobName(row) + ": " + std::to_string(m_misfits.size()) +
                       (m_misfits.size() == 1 ? " nome não cabe " : " nomes não cabem ") + where + ": ";
    for (std::size_t i = 0; i < m_misfits.size() && i < kShown; ++i)
        line += (i > 0 ? ", " : "") + m_misfits[i];
    m_log.log(line + (m_misfits.size() > kShown ? ", …" : ""));
    for (const std::string& misfit : m_misfits)
        m_log.record("    não cabe: " + misfit);
    return family;
}

// Before the job adds its own folder to the lixeira, what the lixeira must not hold goes: a link in the
// lixeira's place or in a run's (rsync would keep the job's files through it, wherever it points, and a
// restore would read them from there) is removed as the link, and the runs older than the days the user
// keeps are removed, a link inside them removed as the link, never followed. Each removal is told; what
// cannot be removed is told and left for the next run. The job's own folder gets a name no entry holds.
// Nothing when the lixeira itself stays a link: the job is not run.
std::optional<std::string> SyncRun::tidyLixeira(int row, const Job& job) {
    if (isRemotePath(job.destination))
        return lixeiraRunName(m_seams.clock.now());
    const std::string destination = systemPath(job.destination, m_seams.pathStyle);
    const std::string lixeira = lixeiraIn(destination);
    const std::string kept = jobName(row) + ": ";
    if (m_seams.folders.isLink(lixeira)) {
        const files::TreeRemoval removal = m_seams.folders.removeTree(folderOf(lixeira), kLixeiraFolderName);
        if (removal.failure || m_seams.folders.isLink(lixeira)) {
            problem(jobName(row) + " não executada: a lixeira " + lixeira +
                    " é um link e não pôde ser removida" + (removal.failure ? ": " + *removal.failure : ""));
            return std::nullopt;
        }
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
    return freeLixeiraRunName(names, m_seams.clock.now());
}

void SyncRun::onTerminalEnded(unsigned token, const ProcessOutcome& outcome) {
    if (m_phase != Phase::WaitingForTerminal || token != m_token)
        return;
    if (m_seams.ticker)
        m_seams.ticker->stop();
    m_jobEnds.push_back({m_currentRow, outcome});
    if (!outcome.started) {
        if (outcome.failure.empty()) {
            problem(" - Erro na tarefa" + std::to_string(m_currentRow));
        } else {
            m_log.log(" - Erro na tarefa" + std::to_string(m_currentRow));
            problem(jobName(m_currentRow) + " não iniciada: " + outcome.failure);
        }
        nextJob();
        return;
    }
    // The terminal's own status says nothing of rsync's: rsync's log tells what it did.
    readJobLog();
    m_jobLogReader.finish();
    if (!m_jobLog.empty())
        m_seams.rsyncLogs.remove(m_jobLog);
    if (m_jobLogReader.empty()) {
        m_log.log(jobName(m_currentRow) + " finalizada");
        askWhetherRsync();
        return;
    }
    const RsyncOutcome& rsync = m_jobLogReader.outcome();
    if (const auto cut = remoteCopyCut(m_job, rsync)) {
        problem(jobName(m_currentRow) + " " + *cut);
        m_log.recordDetails(outcomeDetails(rsync));
        nextJob();
        return;
    }
    if (wasCutShort(rsync)) {
        problem(outcomeLine(m_currentRow, rsync));
        m_log.recordDetails(outcomeDetails(rsync));
        nextJob();
        return;
    }
    m_log.log(jobName(m_currentRow) + " finalizada");
    if (rsync.exitCode != 0) {
        m_untoldProblem = withLixeiraCount(outcomeLine(m_currentRow, rsync), rsync);
        checkByDryRun(AfterJob::Failed);
        return;
    }
    rsyncEndedWell(rsync);
    nextJob();
}

// A copy rsync calls whole is whole only when no source it wrote changed meanwhile.
void SyncRun::rsyncEndedWell(const RsyncOutcome& rsync) {
    const std::vector<std::string> changed = filesChangedDuringCopy(
        m_seams.folders, m_job, m_seams.pathStyle, rsync.writtenFiles, timeTolerance(m_jobOptions));
    if (!changed.empty()) {
        problem(changedDuringCopyLine(m_currentRow, changed));
        m_log.recordDetails(changedDuringCopyDetails(changed));
        return;
    }
    jobCheckedOut();
    m_log.log(withLeftOutNames(withLixeiraCount(outcomeLine(m_currentRow, rsync), rsync), true));
    m_log.recordDetails(outcomeDetails(rsync));
}

std::string SyncRun::withLixeiraCount(std::string line, const RsyncOutcome& rsync) const {
    if (m_keepingReplaced)
        line += ", " + std::to_string(rsync.deletedFiles + rsync.replaced) + " na lixeira";
    return line;
}

void SyncRun::nextJob() {
    setPhase(Phase::Starting);
    proceed();
}

// "Tarefa 3 de 12: 1.234 itens, 56 MB", from what rsync has logged so far.
void SyncRun::showProgress() {
    readJobLog();
    const RsyncOutcome& sofar = m_jobLogReader.outcome();
    const auto items = static_cast<std::uint64_t>(sofar.copied) + static_cast<std::uint64_t>(sofar.deleted);
    m_model.setStatusText("Tarefa " + std::to_string(m_jobNumber) + " de " + std::to_string(m_jobCount) +
                          ": " + groupedCount(items) + (items == 1 ? " item, " : " itens, ") +
                          sizeText(sofar.bytes));
}

void SyncRun::readJobLog() {
    if (m_jobLog.empty())
        return;
    if (const auto more = m_seams.rsyncLogs.readFrom(m_jobLog, m_jobLogRead)) {
        m_jobLogRead += more->size();
        m_jobLogReader.feed(*more);
    }
}

// Where rsync left no log, the program set in its place may not be rsync at all.
void SyncRun::askWhetherRsync() {
    setPhase(Phase::Checking);
    const unsigned token = ++m_token;
    askVersion(m_seams.outputRunner, systemPath(m_model.rsyncPath(), m_seams.pathStyle),
               [this, self = std::weak_ptr(m_self), token](const CapturedRun& run) {
                   if (!self.expired())
                       onVersionTold(token, run);
               });
}

void SyncRun::onVersionTold(unsigned token, const CapturedRun& run) {
    if (m_phase != Phase::Checking || token != m_token)
        return;
    if (provedNotRsync(run)) {
        problem(jobName(m_currentRow) + " com problema: " + notRsyncReason(m_model.rsyncPath()));
        nextJob();
        return;
    }
    checkByDryRun(AfterJob::NoLog);
}

// Where rsync left no log (it never ran, or could not write it), the job is judged by what is left to copy;
// where it ended with an error, what is left tells how much it did not copy.
void SyncRun::checkByDryRun(AfterJob why) {
    if (why == AfterJob::NoLog)
        m_log.log(jobName(m_currentRow) + ": o rsync não deixou registro; conferindo por simulação");
    m_afterJob = why;
    const Job& job = m_job;
    setPhase(Phase::Checking);
    const unsigned check = ++m_token;
    m_seams.outputRunner.run(systemPath(m_model.rsyncPath(), m_seams.pathStyle),
                             BuildCheckParameters(m_jobOptions, job.source, job.destination),
                             [this, self = std::weak_ptr(m_self), check](const CapturedRun& run) {
                                 if (!self.expired())
                                     onChecked(check, run);
                             });
}

void SyncRun::onChecked(unsigned token, const CapturedRun& run) {
    if (m_phase != Phase::Checking || token != m_token)
        return;
    const CheckVerdict verdict = judgeCheck(run);
    if (m_afterJob == AfterJob::Failed) {
        m_untoldProblem.reset();
        const RsyncOutcome& rsync = m_jobLogReader.outcome();
        problem(withLixeiraCount(outcomeLine(m_currentRow, rsync, itemsLeft(verdict)), rsync));
        std::vector<std::string> details = outcomeDetails(rsync);
        for (const std::string& item : verdict.pendingItems)
            details.push_back("    pendente: " + item);
        m_log.recordDetails(details);
    } else if (verdict.kind == CheckVerdict::Kind::Matches) {
        jobCheckedOut();
        m_log.log(withLeftOutNames(verdictLine(m_currentRow, verdict), true));
        m_log.recordDetails(verdictDetails(verdict));
    } else {
        problem(verdictLine(m_currentRow, verdict));
        m_log.recordDetails(verdictDetails(verdict));
    }
    nextJob();
}

// The first run that writes into a destination ties it to the drive it is on, whatever that run's outcome:
// a job that never checks out (one unreadable file every night) must still never be written onto an
// unplugged drive's empty mount point.
void SyncRun::tieDestinationDrive() {
    if (!m_driveIsNew)
        return;
    m_driveIsNew = false;
    if (!m_seams.drives->keep(systemPath(m_storedJob.destination, m_seams.pathStyle)))
        m_log.log(jobName(m_currentRow) + ": não foi possível registrar o disco de destino");
}

void SyncRun::jobCheckedOut() {
    ++m_jobsConfirmed;
    if (m_seams.records)
        m_seams.records->keepCheckedOut(m_storedJob.source, m_storedJob.destination, m_seams.clock.now());
}

bool SyncRun::checkedOutRecently(int row, std::int64_t& age) const {
    if (!m_onlyOlderThan || !m_seams.records)
        return false;
    const Job& job = m_model.jobs().job(row);
    const auto recent = recentCheckOutAge(*m_seams.records, job.source, job.destination, m_seams.clock.now(),
                                          *m_onlyOlderThan);
    age = recent.value_or(0);
    return recent.has_value();
}

// A job that did not check out: logged, and kept for whoever tells of the run afterwards.
void SyncRun::problem(const std::string& text) {
    m_log.log(text);
    m_problems.push_back(text.starts_with(" - ") ? text.substr(3) : text);
}

// A job that checked out with names its drive cannot hold left out says how many.
std::string SyncRun::withLeftOutNames(std::string line, bool checkedOut) const {
    if (checkedOut && !m_misfits.empty())
        line += ", " + std::to_string(m_misfits.size()) +
                (m_misfits.size() == 1 ? " nome não copiado" : " nomes não copiados");
    return line;
}

void SyncRun::finishRun() {
    // A failed job whose dry run was cut short is told as rsync's log told it.
    if (m_untoldProblem)
        problem(*std::exchange(m_untoldProblem, std::nullopt));
    // Rows a run cut short never reached count as not checked.
    std::int64_t age = 0;
    for (int row = m_nextRow; row <= m_lastRow; ++row)
        if (m_model.jobs().isJobRow(row) && !m_model.jobs().job(row).isBlank() &&
            !checkedOutRecently(row, age)) {
            ++m_jobsTried;
            m_problems.push_back("Tarefa" + std::to_string(row) +
                                 " não executada: sincronização interrompida");
        }
    // Jobs of the file the table could not take never run: the run did not do all it was given.
    const LeftOutJobs& leftOut = m_model.jobsLeftOut();
    for (const int number : leftOut.numbers) {
        ++m_jobsTried;
        problem(" - Tarefa" + std::to_string(number) + " não executada: " + leftOut.reason);
    }
    if (m_seams.ticker)
        m_seams.ticker->stop();
    if (m_model.statusText() != m_statusBefore)
        m_model.setStatusText(m_statusBefore);
    m_log.log(" - processo finalizado");
    m_log.log(summaryLine(m_jobsConfirmed, m_jobsTried, m_jobsSkipped));
    m_model.setLogColour(m_jobsConfirmed == m_jobsTried ? LogColour::Aqua : LogColour::Fault);
    // The option is read again: what it says at the end decides.
    if (!m_cutShort && m_model.shutdownWhenDone())
        shutDown();
    m_log.show("");
    m_log.flush();
    if (m_seams.awake)
        m_seams.awake->release();
    if (m_endListener)
        m_endListener();
    setPhase(Phase::Idle);
}

// The session's changes are saved first, since the program ends with the system; the user has ten
// seconds to change their mind.
void SyncRun::shutDown() {
    if (m_saveSettings && !m_saveSettings()) {
        m_log.log(" - Desligamento cancelado: as configurações não puderam ser salvas");
        return;
    }
    if (!m_seams.prompter.countDown(kShutdownSeconds, countdownText)) {
        m_seams.shutdown.cancelShutdown();
        m_log.log(" - Desligamento cancelado pelo usuário");
        return;
    }
    m_log.log(" - Desligando o computador");
    m_seams.shutdown.requestShutdown([this, self = std::weak_ptr(m_self)](const std::string& reason) {
        if (!self.expired())
            m_log.log(" - Falha ao desligar o computador: " + reason);
    });
}

void SyncRun::setPhase(Phase phase) {
    const bool wasRunning = isRunning();
    // A job is over when the run goes back to looking for the next row.
    if (phase == Phase::Starting &&
        (m_phase == Phase::WaitingForTerminal || m_phase == Phase::Checking || m_phase == Phase::Looking))
        m_log.flush();
    m_phase = phase;
    if (wasRunning != isRunning() && m_runningListener)
        m_runningListener(isRunning());
}

} // namespace quelvano
