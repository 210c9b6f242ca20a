/*
 * Sends a run's lines to the model's log and the history, or to the history alone. Failed appends
 * and flushes meet in one place, which speaks once until restart() clears its flag. Notices are
 * told after a flush, as ordinary log lines.
 */
#include "RunLog.h"

#include "JobCheck.h"
#include "model/SyncModel.h"
#include "run/seams/Clock.h"
#include "run/seams/RunHistory.h"

#include <algorithm>

namespace quelvano {
namespace {

// Detail lines a job keeps in the history at most.
constexpr std::size_t kMostDetailLines = 1000;

} // namespace

std::string jobName(int row) {
    return " - Tarefa" + std::to_string(row);
}

RunLog::RunLog(SyncModel& model, RunHistory& history, Clock& clock, RegionalSettings regional)
    : m_model(model)
    , m_history(history)
    , m_clock(clock)
    , m_regional(std::move(regional)) {}

void RunLog::log(const std::string& text) {
    show(dateTimeText(m_clock.now(), m_regional) + text);
}

void RunLog::show(const std::string& line) {
    m_model.appendLogLine(line);
    record(line);
}

void RunLog::record(const std::string& line) {
    if (!m_history.append(line))
        historyFailed();
}

void RunLog::recordDetails(const std::vector<std::string>& details) {
    const std::size_t kept = std::min(details.size(), kMostDetailLines);
    for (std::size_t i = 0; i < kept; ++i)
        record(details[i]);
    // With 1,003 details, 1,000 are recorded and this line counts the other 3; with exactly 1,000
    // it is not added.
    if (details.size() > kept)
        record("    … e mais " + groupedCount(details.size() - kept) + " linhas");
}

void RunLog::flush() {
    if (!m_history.flush())
        historyFailed();
    tellNotices();
}

void RunLog::tellNotices() {
    const std::vector<std::string> notices = m_history.takeNotices();
    if (notices.empty())
        return;
    for (const std::string& notice : notices)
        log(notice);
    // log() has just appended the notices to the history, so they need a flush of their own.
    if (!m_history.flush())
        historyFailed();
}

void RunLog::historyFailed() {
    if (m_historyFailed)
        return;
    m_historyFailed = true;
    // Goes straight to the model: log() would append to the failing history again.
    m_model.appendLogLine(dateTimeText(m_clock.now(), m_regional) +
                          " - Não foi possível gravar o histórico em " + m_history.location());
}

} // namespace quelvano
