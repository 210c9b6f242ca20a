#include "UnattendedRun.h"

#include "ExitStatus.h"
#include "model/SyncModel.h"
#include "run/disk/DriveCheck.h"
#include "run/disk/FolderGuard.h"
#include "run/engine/JobRecords.h"
#include "run/engine/JobRefusal.h"
#include "run/engine/SyncRun.h"
#include "run/restore/RestoreRun.h"
#include "run/schedule/ElapsedTime.h"
#include "run/seams/Clock.h"
#include "run/seams/Notifier.h"
#include "run/seams/RunHistory.h"
#include "settings/SettingsFile.h"

namespace quelvano {
namespace {

std::string previewCountLine(int done, int tried, int skipped) {
    std::string line = " - " + std::to_string(done) + " de " + std::to_string(tried) +
                       (tried == 1 ? " tarefa simulada" : " tarefas simuladas");
    if (skipped > 0)
        line += ", " + std::to_string(skipped) + (skipped == 1 ? " pulada" : " puladas");
    return line;
}

std::string problemSummary(int problems, int tried) {
    return "Quelvano: " + std::to_string(problems) + " de " + std::to_string(tried) +
           (tried == 1 ? " tarefa com problema" : " tarefas com problema");
}

} // namespace

UnattendedRun::UnattendedRun(SyncModel& model, UnattendedSeams seams, UnattendedOptions options)
    : m_model(model)
    , m_seams(std::move(seams))
    , m_log(m_model, m_seams.run.history, m_seams.run.clock, m_seams.run.regional)
    , m_dryRun(options.dryRun)
    , m_onlyOlderThan(options.onlyOlderThan)
    , m_schedule(options.schedule) {
    // Every line the window's log would show, as it comes.
    m_model.setListener([this](ModelPart part) {
        if (part == ModelPart::LogLines) {
            clearProgress();
            m_seams.out << m_model.log().lines().back() << "\n";
        } else if (part == ModelPart::Status && m_seams.errorsIsTerminal) {
            showProgress(m_model.statusText());
        }
    });
}

// The progress stays on one line of the terminal, rewritten in place, and goes before the log's next line.
void UnattendedRun::showProgress(const std::string& text) {
    clearProgress();
    if (text.empty())
        return;
    m_seams.errors << text;
    m_progressShown = true;
}

void UnattendedRun::clearProgress() {
    if (!m_progressShown)
        return;
    m_seams.errors << "\r\x1b[K";
    m_progressShown = false;
}

UnattendedRun::~UnattendedRun() {
    m_model.setListener({});
}

void UnattendedRun::start(std::function<void(int exitStatus)> onEnd) {
    m_onEnd = std::move(onEnd);
    if (!loadSettings()) {
        end(static_cast<int>(ExitStatus::Unusable));
        return;
    }
    // An hourly try with nothing due leaves no trace: the history and the window keep the run that copied.
    if (m_schedule && m_restoreJob == 0 && !anyJobDue()) {
        end(0);
        return;
    }
    if (m_restoreJob > 0)
        startRestore();
    else if (m_dryRun)
        startPreview();
    else
        startRun();
}

bool UnattendedRun::loadSettings() {
    const std::string path = m_seams.settings.path();
    if (const SettingsRead read = m_seams.settings.read(); read.found != SettingsRead::Found::Bytes) {
        refuse(notReadText(read));
        return false;
    }
    if (const auto leftOut =
            LoadSettings(m_model, m_seams.settings, m_seams.run.prompter, m_seams.findTools)) {
        m_seams.errors << "quelvano: " << *leftOut << "\n";
        m_log.record(dateTimeText(m_seams.run.clock.now(), m_seams.run.regional) + " - " + *leftOut);
    }
    // The prompter has said so already.
    if (m_model.rsyncPath() == kToolPathPlaceholder) {
        if (m_seams.notifier && !m_dryRun)
            m_seams.notifier->notify(kRunNotStarted, std::string(kRsyncNotConfigured) + " em " + path, true);
        return false;
    }
    const JobTable& jobs = m_model.jobs();
    for (int row = 1; row < jobs.rowCount(); ++row)
        if (!jobs.job(row).isBlank())
            return true;
    refuse("nenhum trabalho configurado em " + path);
    return false;
}

// With a schedule, a job is due when it has not checked out since the schedule's most recent time: a
// run the user made by hand that evening does not spare the night's run the afternoon's changes, and a
// night missed is made up at the next try, once.
bool UnattendedRun::anyJobDue() {
    const LocalDateTime now = m_seams.run.clock.now();
    const std::optional<LocalDateTime> last = lastScheduledRun(*m_schedule, now);
    if (!last || !m_seams.run.records)
        return true;
    m_lastScheduled = last;
    m_onlyOlderThan = secondsBetween(*last, now);
    const JobTable& jobs = m_model.jobs();
    for (int row = 1; row < jobs.rowCount(); ++row) {
        const Job& job = jobs.job(row);
        if (!job.isBlank() &&
            !recentCheckOutAge(*m_seams.run.records, job.source, job.destination, now, *m_onlyOlderThan))
            return true;
    }
    m_seams.out << dateTimeText(now, m_seams.run.regional) << " - Nada a copiar: todas as tarefas "
                << "foram conferidas desde " << dateTimeText(*last, m_seams.run.regional) << "\n";
    return false;
}

// Said on standard error, and to a person: a schedule that never begins would otherwise fail unseen.
void UnattendedRun::refuse(const std::string& why) {
    m_seams.errors << "quelvano: " << why << "\n";
    if (m_seams.notifier && !m_dryRun)
        m_seams.notifier->notify(kRunNotStarted, why, true);
}

void UnattendedRun::startRun() {
    // The run reads the option at its end: cleared, it never reaches the shutdown.
    if (m_model.shutdownWhenDone()) {
        m_log.log(kNoShutdownHere);
        m_model.setShutdownWhenDone(false);
    }
    m_run = std::make_unique<SyncRun>(m_model, m_seams.run);
    m_run->runOnlyOlderThan(m_onlyOlderThan);
    m_run->setRunningListener([this](bool running) {
        if (running)
            return;
        tellOutcome();
        // Jobs the table could not take count as tried: not every job of the file checked out.
        end(static_cast<int>(exitStatusOf(m_run->jobsConfirmed(), m_run->jobsTried())));
    });
    m_run->RunJobs();
}

void UnattendedRun::restoreInstead(int job, std::string lixeiraDay) {
    m_restoreJob = job;
    m_restoreDay = std::move(lixeiraDay);
}

// A restore asked for by name is not asked about again; a source file newer than its copy is kept.
void UnattendedRun::startRestore() {
    m_restore = std::make_unique<RestoreRun>(m_model, m_seams.run);
    m_restore->start(m_restoreJob, m_restoreDay.empty() ? std::nullopt : std::optional(m_restoreDay),
                     m_dryRun ? RestoreRun::Mode::DryRun : RestoreRun::Mode::Unasked,
                     [this](int status) { end(status); });
}

void UnattendedRun::startPreview() {
    m_seams.run.history.beginRun();
    m_previewing = true;
    m_log.log(" - Iniciando simulação: nada será alterado");
    previewNextRow();
}

// Previews rows until one is under way. A preview that reports at once calls back in here; the loop in
// progress then goes on with the next row instead of recursing.
void UnattendedRun::previewNextRow() {
    m_rows.run([this] { return m_previewing && !m_waiting; }, [this] { previewRow(); });
}

void UnattendedRun::previewRow() {
    const JobTable& jobs = m_model.jobs();
    if (m_nextRow >= jobs.rowCount()) {
        finishPreview();
        return;
    }
    const int row = m_nextRow++;
    if (jobs.job(row).isBlank())
        return;
    const Job& stored = jobs.job(row);
    if (m_onlyOlderThan && m_seams.run.records) {
        if (const auto age = recentCheckOutAge(*m_seams.run.records, stored.source, stored.destination,
                                               m_seams.run.clock.now(), *m_onlyOlderThan)) {
            ++m_previewsSkipped;
            m_log.log(jobName(row) + " pulada: última cópia conferida " + ageText(*age));
            return;
        }
    }
    ++m_previewsTried;
    // A job the run would refuse does nothing; that is what it shows.
    auto refusal = refusalOfJob(m_model, row, m_seams.run.pathStyle, m_seams.run.folders);
    if (!refusal && m_seams.run.drives)
        refusal = unansweredDriveRefusal(*m_seams.run.drives, row, stored, m_seams.run.pathStyle);
    if (refusal) {
        m_log.log(jobName(row) + " não executada: " + *refusal);
        return;
    }
    const Job job = rsyncJob(stored, m_seams.run.pathStyle, m_seams.run.folders);
    m_waiting = true;
    runPreview(m_seams.run.outputRunner, m_model.rsyncPath(),
               jobOptionsNow(m_model, stored, m_seams.run.pathStyle, m_seams.run.folders, m_seams.run.drives,
                             m_seams.run.clock.now()),
               job, m_seams.run.pathStyle,
               [this, self = std::weak_ptr(m_self), row](const JobPreview& preview) {
                   if (!self.expired())
                       onPreviewed(row, preview);
               });
}

void UnattendedRun::onPreviewed(int row, const JobPreview& preview) {
    if (!m_previewing || !m_waiting)
        return;
    m_waiting = false;
    if (preview.kind == JobPreview::Kind::Ready)
        ++m_previewsDone;
    const std::vector<std::string> lines = previewText(preview);
    m_log.log(jobName(row) + ": " + lines.front());
    for (auto line = lines.begin() + 1; line != lines.end(); ++line)
        m_log.show("    " + *line);
    previewNextRow();
}

void UnattendedRun::finishPreview() {
    m_previewing = false;
    // Rows a preview cut short never reached count as not simulated.
    const JobTable& jobs = m_model.jobs();
    for (int row = m_nextRow; row < jobs.rowCount(); ++row)
        if (!jobs.job(row).isBlank())
            ++m_previewsTried;
    m_log.log(" - simulação finalizada");
    m_log.log(previewCountLine(m_previewsDone, m_previewsTried, m_previewsSkipped));
    m_log.show("");
    end(static_cast<int>(exitStatusOf(m_previewsDone, m_previewsTried)));
}

void UnattendedRun::terminate() {
    if (m_run) {
        m_run->terminate();
        return;
    }
    if (m_previewing)
        finishPreview();
}

// The run is kept for the window's next start, and a person is told at once when a job did not check out.
void UnattendedRun::tellOutcome() {
    const std::vector<std::string>& problems = m_run->problems();
    const bool told = toldSinceScheduled(problems);
    if (m_seams.run.records)
        m_seams.run.records->keepUnattendedRun(UnattendedOutcome{.when = m_seams.run.clock.now(),
                                                                 .tried = m_run->jobsTried(),
                                                                 .confirmed = m_run->jobsConfirmed(),
                                                                 .problems = problems});
    if (!m_seams.notifier || problems.empty() || told)
        return;
    std::string body;
    for (const std::string& line : problems)
        body += (body.empty() ? "" : "\n") + line;
    m_seams.notifier->notify(problemSummary(m_run->jobsTried() - m_run->jobsConfirmed(), m_run->jobsTried()),
                             body, true);
}

// An hourly try that meets the same problems as the try before it since the scheduled time (a source
// that stays missing) tells nobody again: the person was told once, and the history keeps each try.
bool UnattendedRun::toldSinceScheduled(const std::vector<std::string>& problems) {
    if (!m_lastScheduled || !m_seams.run.records)
        return false;
    const std::optional<UnattendedOutcome> before = m_seams.run.records->lastUnattendedRun();
    return before && before->problems == problems && secondsBetween(*m_lastScheduled, before->when) >= 0;
}

void UnattendedRun::end(int exitStatus) {
    // A run or restore has put its own lines on the disk; the record of its end may have found a link.
    if (!m_run && !m_restore)
        m_log.flush();
    else
        m_log.tellNotices();
    if (m_onEnd)
        std::exchange(m_onEnd, nullptr)(exitStatus);
}

} // namespace quelvano
