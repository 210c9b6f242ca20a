#include "FormHandlers.h"

#include "model/JobOperations.h"
#include "model/Prompter.h"
#include "run/Clock.h"
#include "run/DestinationDrives.h"
#include "run/FolderGuard.h"
#include "run/JobPreview.h"
#include "run/ProcessStarter.h"
#include "run/RunHistory.h"
#include "settings/Settings.h"

#include <algorithm>
#include <cstdio>

namespace quelvano {

FormHandlers::FormHandlers(const FormSeams& seams)
    : m_seams(seams)
    , m_run(m_model, RunSeams{.terminals = seams.processStarter,
                              .checker = seams.checker,
                              .folders = seams.folders,
                              .clock = seams.clock,
                              .regional = seams.regional,
                              .prompter = seams.prompter,
                              .shutdown = seams.shutdown,
                              .history = seams.history,
                              .pathStyle = seams.pathStyle,
                              .drives = seams.drives,
                              .rsyncLogs = seams.rsyncLogs,
                              .ticker = seams.ticker}) {
    m_run.setSettingsSaver([this] { return saveSettings(); });
}

FormHandlers::~FormHandlers() {
    m_run.setRunningListener({});
    m_run.setSettingsSaver({});
    m_model.setListener({});
}

void FormHandlers::FormCreate() {
    guarded([this] {
        if (const auto leftOut =
                LoadSettings(m_model, m_seams.settingsFile, m_seams.prompter, m_seams.findTools))
            m_seams.history.append(dateTimeText(m_seams.clock.now(), m_seams.regional) + " - " + *leftOut);
        if (!m_seams.settingsMovedTo.empty()) {
            const std::string moved = kSettingsMovedTo + m_seams.settingsMovedTo;
            const std::string before = m_model.statusText();
            m_model.setStatusText(before.empty() ? moved : moved + ". " + before);
        }
    });
}

void FormHandlers::save() {
    SaveSettings(m_model, m_seams.settingsFile, shortDateText(m_seams.clock.now(), m_seams.regional));
}

bool FormHandlers::saveSettings() {
    if (m_endingUnattended)
        return saveSettingsUnattended();
    return guarded([this] { save(); });
}

bool FormHandlers::saveSettingsUnattended() {
    try {
        save();
        return true;
    } catch (...) {
        std::fprintf(stderr, "%s: %s\n", kApplicationTitle, caughtErrorText().c_str());
        return false;
    }
}

bool FormHandlers::savedForClosing() {
    if (m_endingUnattended) {
        // Nobody is there to answer: a failed save is told on stderr, and the end goes on.
        saveSettingsUnattended();
        return true;
    }
    try {
        save();
        return true;
    } catch (const UnstorableValueError& unstorable) {
        // Such a value came from a hand-edited file; the user may still close, losing only this session.
        return m_seams.prompter.ask(std::string(unstorable.what()) + " " + kCloseWithoutSaving);
    } catch (...) {
        // The system refused the write (a read-only file, a link into a missing folder): without a way
        // out the window could only be killed.
        showCaughtError(m_seams.prompter);
    }
    return m_seams.prompter.ask(kCloseWithoutSaving);
}

bool FormHandlers::FormClose() {
    // Closing would drop the jobs not yet started, so the user says so first; an end the system asks
    // for has nobody to ask.
    if (!m_endingUnattended && m_run.isRunning() && !m_seams.prompter.ask(kCloseDuringRun))
        return false;
    if (!savedForClosing())
        return false;
    // The job being waited for is let go; the run still writes its closing lines.
    if (m_run.isRunning())
        m_run.terminate();
    return true;
}

void FormHandlers::commitData() {
    saveSettingsUnattended();
}

bool FormHandlers::acceptablePath(const std::string& path) {
    if (!holdsLineBreak(path))
        return true;
    m_seams.prompter.showMessage(kPathHoldsLineBreak);
    return false;
}

// The value as it would be stored: the file's reading would cut a longer one, and a run on what is left
// would copy to or delete in another folder.
bool FormHandlers::storable(const std::string& value) {
    if (fitsSettingsFile(value))
        return true;
    m_seams.prompter.showMessage("O caminho escolhido " + tooLongForSettingsFile(value) +
                                 " e não pode ser usado.");
    return false;
}

std::optional<std::string> FormHandlers::pickedFolder(const std::string& path, PathVariant variant) {
    if (!acceptablePath(path))
        return std::nullopt;
    std::string folder = rsyncPathForm(path, variant, m_seams.pathStyle);
    if (!storable(folder))
        return std::nullopt;
    return folder;
}

bool FormHandlers::pickedFile(const std::string& path) {
    // The rsync path is kept in rsync's form, the terminal's as picked.
    if (!acceptablePath(path) || !storable(path) ||
        !storable(rsyncPathForm(path, PathVariant::Program, m_seams.pathStyle)))
        return false;
    m_lastPickedFile = path;
    return true;
}

void FormHandlers::sourcePicked(const std::string& path) {
    guarded([&] {
        if (std::optional<std::string> folder = pickedFolder(path, PathVariant::Source))
            m_model.setPendingSource(std::move(*folder));
    });
}

void FormHandlers::destinationPicked(const std::string& path) {
    guarded([&] {
        if (std::optional<std::string> folder = pickedFolder(path, PathVariant::Destination)) {
            m_model.setPendingDestination(std::move(*folder));
            // Picking a destination again is how a job moves to a new drive.
            if (m_seams.drives)
                m_seams.drives->forget(path);
        }
    });
}

void FormHandlers::rsyncPicked(const std::string& path) {
    guarded([&] {
        if (pickedFile(path))
            m_model.setRsyncPath(rsyncPathForm(path, PathVariant::Program, m_seams.pathStyle));
    });
}

void FormHandlers::minttyPicked(const std::string& path) {
    guarded([&] {
        if (pickedFile(path))
            m_model.setMinttyPath(path);
    });
}

void FormHandlers::ButtonAddJobClick() {
    guarded([this] { addJob(m_model, m_seams.prompter); });
}

void FormHandlers::RemoverTrabalho1Click(std::optional<int> currentRow) {
    guarded([&] { removeJob(m_model, currentRow); });
}

std::string alreadyOpenText(const std::string& settingsPath, const std::string& holdName) {
    return std::string(kAlreadyOpen) + "\nConfigurações: " + settingsPath + "\nTrava: " + holdName;
}

std::string previewBoxText(const std::vector<std::string>& lines) {
    std::string text;
    const std::size_t shown = std::min(lines.size(), kShownPreviewItems + 1);
    for (std::size_t line = 0; line < shown; ++line)
        text += (line == 0 ? "" : "\n") + lines[line];
    if (lines.size() > shown)
        text += "\n… e mais " + std::to_string(lines.size() - shown);
    return text;
}

void FormHandlers::Simular1Click(std::optional<int> currentRow) {
    guarded([&] {
        if (!currentRow || !m_model.jobs().isJobRow(*currentRow) || m_model.jobs().job(*currentRow).isBlank())
            return;
        runPreview(m_seams.checker, m_model.rsyncPath(), m_model.patterns(),
                   rsyncJob(m_model.jobs().job(*currentRow), m_seams.pathStyle, m_seams.folders),
                   m_seams.pathStyle,
                   [this, self = std::weak_ptr(m_self), row = *currentRow](JobPreview preview) {
                       if (self.expired())
                           return;
                       guarded([&] {
                           m_seams.prompter.showMessage("Simulação da Tarefa" + std::to_string(row) + ": " +
                                                        previewBoxText(previewText(preview)));
                       });
                   });
    });
}

std::optional<std::string> FormHandlers::CopiarComando1Click(std::optional<int> currentRow) {
    std::optional<std::string> command;
    guarded([&] {
        if (!currentRow || !m_model.jobs().isJobRow(*currentRow) || m_model.jobs().job(*currentRow).isBlank())
            return;
        command = m_seams.processStarter.commandText(
            m_model.minttyPath(), jobParameters(m_model, *currentRow, m_seams.pathStyle, m_seams.folders));
    });
    return command;
}

void FormHandlers::button_backupClick() {
    guarded([this] { m_run.RunJobs(); });
}

bool FormHandlers::ButtonExcludeClick(const std::string& typed) {
    bool taken = false;
    guarded([&] { taken = addPattern(m_model, m_seams.prompter, typed); });
    return taken;
}

void FormHandlers::RemoverItem1Click(std::optional<std::size_t> selected) {
    guarded([&] { removePattern(m_model, selected); });
}

void FormHandlers::Sobre1Click() {
    guarded([this] { m_seams.prompter.showMessage(kAboutText); });
}

} // namespace quelvano
