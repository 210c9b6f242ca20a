#pragma once

#include "FormEvents.h"

#include <string>
#include <string_view>

namespace quelvano {

class FormHandlers;
class FormWindow;
class Prompter;
class SyncModel;

// Runs what the event table binds to a control's event: the shared handlers, fed from the window's
// controls and pickers. Each window only reports its controls' events here.
class FormDispatcher {
public:
    FormDispatcher(FormHandlers& handlers, FormWindow& window, Prompter& prompter);

    // False when the table binds nothing to the event.
    bool dispatch(std::string_view control, FormEvent event);
    void run(FormAction action);

private:
    void pickFolderInto(void (FormHandlers::*picked)(const std::string&));
    void pickFileInto(void (FormHandlers::*picked)(const std::string&));
    void setOption(void (SyncModel::*set)(bool), std::string_view checkBox);
    void addPattern();
    void copyCommand();

    FormHandlers& m_handlers;
    FormWindow& m_window;
    Prompter& m_prompter;
};

} // namespace quelvano
