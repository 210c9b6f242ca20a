#include "SyncRun.h"

#include "Clock.h"
#include "JobCommandLine.h"
#include "ShutdownRequest.h"
#include "model/Prompter.h"
#include "model/SyncModel.h"

namespace quelvano {
namespace {

constexpr const char* kShutdownWarning =
    "Ao final do processo o sistema será desligado automaticamente, para que o processo ocorra com sucesso "
    "salve e feche outros programas.";

} // namespace

SyncRun::SyncRun(SyncModel& model, ProcessStarter& starter, Clock& clock, RegionalSettings regional,
                 Prompter& prompter, ShutdownRequest& shutdown)
    : m_model(model)
    , m_starter(starter)
    , m_clock(clock)
    , m_regional(std::move(regional))
    , m_prompter(prompter)
    , m_shutdown(shutdown) {}

void SyncRun::RunJobs() {
    if (m_running)
        return;
    m_terminating = false;
    setRunning(true);

    m_excludeOptions = BuildExcludeOptions(m_model.patterns());
    if (m_model.shutdownWhenDone())
        m_prompter.showMessage(kShutdownWarning);
    m_verbosity = verbosityLetter(m_model.silent());
    m_model.setLogColour(LogColour::Yellow);
    log(" - Iniando processo de sincronismo");
    m_model.appendLogLine("");

    // Rows added during the run are not run by it.
    m_lastRow = m_model.jobs().rowCount() - 1;
    m_nextRow = 1;
    startRows();
}

bool SyncRun::isRunning() const {
    return m_running;
}

void SyncRun::terminate() {
    if (!m_running)
        return;
    m_terminating = true;
    if (!m_waiting)
        return; // between rows: the loop in progress sees the flag
    m_waiting = false;
    ++m_currentJob; // the process may still run; its end is no longer awaited
    log(" - Tarefa" + std::to_string(m_currentRow) + " finalizada");
    if (!m_startingRows)
        finishRun();
}

void SyncRun::setRunningListener(std::function<void(bool running)> listener) {
    m_runningListener = std::move(listener);
}

const std::vector<JobEnd>& SyncRun::jobEnds() const {
    return m_jobEnds;
}

// Starts rows until one is under way. A start that fails or ends at once reports inside start(); this loop
// then goes on with the next row instead of recursing.
void SyncRun::startRows() {
    m_startingRows = true;
    while (!m_terminating && m_nextRow <= m_lastRow) {
        const int row = m_nextRow++;
        // A row's cells are read when its turn comes.
        if (!m_model.jobs().isJobRow(row) || m_model.jobs().job(row).isBlank())
            continue;

        log(" - Tarefa" + std::to_string(row) + " iniciada");
        const Job& job = m_model.jobs().job(row);
        const std::string parameters = BuildJobParameters(row, m_model.rsyncPath(), m_verbosity,
                                                          m_excludeOptions, job.source, job.destination);
        m_currentRow = row;
        m_waiting = true;
        const unsigned current = ++m_currentJob;
        m_starter.start(m_model.minttyPath(), parameters,
                        [this, self = std::weak_ptr(m_self), current](ProcessOutcome outcome) {
                            if (!self.expired())
                                onJobEnded(current, outcome);
                        });
        if (m_waiting) {
            m_startingRows = false;
            return;
        }
    }
    m_startingRows = false;
    finishRun();
}

void SyncRun::onJobEnded(unsigned job, ProcessOutcome outcome) {
    if (!m_waiting || job != m_currentJob)
        return;
    m_waiting = false;
    m_jobEnds.push_back({m_currentRow, outcome});
    // Whatever the process returned, a job that ran is logged as ended.
    if (outcome.started)
        log(" - Tarefa" + std::to_string(m_currentRow) + " finalizada");
    else
        log(" - Erro na tarefa" + std::to_string(m_currentRow));
    if (!m_startingRows)
        startRows();
}

void SyncRun::finishRun() {
    log(" - processo finalizado");
    m_model.appendLogLine("");
    m_model.setLogColour(LogColour::Aqua);
    // The option is read again: what it says at the end decides.
    if (m_model.shutdownWhenDone())
        m_shutdown.requestShutdown();
    setRunning(false);
}

void SyncRun::log(const std::string& text) {
    m_model.appendLogLine(dateTimeText(m_clock.now(), m_regional) + text);
}

void SyncRun::setRunning(bool running) {
    m_running = running;
    if (m_runningListener)
        m_runningListener(running);
}

} // namespace quelvano
