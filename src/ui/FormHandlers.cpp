/*
 * Carries out what the main window's controls ask for: it loads and saves the settings, edits the
 * job table, starts backups, restores and dry runs, and manages the schedule. FormCreate has to
 * come first, because it fills m_model and decides through m_settingsNotRead whether this session
 * may write its settings at all. Click handlers run their bodies inside guarded, so a thrown error
 * ends that one action in the error box. A backup or restore first takes the hold shared with
 * windowless runs and gives it back when it ends. At closing, FormClose asks, saves and then stops
 * the run, in that order, and m_endingUnattended switches that path from questions to stderr.
 */
#include "FormHandlers.h"

#include "model/JobOperations.h"
#include "model/Prompter.h"
#include "run/disk/DriveCheck.h"
#include "run/disk/FolderGuard.h"
#include "run/disk/RemotePlace.h"
#include "run/engine/JobPreview.h"
#include "run/engine/JobRecords.h"
#include "run/engine/JobRefusal.h"
#include "run/schedule/ElapsedTime.h"
#include "run/seams/Clock.h"
#include "run/seams/DestinationDrives.h"
#include "run/seams/Notifier.h"
#include "run/seams/ProcessStarter.h"
#include "run/seams/RunHistory.h"
#include "run/seams/Scheduler.h"
#include "settings/Settings.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace quelvano {

namespace {

constexpr const char* kOneThingAtATime = "Aguarde o fim do sincronismo ou da restauração em andamento.";
constexpr const char* kRunWithoutWindowUnderWay =
    "Uma execução sem janela (a agendada, ou uma pela linha de comando) está copiando os trabalhos destas "
    "configurações. Aguarde o fim dela e tente de novo.";

// Goes in the error box and leads with the error's own words; settingsNotReadStatus is the
// one-line form that stays in the status line after the box is dismissed.
std::string settingsNotReadText(const SettingsReadError& error) {
    return std::string(error.what()) +
           ". Nesta sessão nada será salvo nesse arquivo, para não apagar os trabalhos guardados nele.";
}

std::string settingsNotReadStatus(const SettingsRead& read) {
    return "As configurações em " + read.file + " não puderam ser lidas (" + read.reason +
           ") e não serão salvas";
}

std::string sessionNotSavedText(const SettingsRead& read) {
    return "As configurações desta sessão não foram salvas, para não apagar os trabalhos guardados em " +
           read.file + ", que não pôde ser lido ao abrir o programa.";
}

} // namespace

// The run calls back into this object through two lambdas that capture this: one saves the
// settings and reports whether that worked, the other fires when a run ends. The destructor has to
// take both back.
FormHandlers::FormHandlers(const FormSeams& seams)
    : m_seams(seams)
    , m_run(m_model, seams.run)
    , m_restore(m_model, seams.run) {
    m_run.setSettingsSaver([this] { return saveSettings(); });
    m_run.setEndListener([this] { runEnded(); });
}

// Listeners are cleared while the members still exist, so that nothing the run or the model does
// during its own destruction calls into a half-destroyed form or window. The running listener and
// the model's listener are not set in this class, but they are cleared here as well.
FormHandlers::~FormHandlers() {
    m_run.setRunningListener({});
    m_run.setSettingsSaver({});
    m_run.setEndListener({});
    m_model.setListener({});
}

// The steps depend on each other: the settings are loaded first, then the status line is
// completed, then the job table is walked for news. A read error is handled inside, so the later
// steps still happen; any other error skips them and goes to the error box.
void FormHandlers::FormCreate() {
    guarded([this] {
        try {
            // LoadSettings returns a text when it has something to report about what it left out;
            // that goes to the run history as a dated line, and loading still counts as
            // successful.
            if (const auto leftOut =
                    LoadSettings(m_model, m_seams.settingsFile, m_seams.run.prompter, m_seams.findTools))
                m_seams.run.history.append(dateTimeText(m_seams.run.clock.now(), m_seams.run.regional) +
                                           " - " + *leftOut);
        } catch (const SettingsReadError& error) {
            settingsNotRead(error);
        }
        // Skipped when the settings could not be read, so the warning set by settingsNotRead stays
        // in the status line. Otherwise the new place goes in front of whatever loading had
        // already put there, joined by ". ", so neither message is lost.
        if (!m_settingsNotRead && !m_seams.settingsMovedTo.empty()) {
            const std::string moved = kSettingsMovedTo + m_seams.settingsMovedTo;
            const std::string before = m_model.statusText();
            m_model.setStatusText(before.empty() ? moved : moved + ". " + before);
        }
        tellWhatHappenedUnwatched();
    });
}

// A file that is there but cannot be read holds jobs this session never saw: a save would write the empty
// table over them. Nothing is saved over it until a later start reads it.
void FormHandlers::settingsNotRead(const SettingsReadError& error) {
    // The flag is set before anything is shown: even if the box fails with an error, save()
    // already refuses to write.
    m_settingsNotRead = error.read();
    m_model.setStatusText(settingsNotReadStatus(error.read()));
    m_seams.run.prompter.showError(settingsNotReadText(error));
}

// Jobs that have not checked out for a day or more, and the last run with no window when it had a
// problem: what nobody saw since. Before any run has left a record (a first start, or the first with a
// version that keeps them) no job is called never checked out.
void FormHandlers::tellWhatHappenedUnwatched() {
    if (!m_seams.run.records || !m_seams.run.records->keepsAnything())
        return;
    // 24 * 60 * 60 = 86400 seconds. The 64-bit type matches the age it is compared with.
    constexpr std::int64_t kDay = std::int64_t{24} * 60 * 60;
    const LocalDateTime now = m_seams.run.clock.now();
    const std::string stamp = dateTimeText(now, m_seams.run.regional);
    const JobTable& jobs = m_model.jobs();
    // Row 0 is the title row, so jobs start at 1 and the row number is also the number in the
    // "Tarefa" label.
    for (int row = 1; row < jobs.rowCount(); ++row) {
        const Job& job = jobs.job(row);
        if (job.isBlank())
            continue;
        // The record is looked up by the source and destination pair, not by row, so moving a job
        // within the table keeps its date, while changing either folder makes it a job with no
        // record.
        const auto when = m_seams.run.records->lastCheckedOut(job.source, job.destination);
        const std::string name = " - Tarefa" + std::to_string(row);
        // Three outcomes: no record logs that no copy was checked, an age of 86400 seconds or more
        // logs the age, and anything younger logs nothing. A copy checked 23 hours ago is
        // therefore not mentioned.
        if (!when)
            m_model.appendLogLine(stamp + name + ": nenhuma cópia conferida até agora");
        else if (const std::int64_t age = secondsBetween(*when, now); age >= kDay)
            m_model.appendLogLine(stamp + name + ": última cópia conferida " + ageText(age));
    }
    const auto unattended = m_seams.run.records->lastUnattendedRun();
    if (!unattended || unattended->problems.empty())
        return;
    // A run that never began (the settings held by another program) tried no job.
    if (unattended->tried == 0) {
        m_model.appendLogLine(stamp + " - Última execução sem janela, em " +
                              dateTimeText(unattended->when, m_seams.run.regional) + ": não começou");
        for (const std::string& line : unattended->problems)
            m_model.appendLogLine("    " + line);
        return;
    }
    // Jobs tried but not confirmed count as failed: 5 tried and 3 confirmed gives "2 de 5 tarefas
    // com problema". The noun follows the number tried, so a single job reads "1 de 1 tarefa com
    // problema".
    const int failed = unattended->tried - unattended->confirmed;
    m_model.appendLogLine(stamp + " - Última execução sem janela, em " +
                          dateTimeText(unattended->when, m_seams.run.regional) + ": " +
                          std::to_string(failed) + " de " + std::to_string(unattended->tried) +
                          (unattended->tried == 1 ? " tarefa com problema" : " tarefas com problema"));
    for (const std::string& line : unattended->problems)
        m_model.appendLogLine("    " + line);
}

// An empty string means no tip. That is the answer for a blank or non-job row, and also while no
// run has left a record, so that a fresh installation does not label each job as never checked.
std::string FormHandlers::jobRowTip(int row) const {
    if (!m_seams.run.records || !m_model.jobs().isJobRow(row) || m_model.jobs().job(row).isBlank() ||
        !m_seams.run.records->keepsAnything())
        return {};
    const Job& job = m_model.jobs().job(row);
    const auto when = m_seams.run.records->lastCheckedOut(job.source, job.destination);
    return when ? "Última cópia conferida: " + dateTimeText(*when, m_seams.run.regional)
                : "Nenhuma cópia conferida até agora";
}

// Taken only for a run or restore of the window's own: a window merely left open keeps no scheduled run
// out, and the two never copy the same jobs at once.
bool FormHandlers::holdForRun() {
    // With no hold function configured there is nothing to take, and the run may go ahead.
    if (!m_seams.holdForRun)
        return true;
    // The sense is inverted: a value names the other holder and means failure, while an empty
    // optional means the hold is now ours. A caller that gets true must see to it that
    // releaseRunHold is called later.
    const std::optional<std::string> holder = m_seams.holdForRun();
    if (holder)
        m_seams.run.prompter.showMessage(std::string(kRunWithoutWindowUnderWay) + "\nTrava: " + *holder);
    return !holder;
}

void FormHandlers::releaseRunHold() {
    if (m_seams.releaseRunHold)
        m_seams.releaseRunHold();
}

// A run that ended while the person looked elsewhere is told through the desktop.
void FormHandlers::runEnded() {
    // Comes before the early return below, because the hold must be given back whether or not
    // anybody is notified.
    releaseRunHold();
    // Without an active query the window's state is unknown, and no notification is sent.
    if (!m_seams.notifier || !m_isActive || m_isActive())
        return;
    const int tried = m_run.jobsTried();
    const int failed = tried - m_run.jobsConfirmed();
    std::string body;
    for (const std::string& line : m_run.problems())
        body += (body.empty() ? "" : "\n") + line;
    // Counts failures if there are any, otherwise successes. With 3 tried and 1 confirmed the
    // title ends in "2 de 3 tarefas com problema"; with 3 confirmed, "3 de 3 tarefas conferidas";
    // with a single good job, "1 de 1 tarefa conferida".
    const std::string count = std::to_string(failed > 0 ? failed : m_run.jobsConfirmed()) + " de " +
                              std::to_string(tried) + (tried == 1 ? " tarefa " : " tarefas ");
    m_seams.notifier->notify("Quelvano: " + count +
                                 (failed > 0   ? "com problema"
                                  : tried == 1 ? "conferida"
                                               : "conferidas"),
                             body, failed > 0);
}

// Each way of saving in this class ends here, so this one check keeps an unread settings file from
// being overwritten. It reports failure by throwing; the callers choose between the error box, a
// question and stderr.
void FormHandlers::save() {
    if (m_settingsNotRead)
        throw std::runtime_error(sessionNotSavedText(*m_settingsNotRead));
    SaveSettings(m_model, m_seams.settingsFile, shortDateText(m_seams.run.clock.now(), m_seams.run.regional));
}

// Also the saver handed to the run, so it must not open a box once the system has asked the
// program to end.
bool FormHandlers::saveSettings() {
    if (m_endingUnattended)
        return saveSettingsUnattended();
    return guarded([this] { save(); });
}

// No exception leaves this function, whatever its type, since its callers run while the program or
// session is ending and have nobody to show an error to.
bool FormHandlers::saveSettingsUnattended() {
    try {
        save();
        return true;
    } catch (...) {
        std::fprintf(stderr, "%s: %s\n", kApplicationTitle, caughtErrorText().c_str());
        return false;
    }
}

// True means the window may close, not that the settings were written: it is also the answer after
// a failed unattended save, and when the user agrees to lose the session's changes.
bool FormHandlers::savedForClosing() {
    // Nothing to decide: the session cannot be saved, and the user was told so at the start.
    if (m_settingsNotRead && !m_endingUnattended) {
        m_seams.run.prompter.showMessage(sessionNotSavedText(*m_settingsNotRead));
        return true;
    }
    if (m_endingUnattended) {
        // Nobody is there to answer: a failed save is told on stderr, and the end goes on.
        saveSettingsUnattended();
        return true;
    }
    // Written out instead of using guarded because the two kinds of failure differ. An unstorable
    // value puts its reason and the question in one box and returns; any other error is shown
    // first and then falls through to the same question below.
    try {
        save();
        return true;
    } catch (const UnstorableValueError& unstorable) {
        // Such a value came from a hand-edited file; the user may still close, losing only this session.
        return m_seams.run.prompter.ask(std::string(unstorable.what()) + " " + kCloseWithoutSaving);
    } catch (...) {
        // The system refused the write (a read-only file, a link into a missing folder): without a way
        // out the window could only be killed.
        showCaughtError(m_seams.run.prompter);
    }
    return m_seams.run.prompter.ask(kCloseWithoutSaving);
}

// False leaves both the window and a running job as they were, which is why the run is terminated
// only after both questions are settled. Stopping it earlier would lose the run even if the user
// then chose to keep the window open.
bool FormHandlers::FormClose() {
    // Closing would drop the jobs not yet started, so the user says so first; an end the system asks
    // for has nobody to ask.
    if (!m_endingUnattended && m_run.isRunning() && !m_seams.run.prompter.ask(kCloseDuringRun))
        return false;
    if (!savedForClosing())
        return false;
    // The job being waited for is let go; the run still writes its closing lines.
    if (m_run.isRunning())
        m_run.terminate();
    return true;
}

// Leaves m_endingUnattended alone: if the session goes on after all, later handlers still ask
// their questions and show their boxes.
void FormHandlers::commitData() {
    saveSettingsUnattended();
}

void FormHandlers::ButtonAddJobClick() {
    guarded([this] {
        // The refusal is a sentence fragment without a final period; the text around it supplies
        // the opening and the period.
        if (const auto refusal = newJobRefusal()) {
            m_seams.run.prompter.showMessage("A tarefa não foi adicionada: " + *refusal + ".");
            return;
        }
        addJob(m_model, m_seams.run.prompter);
    });
}

// A job whose folders would wipe or mix its own source or another row's backup never enters the table.
// What addJob refuses (no folder chosen, a full table) it tells itself.
std::optional<std::string> FormHandlers::newJobRefusal() {
    // An empty result here does not mean the job is acceptable, only that addJob will do the
    // refusing. Checking the folders now would judge placeholder text as if it were a path.
    if (m_model.jobs().isFull() || m_model.pendingSource() == kSourcePlaceholder ||
        m_model.pendingDestination() == kDestinationPlaceholder)
        return std::nullopt;
    const Job job{"", m_model.pendingSource(), m_model.pendingDestination(), m_model.pendingSshPort()};
    // The check of the remote addresses comes first, so its reason is the one shown when both
    // checks would refuse. The second check also needs the model, to compare the job with the rows
    // already there.
    if (auto refusal = refusalOfRemotePlaces(job))
        return refusal;
    return refusalOfNewJob(m_model, job, m_seams.run.pathStyle, m_seams.run.folders);
}

void FormHandlers::RemoverTrabalho1Click(std::optional<int> currentRow) {
    guarded([&] { removeJob(m_model, currentRow); });
}

std::string alreadyOpenText(const std::string& settingsPath, const std::string& holdName) {
    return std::string(kAlreadyOpen) + "\nConfigurações: " + settingsPath + "\nTrava: " + holdName;
}

std::string previewBoxText(const std::vector<std::string>& lines) {
    std::string text;
    // One line for the summary plus 30 items makes at most 31. With 45 lines, 31 are shown and the
    // last line reads "… e mais 14"; with exactly 31 nothing is added, and an empty list gives an
    // empty text.
    const std::size_t shown = std::min(lines.size(), kShownPreviewItems + 1);
    for (std::size_t line = 0; line < shown; ++line)
        text += (line == 0 ? "" : "\n") + lines[line];
    if (lines.size() > shown)
        text += "\n… e mais " + std::to_string(lines.size() - shown);
    return text;
}

// Checks come in the order of their cost to the user: an unusable row is ignored silently, a
// refused job is explained without starting rsync, and only then is the dry run started.
void FormHandlers::Simular1Click(std::optional<int> currentRow) {
    guarded([&] {
        if (!currentRow || !m_model.jobs().isJobRow(*currentRow) || m_model.jobs().job(*currentRow).isBlank())
            return;
        const int row = *currentRow;
        const std::string title = "Simulação da Tarefa" + std::to_string(row) + ": ";
        // What a run would refuse is what the simulation shows.
        if (const auto refusal = refusalOfJob(m_model, row, m_seams.run.pathStyle, m_seams.run.folders)) {
            m_seams.run.prompter.showMessage(title + "não seria executada: " + *refusal + ".");
            return;
        }
        const Job& stored = m_model.jobs().job(row);
        // A drive question does not stop the simulation. Its text is kept and put ahead of the
        // result, so the user learns that the real run would ask first; it stays empty when there
        // is no drive check or nothing to ask.
        std::string asked;
        if (m_seams.run.drives)
            if (const auto refusal =
                    unansweredDriveRefusal(*m_seams.run.drives, row, stored, m_seams.run.pathStyle))
                asked =
                    "a execução perguntaria antes de copiar, e sem um Sim não seria executada: " + *refusal +
                    "\n";
        // The answer arrives through the callback, possibly after this handler has returned. The
        // callback therefore owns copies of title and asked, and captures neither the row nor the
        // reference to the stored job, which the user may have changed or removed by then.
        runPreview(m_seams.run.outputRunner, m_model.rsyncPath(),
                   jobOptionsNow(m_model, stored, m_seams.run.pathStyle, m_seams.run.folders,
                                 m_seams.run.drives, m_seams.run.clock.now()),
                   rsyncJob(stored, m_seams.run.pathStyle, m_seams.run.folders), m_seams.run.pathStyle,
                   [this, self = std::weak_ptr(m_self), title, asked](JobPreview preview) {
                       // m_self dies with the form, so an expired pointer means that this no
                       // longer points to anything. The test has to come before any member is
                       // used.
                       if (self.expired())
                           return;
                       // The outer guarded no longer covers a callback that runs later, so it
                       // needs its own to bring an error to the error box.
                       guarded([&] {
                           m_seams.run.prompter.showMessage(title + asked +
                                                            previewBoxText(previewText(preview)));
                       });
                   });
    });
}

// The result stays empty when the row has no job and also when building the command throws, in
// which case the error box has been shown.
std::optional<std::string> FormHandlers::CopiarComando1Click(std::optional<int> currentRow) {
    std::optional<std::string> command;
    guarded([&] {
        if (!currentRow || !m_model.jobs().isJobRow(*currentRow) || m_model.jobs().job(*currentRow).isBlank())
            return;
        command = m_seams.run.processStarter.commandText(
            m_model.terminalPath(),
            jobCommand(m_model, *currentRow, m_seams.run.pathStyle, m_seams.run.folders, m_seams.run.drives,
                       m_seams.run.clock.now()));
    });
    return command;
}

void FormHandlers::button_backupClick() {
    guarded([this] {
        // A restore under way is explained to the user, whereas a click during a backup is ignored
        // without a message.
        if (m_restore.isRunning()) {
            m_seams.run.prompter.showMessage(kOneThingAtATime);
            return;
        }
        // The order matters: isRunning is tested first, so a second click never asks again for the
        // hold that the current run already has.
        if (m_run.isRunning() || !holdForRun())
            return;
        m_run.RunJobs();
        // RunJobs can come back with no run under way, and then the hold is returned here at once.
        // When the run goes on, runEnded returns it.
        if (!m_run.isRunning())
            releaseRunHold();
    });
}

void FormHandlers::Restaurar1Click(std::optional<int> currentRow) {
    guarded([&] {
        if (!currentRow || !m_model.jobs().isJobRow(*currentRow) || m_model.jobs().job(*currentRow).isBlank())
            return;
        if (m_run.isRunning() || m_restore.isRunning()) {
            m_seams.run.prompter.showMessage(kOneThingAtATime);
            return;
        }
        // Taken last, after the checks that may return early, so that none of them leaves the hold
        // taken with no restore to release it.
        if (!holdForRun())
            return;
        // The restore does not go through runEnded, so it gets its own callback to return the
        // hold; the number it passes is not needed.
        m_restore.start(*currentRow, std::nullopt, RestoreRun::Mode::Ask, [this](int) { releaseRunHold(); });
    });
}

void FormHandlers::lixeiraDaysTyped(const std::string& typed) {
    guarded([&] {
        // Text that is not a plain number is ignored without a message, as it may be half typed.
        // Digits only and at most four of them means stoi can neither throw nor overflow: "-3" and
        // "12345" stop here, "0012" becomes 12, and "0" passes but fails the range test below.
        if (typed.empty() || typed.size() > 4 || typed.find_first_not_of("0123456789") != std::string::npos)
            return;
        if (const int days = std::stoi(typed); days >= 1 && days <= kMostLixeiraDays)
            m_model.setLixeiraDays(days);
    });
}

bool FormHandlers::ButtonExcludeClick(const std::string& typed) {
    bool taken = false;
    // If addPattern throws, taken stays false and the field keeps its text, just as for a refusal.
    guarded([&] { taken = addPattern(m_model, m_seams.run.prompter, typed); });
    return taken;
}

void FormHandlers::RemoverItem1Click(std::optional<std::size_t> selected) {
    guarded([&] { removePattern(m_model, selected); });
}

void FormHandlers::Sobre1Click() {
    guarded([this] { m_seams.run.prompter.showMessage(kAboutText); });
}

// The view is filled step by step, so an error midway still returns what was gathered until then,
// with defaults for the rest. Without a scheduler it keeps its defaults: off, with empty texts.
ScheduleView FormHandlers::scheduleView() {
    ScheduleView view;
    guarded([&] {
        if (!m_seams.scheduler)
            return;
        const std::optional<Schedule> installed = m_seams.scheduler->installed();
        view.on = installed.has_value();
        view.schedule = installed.value_or(Schedule{});
        view.place = "Local: " + m_seams.scheduler->place();
        // Having no record keeper and having no recorded run both end in the same "nenhuma até
        // agora" text.
        const auto last = m_seams.run.records ? m_seams.run.records->lastUnattendedRun() : std::nullopt;
        if (!last) {
            view.lastRun = "Última execução agendada: nenhuma até agora";
            return;
        }
        // Its reason, a long path, is in the log the window showed at its start.
        if (last->tried == 0 && !last->problems.empty()) {
            view.lastRun = "Última execução agendada: " + dateTimeText(last->when, m_seams.run.regional) +
                           ", não começou";
            return;
        }
        // With 4 tried and 3 confirmed the text ends in "1 de 4 tarefas com problema"; with all 4
        // confirmed, in "4 de 4 tarefas conferidas". Failures take precedence over the good count.
        const int failed = last->tried - last->confirmed;
        const std::string jobs = last->tried == 1 ? " tarefa" : " tarefas";
        view.lastRun = "Última execução agendada: " + dateTimeText(last->when, m_seams.run.regional) + ", " +
                       (failed > 0 ? std::to_string(failed) + " de " + std::to_string(last->tried) + jobs +
                                         " com problema"
                                   : std::to_string(last->confirmed) + " de " + std::to_string(last->tried) +
                                         jobs + (last->tried == 1 ? " conferida" : " conferidas"));
    });
    return view;
}

// Works from the schedule passed in, not the installed one, so the box can show the effect of a
// choice before it is applied. No next run means that no day is chosen.
std::string FormHandlers::nextRunText(bool on, const Schedule& schedule) const {
    if (!on)
        return "Próxima execução: nenhuma (agendamento desligado)";
    const auto next = nextScheduledRun(schedule, m_seams.run.clock.now());
    return next ? "Próxima execução: " + dateTimeText(*next, m_seams.run.regional)
                : "Próxima execução: nenhuma (escolha ao menos um dia)";
}

bool FormHandlers::applySchedule(bool on, const Schedule& schedule) {
    bool done = false;
    guarded([&] {
        if (!m_seams.scheduler)
            return;
        // A schedule with no day would never fire, so it is turned down before the system is
        // touched. Switching off skips the test, as the days do not matter then.
        if (on && !nextScheduledRun(schedule, m_seams.run.clock.now())) {
            m_seams.run.prompter.showMessage("Escolha ao menos um dia da semana para o agendamento.");
            return;
        }
        // Both calls answer with a reason, and an empty one means success. done becomes true only
        // past this point, so a refusal or an exception returns false.
        const std::string refused =
            on ? m_seams.scheduler->install(schedule) : m_seams.scheduler->uninstall();
        if (!refused.empty()) {
            m_seams.run.prompter.showMessage("O agendamento não foi alterado: " + refused + ".");
            return;
        }
        done = true;
    });
    return done;
}

} // namespace quelvano
