#include "RestoreRun.h"

#include "Lixeira.h"
#include "model/Prompter.h"
#include "model/SyncModel.h"
#include "run/disk/FolderGuard.h"
#include "run/engine/JobCheck.h"
#include "run/engine/JobRefusal.h"
#include "run/engine/RsyncIdentity.h"
#include "run/engine/RunLog.h"
#include "run/seams/Clock.h"
#include "run/seams/DestinationDrives.h"
#include "run/seams/RunHistory.h"
#include "run/words/RsyncWords.h"

#include <algorithm>

namespace quelvano {

RestoreRun::RestoreRun(SyncModel& model, RunSeams seams)
    : m_model(model)
    , m_seams(std::move(seams))
    , m_log(m_model, m_seams.history, m_seams.clock, m_seams.regional)
    , m_terminal(m_seams.processStarter, m_seams.rsyncLogs, m_seams.pathStyle) {}

std::string RestoreRun::name() const {
    return " - Restauração da Tarefa" + std::to_string(m_row);
}

void RestoreRun::start(int row, std::optional<std::string> lixeiraDay, Mode mode,
                       std::function<void(int)> onEnd) {
    if (m_running)
        return;
    m_running = true;
    m_row = row;
    m_mode = mode;
    m_onEnd = std::move(onEnd);
    m_seams.history.beginRun();
    m_log.restart();
    const JobTable& jobs = m_model.jobs();
    if (!jobs.isJobRow(row) || jobs.job(row).isBlank()) {
        m_log.log(name() + " não executada: a tarefa não existe");
        end(1);
        return;
    }
    // A restore writes into the source: a folder the settings cannot give back whole, a relative one, a copy
    // that another job's backup mixes with, or another drive (or none) at the copy's place would have it
    // write somewhere else or the wrong files.
    if (const auto refusal =
            refusalOfRestore(m_model, row, m_seams.pathStyle, m_seams.folders, m_seams.drives)) {
        m_log.log(name() + " não executada: " + *refusal);
        end(1);
        return;
    }
    const Job job = rsyncJob(jobs.job(row), m_seams.pathStyle, m_seams.folders);
    // A day given alone (--from) means its newest run; a link in the lixeira is never read through. A folder
    // picked from the list is taken as it is, an earlier version's day folder too.
    if (lixeiraDay)
        lixeiraDay = lixeiraRunFor(
                         m_seams.folders.foldersIn(lixeiraIn(systemPath(job.destination, m_seams.pathStyle))),
                         *lixeiraDay)
                         .value_or(*lixeiraDay);
    // The folder picked as the destination is the one tied to its drive, as a run looks at it.
    const std::string picked = systemPath(jobs.job(row).destination, m_seams.pathStyle);
    if (mode == Mode::Ask && !lixeiraDay && !chooseSource(job, lixeiraDay)) {
        m_log.log(name() + " cancelada: nada foi alterado");
        end(1);
        return;
    }
    m_paths = restorePaths(job, lixeiraDay);
    if (m_seams.folders.state(systemPath(m_paths.from, m_seams.pathStyle)) == FolderState::Missing) {
        m_log.log(name() + " não executada: a cópia não foi encontrada em " + m_paths.from);
        end(1);
        return;
    }
    m_family =
        m_seams.drives ? filesystemFamily(m_seams.drives->look(picked).filesystem) : FilesystemFamily::Posix;
    m_look = {};
    // A source that is gone holds nothing to keep.
    if (m_seams.folders.state(systemPath(m_paths.into, m_seams.pathStyle)) == FolderState::Missing) {
        m_look.ran = true;
        preview();
        return;
    }
    m_seams.outputRunner.run(systemPath(m_model.rsyncPath(), m_seams.pathStyle),
                             BuildRestoreLookParameters(m_family, m_paths),
                             m_reports.await([this](const CapturedRun& run) { onLooked(run); }));
}

// What the source holds newer or of another kind than the copy is left out; where that cannot be told,
// nothing is restored.
void RestoreRun::onLooked(const CapturedRun& run) {
    m_look = restoreLookOf(run);
    if (!m_look.ran) {
        m_log.log(name() + (m_mode == Mode::DryRun ? " (simulação)" : " não executada") +
                  ": não foi possível comparar a origem com a cópia: " + m_look.failure);
        end(1);
        return;
    }
    preview();
}

void RestoreRun::preview() {
    m_seams.outputRunner.run(systemPath(m_model.rsyncPath(), m_seams.pathStyle),
                             BuildRestorePreviewParameters(m_family, m_look.leftOut, m_paths),
                             m_reports.await([this](const CapturedRun& run) { onPreviewed(run); }));
}

// Where the destination keeps runs in its lixeira, the user picks the mirror or one of them, newest
// first; a day of several runs is asked about first, so that runs of other days take one answer each.
// False when none was picked.
bool RestoreRun::chooseSource(const Job& job, std::optional<std::string>& lixeiraDay) {
    const std::vector<std::vector<std::string>> days = lixeiraRunsByDay(
        m_seams.folders.foldersIn(lixeiraIn(systemPath(job.destination, m_seams.pathStyle))));
    std::size_t runs = 0;
    for (const auto& day : days)
        runs += day.size();
    if (runs == 0)
        return true;
    const std::string task = "Tarefa" + std::to_string(m_row);
    const std::string choice = runs == 1
                                   ? "a execução guardada na lixeira"
                                   : "uma das " + std::to_string(runs) + " execuções guardadas na lixeira";
    if (m_seams.prompter.ask("Restaurar a cópia atual da " + task + "? Não: escolher " + choice + "."))
        return true;
    for (const std::vector<std::string>& day : days) {
        if (day.size() > 1 &&
            !m_seams.prompter.ask("Escolher uma das " + std::to_string(day.size()) + " execuções de " +
                                  lixeiraDayName(lixeiraRun(day.front())->when) + "?"))
            continue;
        for (const std::string& run : day)
            if (m_seams.prompter.ask("Restaurar o que a execução de " + lixeiraRunText(run) +
                                     " apagou ou substituiu na " + task + "?")) {
                lixeiraDay = run;
                return true;
            }
    }
    return false;
}

void RestoreRun::onPreviewed(const CapturedRun& run) {
    const RestorePreview preview = restorePreviewOf(run, static_cast<int>(m_look.kept.size()));
    // Nothing to bring back is only believed of rsync.
    if (preview.ran && preview.restored == 0) {
        askVersion(m_seams.outputRunner, systemPath(m_model.rsyncPath(), m_seams.pathStyle),
                   m_reports.await([this, preview](const CapturedRun& version) {
                       if (provedNotRsync(version)) {
                           m_log.log(name() + " (simulação): não foi possível simular: " +
                                     notRsyncReason(m_model.rsyncPath()));
                           end(1);
                           return;
                       }
                       actOnPreview(preview);
                   }));
        return;
    }
    actOnPreview(preview);
}

// What the dry run told is shown, asked about, or acted on.
void RestoreRun::actOnPreview(const RestorePreview& preview) {
    const std::string told = restorePreviewText(preview);
    if (m_mode == Mode::DryRun || !preview.ran) {
        m_log.log(name() + " (simulação): " + told);
        end(preview.ran ? 0 : 1);
        return;
    }
    if (m_mode == Mode::Ask &&
        !m_seams.prompter.ask("Restaurar a Tarefa" + std::to_string(m_row) + " de " + m_paths.from + " em " +
                              m_paths.into + "? " + told + ". Nada será apagado na origem.")) {
        m_log.log(name() + " cancelada: nada foi alterado");
        end(1);
        return;
    }
    startTerminal();
}

void RestoreRun::startTerminal() {
    m_log.log(name() + " iniciada");
    m_terminal.start(m_model.terminalPath(),
                     m_terminal.withNewLog(BuildRestoreParameters(m_row, m_model.rsyncPath(),
                                                                  verbosityLetter(m_model.silent()), m_family,
                                                                  m_look.leftOut, m_paths)),
                     m_reports.await([this](const ProcessOutcome& outcome) { onTerminalEnded(outcome); }));
}

void RestoreRun::onTerminalEnded(const ProcessOutcome& outcome) {
    if (!outcome.started) {
        m_log.log(name() + " não iniciada" + (outcome.failure.empty() ? "" : ": " + outcome.failure));
        end(1);
        return;
    }
    const RsyncLogReader& reader = m_terminal.readToEnd();
    if (reader.empty()) {
        m_log.log(name() + " finalizada");
        askVersion(m_seams.outputRunner, systemPath(m_model.rsyncPath(), m_seams.pathStyle),
                   m_reports.await([this](const CapturedRun& version) {
                       m_log.log(name() + (provedNotRsync(version)
                                               ? " com problema: " + notRsyncReason(m_model.rsyncPath())
                                               : ": o rsync não deixou registro; o resultado não pode ser "
                                                 "conferido"));
                       end(1);
                   }));
        return;
    }
    const RsyncOutcome& rsync = reader.outcome();
    if (!wasCutShort(rsync))
        m_log.log(name() + " finalizada");
    // The job's own outcome line, told of the restore.
    const std::string line = outcomeLine(m_row, rsync);
    m_log.log(name() + line.substr(line.find(' ', 3)));
    m_log.recordDetails(outcomeDetails(rsync));
    end(!wasCutShort(rsync) && rsync.exitCode == 0 ? 0 : 1);
}

void RestoreRun::end(int status) {
    m_reports.abandon();
    m_log.record("");
    m_log.flush();
    m_running = false;
    if (auto onEnd = std::move(m_onEnd))
        onEnd(status);
}

} // namespace quelvano
