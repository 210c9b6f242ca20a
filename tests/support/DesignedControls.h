/*
 * Holds, as compile-time data, what the tests expect of each control: its kind, its place, its
 * text and what it sits in. Rows are tied together by name: a parent is either another row's name
 * or, like Trabalhos and Options, a name with no row here. To place a nested control in the
 * window, a reader follows the parents upward and adds their offsets.
 */
#pragma once

// The control table as both windows' tests expect it, written out apart from src/ui/ControlTable.h so
// that a change to the shared table shows as a failure. Places are left, top, width and height in pixels,
// relative to the parent's client area; an empty parent is the window's own client area.
namespace quelvano::test {

enum class DesignedKind { Tabs, Picture, Group, Memo, Button, CheckBox, Label, Field, Grid, List, StatusBar };

// Rows fill this by position, and the four numbers are all int, so two swapped values still
// compile and show only as a wrong place.
struct DesignedControl {
    // Other rows refer to this as their parent, so it must stay unique in the table. Compare it as
    // text: == on two char pointers compares addresses.
    const char* name;
    DesignedKind kind;
    // Matches a name, not a text: Sincronismo as a parent is not GroupBox5, which only shows that
    // word.
    const char* parent;
    // May be negative: Image1 starts at -22 and is 656 wide, so it ends at 634 in its parent.
    int left;
    int top;
    int width;
    int height;
    const char* text;
};

// A group's row stands before those of the controls inside it, so one pass from the top meets the
// parent first. button_backup at 376, 20 in GroupBox3 at 120, 0 comes to 496, 20 on Sincronismo,
// counted from the group's corner.
inline constexpr DesignedControl kDesignedControls[] = {
    {"PageControl1", DesignedKind::Tabs, "", 10, 8, 657, 393, ""},
    {"Image1", DesignedKind::Picture, "Sincronismo", -22, 0, 656, 72, ""},
    {"GroupBox2", DesignedKind::Group, "Sincronismo", 3, 72, 641, 281, "Registro de Atividades"},
    {"MemoLog", DesignedKind::Memo, "GroupBox2", 8, 15, 625, 257, ""},
    {"GroupBox3", DesignedKind::Group, "Sincronismo", 120, 0, 523, 73, "Opções do sincronismo"},
    {"button_backup", DesignedKind::Button, "GroupBox3", 376, 20, 131, 39, "Sincronizar Agora"},
    {"CheckBoxShudwon", DesignedKind::CheckBox, "GroupBox3", 16, 24, 241, 17,
     "Desligar o computador ao término do processo"},
    {"CheckBoxSilent", DesignedKind::CheckBox, "GroupBox3", 16, 48, 97, 17, "Modo silencioso"},
    {"GroupBox1", DesignedKind::Group, "Trabalhos", 4, 24, 641, 89, "Adicionar Trabalho"},
    {"Label1", DesignedKind::Label, "GroupBox1", 16, 20, 27, 13, "Fonte"},
    {"Destino", DesignedKind::Label, "GroupBox1", 16, 52, 36, 13, "Destino"},
    {"EditFonte", DesignedKind::Field, "GroupBox1", 56, 20, 497, 21, "[fonte]"},
    {"EditDestino", DesignedKind::Field, "GroupBox1", 56, 52, 497, 21, "[destino]"},
    {"ButtonAddJob", DesignedKind::Button, "GroupBox1", 560, 16, 75, 57, "Adicionar"},
    {"ButtonRemoto", DesignedKind::Button, "Trabalhos", 560, 115, 85, 20, "Remoto…"},
    {"GroupBoxTrabalhos", DesignedKind::Group, "Trabalhos", 4, 136, 641, 225, "Trabalhos Existentes"},
    {"StringGrid1", DesignedKind::Grid, "GroupBoxTrabalhos", 8, 16, 625, 201, ""},
    {"GroupBox4", DesignedKind::Group, "Options", 4, 16, 641, 105, "Principal"},
    {"Rsync", DesignedKind::Label, "GroupBox4", 8, 27, 45, 13, "rsync.exe"},
    {"EditRsync", DesignedKind::Field, "GroupBox4", 64, 24, 569, 21, "[...]"},
    {"Label2", DesignedKind::Label, "GroupBox4", 8, 59, 47, 13, "mintty.exe"},
    {"EditMintty", DesignedKind::Field, "GroupBox4", 64, 56, 569, 21, ""},
    {"GroupBox5", DesignedKind::Group, "Options", 3, 128, 641, 233, "Sincronismo"},
    {"Label3", DesignedKind::Label, "GroupBox5", 64, 24, 115, 13, "Expressões de Exclusão"},
    {"ListBoxExclude", DesignedKind::List, "GroupBox5", 8, 40, 249, 145, ""},
    {"EditExclude", DesignedKind::Field, "GroupBox5", 8, 192, 169, 21, ""},
    {"ButtonExclude", DesignedKind::Button, "GroupBox5", 184, 192, 75, 25, "Adicionar"},
    {"CheckBoxLixeira", DesignedKind::CheckBox, "GroupBox5", 272, 40, 300, 17,
     "Guardar o que a sincronização apagar ou substituir"},
    {"LabelLixeiraDias", DesignedKind::Label, "GroupBox5", 290, 67, 60, 13, "Guardar por"},
    {"EditLixeiraDias", DesignedKind::Field, "GroupBox5", 352, 64, 41, 21, "30"},
    {"LabelDias", DesignedKind::Label, "GroupBox5", 400, 67, 25, 13, "dias"},
    {"StatusBar1", DesignedKind::StatusBar, "", 0, 412, 679, 19, ""},
};

} // namespace quelvano::test
