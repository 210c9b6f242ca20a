#pragma once

#include "CaughtError.h"
#include "FormSeams.h"
#include "RemoteEntry.h"
#include "model/SyncModel.h"
#include "run/engine/SyncRun.h"
#include "run/restore/RestoreRun.h"
#include "run/schedule/Schedule.h"
#include "settings/SettingsFile.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quelvano {

inline constexpr const char* kApplicationTitle = "Quelvano";
inline constexpr const char* kFolderInstruction = "Selecione diretorio fonte";
inline constexpr const char* kAboutText =
    "Interface simples de sincronismo de pasta - Data lançamento 20 janeiro 2015";
inline constexpr const char* kPathHoldsLineBreak =
    "O caminho escolhido contém uma quebra de linha e não pode ser usado.";
// Windows keeps the program's text in its ANSI code page, one byte a character; a name with a character
// outside it cannot be kept as it is.
inline constexpr const char* kPathOutsideCodePage =
    "O caminho escolhido contém caracteres que a página de código do Windows não representa e não pode ser "
    "usado.";
inline constexpr const char* kRemoteOutsideCodePage =
    "O endereço contém caracteres que a página de código do Windows não representa e não pode ser usado.";
inline constexpr const char* kPatternOutsideCodePage =
    "A expressão contém caracteres que a página de código do Windows não representa e não pode ser usada.";
inline constexpr const char* kCloseDuringRun =
    "Uma sincronização está em andamento. Fechar mesmo assim? As tarefas que ainda não começaram não serão "
    "executadas.";
// Asked when the settings could not be saved at a close: the session's changes are lost.
inline constexpr const char* kCloseWithoutSaving = "Fechar sem salvar?";
inline constexpr const char* kAlreadyOpen = "O Quelvano já está aberto.";

// kAlreadyOpen, then the settings file and what holds it, so that a person can tell which program.
std::string alreadyOpenText(const std::string& settingsPath, const std::string& holdName);

// What the schedule box shows when it opens.
struct ScheduleView {
    bool on = false;
    Schedule schedule;
    std::string place;   // "Local: timer do systemd do usuário"
    std::string lastRun; // "Última execução agendada: …"
};

// What the window's handlers do, whichever window the user sees. Each window turns its controls' events
// into these calls, asks its own pickers, and shows the model's changes. An error no handler expects
// ends only that handler and goes to the error box.
class FormHandlers {
public:
    explicit FormHandlers(const FormSeams& seams);
    ~FormHandlers();

    FormHandlers(const FormHandlers&) = delete;
    FormHandlers& operator=(const FormHandlers&) = delete;

    SyncModel& model() { return m_model; }
    const SyncModel& model() const { return m_model; }
    SyncRun& run() { return m_run; }
    const SyncRun& run() const { return m_run; }

    void FormCreate();
    // The window may close: asked during a run, and the settings saved. False keeps the window open.
    bool FormClose();

    // A picker's answer, as the system's native path.
    void sourcePicked(const std::string& path);
    void destinationPicked(const std::string& path);
    void rsyncPicked(const std::string& path);
    void terminalPicked(const std::string& path);
    // The open-file dialog starts from the file chosen last, in either program field.
    const std::string& lastPickedFile() const { return m_lastPickedFile; }

    // The "Remoto…" box: what it shows when it opens (the remote folder a field holds already, the
    // destination's first), and its OK, which writes the address into the chosen field and the port into
    // the job being added. False when the entry was refused; a message has said why and nothing changed.
    RemoteEntry remoteEntryToShow() const;
    bool remoteTyped(const RemoteEntry& entry);

    void ButtonAddJobClick();
    void RemoverTrabalho1Click(std::optional<int> currentRow);
    // Shows what a run of the current job would copy and delete, from rsync's dry run; the box comes
    // once rsync has answered, and the window stays usable meanwhile.
    void Simular1Click(std::optional<int> currentRow);
    // The exact command the run would start for the current row, for the clipboard; nothing for a blank
    // row, the title row or no row.
    std::optional<std::string> CopiarComando1Click(std::optional<int> currentRow);
    // Brings the current job's copy back into its source, after the user has seen what would come back.
    void Restaurar1Click(std::optional<int> currentRow);
    void button_backupClick();
    // The days field as typed: kept when it is a number of days the lixeira can keep.
    void lixeiraDaysTyped(const std::string& typed);
    // False when the typed pattern was refused and its field keeps the text.
    bool ButtonExcludeClick(const std::string& typed);
    void RemoverItem1Click(std::optional<std::size_t> selected);
    void Sobre1Click();

    // The schedule box: what is in place, the next run a schedule would make, and putting it in place or
    // taking it away. False when that failed; a message has said why.
    bool canSchedule() const { return m_seams.scheduler != nullptr; }
    ScheduleView scheduleView();
    std::string nextRunText(bool on, const Schedule& schedule) const;
    bool applySchedule(bool on, const Schedule& schedule);

    // The system asks the program to end: nobody is there to answer, so nothing is asked from now on, a
    // failed save is written to stderr, and a running job is let go.
    void endUnattended() { m_endingUnattended = true; }
    bool endingUnattended() const { return m_endingUnattended; }
    // The desktop session is ending: the settings are saved, a failure written to stderr.
    void commitData();

    // The window tells whether it is the active one, so that a run ending unseen is notified.
    void setActiveQuery(std::function<bool()> isActive) { m_isActive = std::move(isActive); }

    // The tip of a job row: the date of its last good outcome.
    std::string jobRowTip(int row) const;

    // Runs a handler's body; an error it did not expect goes to the error box. False when one did.
    template <typename Action> bool guarded(Action&& action);

private:
    void settingsNotRead(const SettingsReadError& error);
    bool acceptablePath(const std::string& path);
    std::optional<std::string> newJobRefusal();
    bool storable(const std::string& value);
    std::optional<std::string> pickedFolder(const std::string& path, PathVariant variant);
    bool pickedFile(const std::string& path);
    void forgetPortOfLocalJob();
    // False when the save failed; the error box has said why.
    bool saveSettings();
    bool savedForClosing();
    bool saveSettingsUnattended();
    void save();
    void tellWhatHappenedUnwatched();
    bool holdForRun();
    void releaseRunHold();
    void runEnded();

    FormSeams m_seams;
    SyncModel m_model;
    SyncRun m_run;
    RestoreRun m_restore;
    std::string m_lastPickedFile;
    // The settings file that was there at the start but could not be read; the session never saves over it.
    std::optional<SettingsRead> m_settingsNotRead;
    bool m_endingUnattended = false;
    std::function<bool()> m_isActive;
    // A preview that ends after the window is gone has nobody to show its box to.
    std::shared_ptr<const FormHandlers*> m_self = std::make_shared<const FormHandlers*>(this);
};

// The box of a preview: the summary, then at most kShownPreviewItems items, deletions first.
inline constexpr std::size_t kShownPreviewItems = 30;
std::string previewBoxText(const std::vector<std::string>& lines);

template <typename Action> bool FormHandlers::guarded(Action&& action) {
    try {
        action();
        return true;
    } catch (...) {
        showCaughtError(m_seams.run.prompter);
    }
    return false;
}

} // namespace quelvano
