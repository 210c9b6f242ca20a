#pragma once

#include "ControlTable.h"

#include <array>
#include <optional>
#include <string_view>

namespace quelvano {

// The event table: which action each control's and menu item's events run, read by both windows, so that a
// control behaves alike in both and each window only turns its toolkit's reports into these events.

enum class FormEvent {
    Click,       // a button pressed, a menu item chosen
    DoubleClick, // on a picker field
    Toggle,      // a check box ticked or cleared by the user
    Change,      // the user typed in a field
    Exit,        // the user left a field, or ended typing in it with Enter
};

// Named after the handler each runs, as the controls' events have always been named.
enum class FormAction {
    EditFonteDblClick,
    EditDestinoDblClick,
    EditRsyncDblClick,
    EditMinttyDblClick,
    ButtonAddJobClick,
    ButtonRemotoClick,
    RemoverTrabalho1Click,
    Simular1Click,
    CopiarComando1Click,
    Restaurar1Click,
    button_backupClick,
    ButtonExcludeClick,
    RemoverItem1Click,
    CheckBoxShudwonClick,
    CheckBoxSilentClick,
    CheckBoxLixeiraClick,
    EditLixeiraDiasChange,
    EditLixeiraDiasExit,
    Sobre1Click,
    Agendar1Click,
    Sair1Click,
};

struct EventBinding {
    std::string_view control; // a control's or a menu item's name
    FormEvent event;
    FormAction action;
};

inline constexpr std::array kEventTable{
    EventBinding{"EditFonte", FormEvent::DoubleClick, FormAction::EditFonteDblClick},
    EventBinding{"EditDestino", FormEvent::DoubleClick, FormAction::EditDestinoDblClick},
    EventBinding{"EditRsync", FormEvent::DoubleClick, FormAction::EditRsyncDblClick},
    EventBinding{"EditMintty", FormEvent::DoubleClick, FormAction::EditMinttyDblClick},
    EventBinding{"ButtonAddJob", FormEvent::Click, FormAction::ButtonAddJobClick},
    EventBinding{"ButtonRemoto", FormEvent::Click, FormAction::ButtonRemotoClick},
    EventBinding{"button_backup", FormEvent::Click, FormAction::button_backupClick},
    EventBinding{"ButtonExclude", FormEvent::Click, FormAction::ButtonExcludeClick},
    EventBinding{"CheckBoxShudwon", FormEvent::Toggle, FormAction::CheckBoxShudwonClick},
    EventBinding{"CheckBoxSilent", FormEvent::Toggle, FormAction::CheckBoxSilentClick},
    EventBinding{"CheckBoxLixeira", FormEvent::Toggle, FormAction::CheckBoxLixeiraClick},
    EventBinding{"EditLixeiraDias", FormEvent::Change, FormAction::EditLixeiraDiasChange},
    EventBinding{"EditLixeiraDias", FormEvent::Exit, FormAction::EditLixeiraDiasExit},
    EventBinding{"Sobre1", FormEvent::Click, FormAction::Sobre1Click},
    EventBinding{"Sair1", FormEvent::Click, FormAction::Sair1Click},
    EventBinding{"Agendar1", FormEvent::Click, FormAction::Agendar1Click},
    EventBinding{"RemoverTrabalho1", FormEvent::Click, FormAction::RemoverTrabalho1Click},
    EventBinding{"Simular1", FormEvent::Click, FormAction::Simular1Click},
    EventBinding{"CopiarComando1", FormEvent::Click, FormAction::CopiarComando1Click},
    EventBinding{"Restaurar1", FormEvent::Click, FormAction::Restaurar1Click},
    EventBinding{"RemoverItem1", FormEvent::Click, FormAction::RemoverItem1Click},
};

// The context menu a right click, or the menu key, opens over a control.
struct PopupMenuBinding {
    std::string_view control;
    std::string_view menu;
};

inline constexpr std::array kPopupMenuTable{
    PopupMenuBinding{"StringGrid1", kJobsMenu},
    PopupMenuBinding{"ListBoxExclude", kPatternsMenu},
};

// The action the table binds to a control's event; none when the event does nothing.
std::optional<FormAction> boundAction(std::string_view control, FormEvent event);

} // namespace quelvano
