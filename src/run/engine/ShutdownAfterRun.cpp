/*
 * Shows the warning and, when the run is over, puts two gates before the shutdown request: the
 * settings save, then the countdown. If either returns false, the cancellation is logged and
 * nothing is requested.
 */
#include "ShutdownAfterRun.h"

#include "RunLog.h"
#include "model/Prompter.h"
#include "run/seams/ShutdownRequest.h"

#include <string>

namespace quelvano {
namespace {

constexpr const char* kShutdownWarning =
    "Ao final do processo o sistema será desligado automaticamente, para que o processo ocorra com sucesso "
    "salve e feche outros programas.";
constexpr int kShutdownSeconds = 10;

std::string countdownText(int secondsLeft) {
    return "O computador será desligado em " + std::to_string(secondsLeft) +
           (secondsLeft == 1 ? " segundo" : " segundos");
}

} // namespace

ShutdownAfterRun::ShutdownAfterRun(Prompter& prompter, ShutdownRequest& shutdown, RunLog& log)
    : m_prompter(prompter)
    , m_shutdown(shutdown)
    , m_log(log) {}

void ShutdownAfterRun::warn() {
    m_prompter.showMessage(kShutdownWarning);
}

void ShutdownAfterRun::shutDown() {
    // With no saver set the countdown starts at once; a failed save returns before the user sees
    // it.
    if (m_saveSettings && !m_saveSettings()) {
        m_log.log(" - Desligamento cancelado: as configurações não puderam ser salvas");
        return;
    }
    if (!m_prompter.countDown(kShutdownSeconds, countdownText)) {
        m_shutdown.cancelShutdown();
        m_log.log(" - Desligamento cancelado pelo usuário");
        return;
    }
    m_log.log(" - Desligando o computador");
    // The callback logs through this object, so it is wrapped by m_reports, a member that ends
    // with it.
    m_shutdown.requestShutdown(m_reports.whileAlive(
        [this](const std::string& reason) { m_log.log(" - Falha ao desligar o computador: " + reason); }));
}

} // namespace quelvano
