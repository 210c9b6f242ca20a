/*
 * Takes a control's event from the window, looks up its action and runs it, reading what the
 * handler needs from the window at that moment. Results go to the shared handlers or the model,
 * and some actions only ask the window to open a box or close. The dispatcher keeps references
 * alone, so the handlers, window and prompter must outlive it.
 */
#include "FormDispatcher.h"

#include "FormHandlers.h"
#include "FormWindow.h"
#include "model/Prompter.h"

namespace quelvano {

FormDispatcher::FormDispatcher(FormHandlers& handlers, FormWindow& window, Prompter& prompter)
    : m_handlers(handlers)
    , m_window(window)
    , m_prompter(prompter) {}

bool FormDispatcher::dispatch(std::string_view control, FormEvent event) {
    const std::optional<FormAction> action = boundAction(control, event);
    // False means only that nothing is bound; a bound action returns true even when the user
    // picked nothing or the pattern was refused.
    if (!action)
        return false;
    run(*action);
    return true;
}

void FormDispatcher::run(FormAction action) {
    // There is no default case, so an action added to the enum does nothing here until it gets its
    // own case.
    switch (action) {
    case FormAction::EditFonteDblClick:
        pickFolderInto(&FormHandlers::sourcePicked);
        break;
    case FormAction::EditDestinoDblClick:
        pickFolderInto(&FormHandlers::destinationPicked);
        break;
    case FormAction::EditRsyncDblClick:
        pickFileInto(&FormHandlers::rsyncPicked);
        break;
    case FormAction::EditMinttyDblClick:
        pickFileInto(&FormHandlers::terminalPicked);
        break;
    case FormAction::ButtonAddJobClick:
        m_handlers.ButtonAddJobClick();
        break;
    case FormAction::ButtonRemotoClick:
        m_window.openRemoteBox(m_handlers);
        break;
    case FormAction::RemoverTrabalho1Click:
        // The row is read when the action runs and handed on unchecked, so the handler has to deal
        // with a row that holds no job.
        m_handlers.RemoverTrabalho1Click(m_window.currentJobRow());
        break;
    case FormAction::Simular1Click:
        m_handlers.Simular1Click(m_window.currentJobRow());
        break;
    case FormAction::CopiarComando1Click:
        copyCommand();
        break;
    case FormAction::Restaurar1Click:
        m_handlers.Restaurar1Click(m_window.currentJobRow());
        break;
    case FormAction::button_backupClick:
        m_handlers.button_backupClick();
        break;
    case FormAction::ButtonExcludeClick:
        addPattern();
        break;
    case FormAction::RemoverItem1Click:
        m_handlers.RemoverItem1Click(m_window.selectedPattern());
        break;
    case FormAction::CheckBoxShudwonClick:
        setOption(&SyncModel::setShutdownWhenDone, "CheckBoxShudwon");
        break;
    case FormAction::CheckBoxSilentClick:
        setOption(&SyncModel::setSilent, "CheckBoxSilent");
        break;
    case FormAction::CheckBoxLixeiraClick:
        setOption(&SyncModel::setKeepsReplaced, "CheckBoxLixeira");
        break;
    case FormAction::EditLixeiraDiasChange:
        // Text the window cannot give is handed on as empty. The field is left alone while the
        // user types; only the exit event writes the model's number back into it.
        m_handlers.lixeiraDaysTyped(m_window.fieldText("EditLixeiraDias").value_or(""));
        break;
    case FormAction::EditLixeiraDiasExit:
        // A number the lixeira cannot keep is put back to the one it keeps.
        m_window.setFieldText("EditLixeiraDias", std::to_string(m_handlers.model().lixeiraDays()));
        break;
    case FormAction::Sobre1Click:
        m_handlers.Sobre1Click();
        break;
    case FormAction::Agendar1Click:
        m_window.openScheduleBox(m_handlers);
        break;
    case FormAction::Sair1Click:
        m_window.close();
        break;
    }
}

void FormDispatcher::pickFolderInto(void (FormHandlers::*picked)(const std::string&)) {
    // The picker runs inside the guarded call and the result is read after it, so when no folder
    // comes back the optional stays empty and the field's handler is not called.
    std::optional<std::string> folder;
    m_handlers.guarded([&] { folder = m_window.pickFolder(); });
    if (folder)
        (m_handlers.*picked)(*folder);
}

void FormDispatcher::pickFileInto(void (FormHandlers::*picked)(const std::string&)) {
    std::optional<std::string> file;
    // The last picked file is passed to the picker, and both program fields share it.
    m_handlers.guarded([&] { file = m_window.pickFile(m_handlers.lastPickedFile()); });
    if (file)
        (m_handlers.*picked)(*file);
}

void FormDispatcher::setOption(void (SyncModel::*set)(bool), std::string_view checkBox) {
    // Copies the box's state into the model rather than flipping the model's value, so the window
    // must report the toggle after the box has changed.
    m_handlers.guarded([&] { (m_handlers.model().*set)(m_window.isChecked(checkBox)); });
}

// The field keeps a pattern that was refused, for the user to mend.
void FormDispatcher::addPattern() {
    const std::optional<std::string> pattern = m_window.fieldText("EditExclude");
    // No value is not the same as an empty field: it gets its own message here, while an empty
    // pattern goes on to the handler, whose answer decides whether the field is cleared.
    if (!pattern) {
        m_prompter.showMessage(kPatternOutsideCodePage);
        return;
    }
    if (m_handlers.ButtonExcludeClick(*pattern))
        m_window.clearField("EditExclude");
}

void FormDispatcher::copyCommand() {
    // Without a command for the row the clipboard keeps what it held.
    if (const std::optional<std::string> command = m_handlers.CopiarComando1Click(m_window.currentJobRow()))
        m_handlers.guarded([&] { m_window.copyToClipboard(*command); });
}

} // namespace quelvano
