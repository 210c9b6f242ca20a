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
#include "run/disk/FolderGuard.h"
#include "run/schedule/ElapsedTime.h"
#include "run/seams/AwakeRequest.h"
#include "run/seams/Clock.h"
#include "run/seams/OutputRunner.h"
#include "run/seams/RunHistory.h"
#include "run/words/RsyncWords.h"

#include <utility>

namespace quelvano {
namespace {

constexpr int kProgressMilliseconds = 500;

std::string summaryLine(int confirmed, int tried, int skipped) {
    std::string line = " - " + std::to_string(confirmed) + " de " + std::to_string(tried) +
                       (tried == 1 ? " tarefa conferida" : " tarefas conferidas");
    if (skipped > 0)
        line += ", " + std::to_string(skipped) + (skipped == 1 ? " pulada" : " puladas");
    return line;
}

} // namespace

SyncRun::SyncRun(SyncModel& model, RunSeams seams)
    : m_model(model)
    , m_seams(std::move(seams))
    , m_log(m_model, m_seams.history, m_seams.clock, m_seams.regional)
    , m_preparation(m_model, m_seams, m_log)
    , m_terminal(m_seams.processStarter, m_seams.rsyncLogs, m_seams.pathStyle)
    , m_shutdown(m_seams.prompter, m_seams.shutdown, m_log) {}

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
        m_shutdown.warn();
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
    m_reports.abandon();
    setPhase(Phase::Finishing);
    proceed();
}

void SyncRun::setRunningListener(std::function<void(bool running)> listener) {
    m_runningListener = std::move(listener);
}

void SyncRun::setSettingsSaver(std::function<bool()> save) {
    m_shutdown.setSettingsSaver(std::move(save));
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

    if (const auto refusal = m_preparation.prepare(row, m_storedJob, job)) {
        problem(jobName(row) + " não executada: " + *refusal);
        return;
    }
    m_jobOptions = jobOptions(m_excludeOptions, job, m_preparation.additions());

    m_currentRow = row;
    m_job = job;
    setPhase(Phase::Looking);
    m_seams.outputRunner.run(systemPath(m_model.rsyncPath(), m_seams.pathStyle),
                             BuildLookParameters(m_jobOptions, job.source, job.destination),
                             m_reports.await([this](const CapturedRun& run) { onLooked(run); }));
}

// A look that could not be made leaves the job as it was before looks: rsync's own run tells the rest.
void SyncRun::onLooked(const CapturedRun& run) {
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
        const unsigned asked = m_reports.mark();
        const bool yes = m_seams.prompter.ask(massDeletionQuestion(m_currentRow, look, m_job));
        // The question is modal: the run may have been cut short while it was open.
        if (!m_reports.unchangedSince(asked))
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
    m_preparation.tieDestinationDrive();
    const JobCommand command = m_terminal.withNewLog(
        BuildJobParameters(row, m_model.rsyncPath(), m_verbosity, m_jobOptions, job.source, job.destination),
        &job);
    setPhase(Phase::WaitingForTerminal);
    if (m_seams.ticker) {
        showProgress();
        m_seams.ticker->start(kProgressMilliseconds, [this] {
            if (m_phase == Phase::WaitingForTerminal)
                showProgress();
        });
    }
    m_terminal.start(m_model.terminalPath(), command,
                     m_reports.await([this](const ProcessOutcome& outcome) { onTerminalEnded(outcome); }));
}

void SyncRun::onTerminalEnded(const ProcessOutcome& outcome) {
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
    const RsyncLogReader& log = m_terminal.readToEnd();
    if (log.empty()) {
        m_log.log(jobName(m_currentRow) + " finalizada");
        askWhetherRsync();
        return;
    }
    const RsyncOutcome& rsync = log.outcome();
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
        m_untoldProblem = m_preparation.withLixeiraCount(outcomeLine(m_currentRow, rsync), rsync);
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
    m_log.log(m_preparation.withLeftOutNames(
        m_preparation.withLixeiraCount(outcomeLine(m_currentRow, rsync), rsync)));
    m_log.recordDetails(outcomeDetails(rsync));
}

void SyncRun::nextJob() {
    setPhase(Phase::Starting);
    proceed();
}

// "Tarefa 3 de 12: 1.234 itens, 56 MB", from what rsync has logged so far.
void SyncRun::showProgress() {
    const RsyncOutcome& sofar = m_terminal.readSoFar().outcome();
    const auto items = static_cast<std::uint64_t>(sofar.copied) + static_cast<std::uint64_t>(sofar.deleted);
    m_model.setStatusText("Tarefa " + std::to_string(m_jobNumber) + " de " + std::to_string(m_jobCount) +
                          ": " + groupedCount(items) + (items == 1 ? " item, " : " itens, ") +
                          sizeText(sofar.bytes));
}

// Where rsync left no log, the program set in its place may not be rsync at all.
void SyncRun::askWhetherRsync() {
    setPhase(Phase::Checking);
    askVersion(m_seams.outputRunner, systemPath(m_model.rsyncPath(), m_seams.pathStyle),
               m_reports.await([this](const CapturedRun& run) { onVersionTold(run); }));
}

void SyncRun::onVersionTold(const CapturedRun& run) {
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
    m_seams.outputRunner.run(systemPath(m_model.rsyncPath(), m_seams.pathStyle),
                             BuildCheckParameters(m_jobOptions, job.source, job.destination),
                             m_reports.await([this](const CapturedRun& run) { onChecked(run); }));
}

void SyncRun::onChecked(const CapturedRun& run) {
    const CheckVerdict verdict = judgeCheck(run);
    if (m_afterJob == AfterJob::Failed) {
        m_untoldProblem.reset();
        const RsyncOutcome& rsync = m_terminal.log().outcome();
        problem(m_preparation.withLixeiraCount(outcomeLine(m_currentRow, rsync, itemsLeft(verdict)), rsync));
        std::vector<std::string> details = outcomeDetails(rsync);
        for (const std::string& item : verdict.pendingItems)
            details.push_back("    pendente: " + item);
        m_log.recordDetails(details);
    } else if (verdict.kind == CheckVerdict::Kind::Matches) {
        jobCheckedOut();
        m_log.log(m_preparation.withLeftOutNames(verdictLine(m_currentRow, verdict)));
        m_log.recordDetails(verdictDetails(verdict));
    } else {
        problem(verdictLine(m_currentRow, verdict));
        m_log.recordDetails(verdictDetails(verdict));
    }
    nextJob();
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
        m_shutdown.shutDown();
    m_log.show("");
    m_log.flush();
    if (m_seams.awake)
        m_seams.awake->release();
    if (m_endListener)
        m_endListener();
    setPhase(Phase::Idle);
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
