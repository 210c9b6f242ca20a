#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace quelvano {

// The control table, the window's layout read by both windows: every control's name, kind, parent, place
// and text, so that the Qt window and the Win32 window cannot drift apart. Texts are UTF-8; the Windows
// build compiles them, as all its text, to the ANSI code page.

enum class ControlKind {
    TabControl,
    TabSheet,
    Picture,
    GroupBox,
    Label,
    ReadOnlyEdit, // a picker field: read-only, chosen by a double-click
    Edit,
    Button,
    CheckBox,
    Memo,
    Grid,
    ListBox,
    StatusBar,
};

struct Bounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct ControlDesign {
    std::string_view name;
    ControlKind kind;
    std::string_view parent; // empty: the window's client area
    Bounds bounds;           // relative to the parent; a tab sheet fills its tab control
    std::string_view text;   // caption, or the text the control starts with
    std::string_view spoken; // the name a screen reader gives it, where the text does not say enough
};

struct MenuItemDesign {
    std::string_view menu; // the menu bar or context menu the item belongs to
    std::string_view name;
    std::string_view text;
};

struct WindowDesign {
    std::string_view name;
    std::string_view caption;
    int left;
    int top;
    int clientWidth; // below the menu bar
    int clientHeight;
    int fontPixels; // MS Sans Serif, 8 points at 96 dots per inch
};

inline constexpr WindowDesign kWindowDesign{"Form1", "Quelvano - v1.0.0.5", 208, 115, 679, 431, 11};

inline constexpr std::string_view kMainMenu = "MainMenu1";
inline constexpr std::string_view kJobsMenu = "PopupMenuJobs";
inline constexpr std::string_view kPatternsMenu = "PopupMenuExcludeExpressions";

// The job grid's columns and rows, the pattern list's items.
inline constexpr std::array kGridColumnWidths{64, 320, 361};
inline constexpr int kGridRowHeight = 24;
inline constexpr int kPatternItemHeight = 13;

inline constexpr std::string_view kPickerHint = "Clique duas vezes para escolher";

// Listed parents first, in the order the controls are stacked: a later sibling lies over an earlier one,
// as GroupBox3 lies over the right part of the banner.
inline constexpr std::array kControlTable{
    ControlDesign{"PageControl1", ControlKind::TabControl, "", {10, 8, 657, 393}, "", "Páginas"},
    ControlDesign{"Sincronismo", ControlKind::TabSheet, "PageControl1", {}, "Sincronismo", ""},
    ControlDesign{"Image1", ControlKind::Picture, "Sincronismo", {-22, 0, 656, 72}, "", "Quelvano"},
    ControlDesign{
        "GroupBox2", ControlKind::GroupBox, "Sincronismo", {3, 72, 641, 281}, "Registro de Atividades", ""},
    ControlDesign{"MemoLog", ControlKind::Memo, "GroupBox2", {8, 15, 625, 257}, "", "Registro de Atividades"},
    ControlDesign{
        "GroupBox3", ControlKind::GroupBox, "Sincronismo", {120, 0, 523, 73}, "Opções do sincronismo", ""},
    // "Shudwon" is kept as it has always been spelt: existing users' scripts find the control by this name.
    ControlDesign{"CheckBoxShudwon",
                  ControlKind::CheckBox,
                  "GroupBox3",
                  {16, 24, 241, 17},
                  "Desligar o computador ao término do processo",
                  ""},
    ControlDesign{
        "CheckBoxSilent", ControlKind::CheckBox, "GroupBox3", {16, 48, 97, 17}, "Modo silencioso", ""},
    ControlDesign{
        "button_backup", ControlKind::Button, "GroupBox3", {376, 20, 131, 39}, "Sincronizar Agora", ""},
    ControlDesign{"Trabalhos", ControlKind::TabSheet, "PageControl1", {}, "Trabalhos", ""},
    ControlDesign{
        "GroupBox1", ControlKind::GroupBox, "Trabalhos", {4, 24, 641, 89}, "Adicionar Trabalho", ""},
    ControlDesign{"Label1", ControlKind::Label, "GroupBox1", {16, 20, 27, 13}, "Fonte", ""},
    ControlDesign{"Destino", ControlKind::Label, "GroupBox1", {16, 52, 36, 13}, "Destino", ""},
    ControlDesign{"EditFonte", ControlKind::ReadOnlyEdit, "GroupBox1", {56, 20, 497, 21}, "[fonte]", "Fonte"},
    ControlDesign{
        "EditDestino", ControlKind::ReadOnlyEdit, "GroupBox1", {56, 52, 497, 21}, "[destino]", "Destino"},
    ControlDesign{"ButtonAddJob",
                  ControlKind::Button,
                  "GroupBox1",
                  {560, 16, 75, 57},
                  "Adicionar",
                  "Adicionar Trabalho"},
    // A folder on another machine, typed in a box: in the free strip below the pickers, under "Adicionar".
    ControlDesign{"ButtonRemoto",
                  ControlKind::Button,
                  "Trabalhos",
                  {560, 115, 85, 20},
                  "Remoto…",
                  "Pasta em outra máquina"},
    ControlDesign{"GroupBoxTrabalhos",
                  ControlKind::GroupBox,
                  "Trabalhos",
                  {4, 136, 641, 225},
                  "Trabalhos Existentes",
                  ""},
    ControlDesign{
        "StringGrid1", ControlKind::Grid, "GroupBoxTrabalhos", {8, 16, 625, 201}, "", "Trabalhos Existentes"},
    ControlDesign{"Options", ControlKind::TabSheet, "PageControl1", {}, "Configurações", ""},
    ControlDesign{"GroupBox4", ControlKind::GroupBox, "Options", {4, 16, 641, 105}, "Principal", ""},
    ControlDesign{"Rsync", ControlKind::Label, "GroupBox4", {8, 27, 45, 13}, "rsync.exe", ""},
    ControlDesign{
        "EditRsync", ControlKind::ReadOnlyEdit, "GroupBox4", {64, 24, 569, 21}, "[...]", "rsync.exe"},
    ControlDesign{"Label2", ControlKind::Label, "GroupBox4", {8, 59, 47, 13}, "mintty.exe", ""},
    ControlDesign{"EditMintty", ControlKind::ReadOnlyEdit, "GroupBox4", {64, 56, 569, 21}, "", "mintty.exe"},
    ControlDesign{"GroupBox5", ControlKind::GroupBox, "Options", {3, 128, 641, 233}, "Sincronismo", ""},
    ControlDesign{"Label3", ControlKind::Label, "GroupBox5", {64, 24, 115, 13}, "Expressões de Exclusão", ""},
    ControlDesign{
        "ListBoxExclude", ControlKind::ListBox, "GroupBox5", {8, 40, 249, 145}, "", "Expressões de Exclusão"},
    ControlDesign{
        "EditExclude", ControlKind::Edit, "GroupBox5", {8, 192, 169, 21}, "", "Nova expressão de exclusão"},
    ControlDesign{"ButtonExclude",
                  ControlKind::Button,
                  "GroupBox5",
                  {184, 192, 75, 25},
                  "Adicionar",
                  "Adicionar Expressão"},
    // The lixeira, in the group's free space beside the patterns.
    ControlDesign{"CheckBoxLixeira",
                  ControlKind::CheckBox,
                  "GroupBox5",
                  {272, 40, 300, 17},
                  "Guardar o que a sincronização apagar ou substituir",
                  ""},
    ControlDesign{"LabelLixeiraDias", ControlKind::Label, "GroupBox5", {290, 67, 60, 13}, "Guardar por", ""},
    ControlDesign{
        "EditLixeiraDias", ControlKind::Edit, "GroupBox5", {352, 64, 41, 21}, "30", "Dias na lixeira"},
    ControlDesign{"LabelDias", ControlKind::Label, "GroupBox5", {400, 67, 25, 13}, "dias", ""},
    ControlDesign{"StatusBar1", ControlKind::StatusBar, "", {0, 412, 679, 19}, "", "Barra de status"},
};

// Both menu-bar items are commands: the menu bar has no drop-down lists.
inline constexpr std::array kMenuTable{
    MenuItemDesign{kMainMenu, "Sobre1", "Sobre"},
    MenuItemDesign{kMainMenu, "Sair1", "Sair"},
    MenuItemDesign{kMainMenu, "Agendar1", "Agendar…"},
    MenuItemDesign{kJobsMenu, "RemoverTrabalho1", "Remover Trabalho"},
    MenuItemDesign{kJobsMenu, "Simular1", "Simular"},
    MenuItemDesign{kJobsMenu, "CopiarComando1", "Copiar comando"},
    MenuItemDesign{kJobsMenu, "Restaurar1", "Restaurar…"},
    MenuItemDesign{kPatternsMenu, "RemoverItem1", "Remover Item"},
};

// The table's row of the named control; the name must be in the table.
const ControlDesign& controlDesign(std::string_view name);

// The Win32 window's identifier of the named control or menu item: its place in its table, past the
// range Windows keeps for dialog buttons.
int controlId(std::string_view name);
int menuItemId(std::string_view name);
// The control or menu item of a Win32 identifier; none for any other number.
std::optional<std::string_view> controlNameOfId(int id);
std::optional<std::string_view> menuItemNameOfId(int id);

} // namespace quelvano
