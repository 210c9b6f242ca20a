/*
 * Shows a modal dialog, built in memory, in which a remote folder's address is entered in parts.
 * runRemoteBox lays out the controls and passes a BoxState through the creation parameter to
 * remoteBoxProc, which keeps the pointer in the dialog's user slot. On opening, the handlers
 * supply the entry to show; on OK, typed reads the controls back into a RemoteEntry and the
 * handlers decide whether it is accepted. The controls themselves hold the entry while the box is
 * open, and only an accepted one closes it with IDOK.
 */
#include "RemoteBox.h"

#include "AnsiText.h"
#include "CountDownBox.h"
#include "DialogTemplate.h"
#include "model/Prompter.h"
#include "ui/RemoteBoxTexts.h"

#include <array>

namespace quelvano {
namespace {

using namespace remoteBox;

constexpr WORD kStatic = DialogTemplate::kStaticClass;
constexpr WORD kButton = DialogTemplate::kButtonClass;
constexpr WORD kEdit = DialogTemplate::kEditClass;
// Given to the static texts, which the code here never looks up again.
constexpr WORD kNoId = 0xFFFF;

// The fields' places in kRemoteBoxFields.
enum Field { Machine, User, Port, Module, Folder };

// Lives on runRemoteBox's stack, which outlasts the dialog because the call there returns only
// when the box is closed.
struct BoxState {
    FormHandlers& handlers;
    Prompter& prompter;
};

// A field's identifier is its place added to kFirstField: Machine is 210 and Folder 214. The order
// of Field, of kRemoteBoxFields and of the value arrays therefore has to stay the same.
WORD fieldId(Field field) {
    return static_cast<WORD>(kFirstField + field);
}

bool isChecked(HWND box, WORD id) {
    return IsDlgButtonChecked(box, id) == BST_CHECKED;
}

// Only an rsync server has modules.
void enableModule(HWND box) {
    EnableWindow(GetDlgItem(box, fieldId(Module)), isChecked(box, kDaemon));
}

void showEntry(HWND box, const RemoteEntry& entry) {
    SetWindowTextW(box, wideFromAnsi(kRemoteBoxTitle).c_str());
    CheckRadioButton(box, kSource, kDestination,
                     entry.side == RemoteEntry::Side::Source ? kSource : kDestination);
    CheckRadioButton(box, kSsh, kDaemon, entry.kind == RemoteEntry::Kind::Daemon ? kDaemon : kSsh);
    const std::array<const std::string*, 5> values{&entry.machine, &entry.user, &entry.port, &entry.module,
                                                   &entry.folder};
    for (std::size_t i = 0; i < values.size(); ++i)
        SetDlgItemTextW(box, fieldId(static_cast<Field>(i)), wideFromAnsi(*values.at(i)).c_str());
    // Runs after the radio buttons are set, as it reads kDaemon; checking them from code sends no
    // BN_CLICKED that would do it.
    enableModule(box);
}

// None when a field holds a character the program's text cannot.
std::optional<std::string> fieldText(HWND box, Field field) {
    const HWND control = GetDlgItem(box, fieldId(field));
    // One place more than the length, for the terminator GetWindowTextW writes; the resize then
    // cuts the string to the characters copied, so an empty field gives an empty string.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return ansiFromWide(text);
}

// One field that cannot be converted rejects the whole entry, so no partly read entry reaches the
// handlers.
std::optional<RemoteEntry> typed(HWND box) {
    std::array<std::string, 5> values;
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::optional<std::string> text = fieldText(box, static_cast<Field>(i));
        if (!text)
            return std::nullopt;
        values.at(i) = std::move(*text);
    }
    // The module's edit keeps its text while it is disabled, so the kind decides here whether that
    // text counts; for ssh the module is passed on empty.
    const bool daemon = isChecked(box, kDaemon);
    return RemoteEntry{.side = isChecked(box, kSource) ? RemoteEntry::Side::Source
                                                       : RemoteEntry::Side::Destination,
                       .kind = daemon ? RemoteEntry::Kind::Daemon : RemoteEntry::Kind::Ssh,
                       .machine = values.at(Machine),
                       .user = values.at(User),
                       .port = values.at(Port),
                       .module = daemon ? values.at(Module) : std::string(),
                       .folder = values.at(Folder)};
}

void pressOk(HWND box, BoxState& state) {
    const std::optional<RemoteEntry> entry = typed(box);
    if (!entry) {
        state.prompter.showMessage(kRemoteOutsideCodePage);
        return;
    }
    if (state.handlers.remoteTyped(*entry))
        EndDialog(box, IDOK);
}

INT_PTR CALLBACK remoteBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG stores it, as a dialog gets other messages before that one; after
    // that only the OK branch uses it.
    auto* state = reinterpret_cast<BoxState*>(GetWindowLongPtrW(box, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        state = reinterpret_cast<BoxState*>(lParam);
        SetWindowLongPtrW(box, DWLP_USER, lParam);
        showEntry(box, state->handlers.remoteEntryToShow());
        return TRUE;
    case WM_COMMAND: {
        const WORD id = LOWORD(wParam);
        if (id == IDOK) {
            pressOk(box, *state);
            return TRUE;
        }
        // Escape and the title bar's close button arrive as IDCANCEL too.
        if (id == IDCANCEL) {
            EndDialog(box, IDCANCEL);
            return TRUE;
        }
        if (HIWORD(wParam) == BN_CLICKED && (id == kSsh || id == kDaemon)) {
            enableModule(box);
            return TRUE;
        }
        break;
    }
    default:
        break;
    }
    return FALSE;
}

} // namespace

bool runRemoteBox(HWND owner, FormHandlers& handlers, Prompter& prompter) {
    constexpr short kLabelLeft = 10;
    constexpr short kFieldLeft = 56;
    constexpr short kFieldWidth = 190;
    constexpr short kFirstRow = 42;
    constexpr short kRowHeight = 17;
    // The two choices' labels and buttons, each field's label and edit, the hint, OK and Cancel.
    constexpr auto kItems = static_cast<WORD>(2 + 4 + 2 * kRemoteBoxFields.size() + 1 + 2);
    // The window's own font, MS Sans Serif of 8 points.
    DialogTemplate box(DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 256, 178, kItems,
                       L"MS Sans Serif");
    // The calls below have to add exactly kItems items: with five fields, 2 + 4 + 10 + 1 + 2 = 19.
    // Their order is also the order in which Tab visits the controls.
    box.addItem(kStatic, SS_LEFT, kLabelLeft, 10, 44, 10, kNoId, wideFromAnsi(kRemoteSideLabel));
    // WS_GROUP opens a new group here, at the next pair and at the first edit. An automatic radio
    // button clears only the others of its own group, so side and kind stay independent choices.
    box.addItem(kButton, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, kFieldLeft, 9, 50, 12, kSource,
                wideFromAnsi(kRemoteSourceChoice));
    box.addItem(kButton, BS_AUTORADIOBUTTON, kFieldLeft + 54, 9, 60, 12, kDestination,
                wideFromAnsi(kRemoteDestinationChoice));
    box.addItem(kStatic, SS_LEFT, kLabelLeft, 26, 44, 10, kNoId, wideFromAnsi(kRemoteKindLabel));
    box.addItem(kButton, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, kFieldLeft, 25, 50, 12, kSsh,
                wideFromAnsi(kRemoteSshChoice));
    box.addItem(kButton, BS_AUTORADIOBUTTON, kFieldLeft + 54, 25, 80, 12, kDaemon,
                wideFromAnsi(kRemoteDaemonChoice));
    for (std::size_t i = 0; i < kRemoteBoxFields.size(); ++i) {
        // Rows lie 17 units apart from 42 on: the module's edit, i = 3, is at 93, and the last one
        // ends at 110 + 12 = 122, above the hint at 130.
        const auto top = static_cast<short>(kFirstRow + kRowHeight * i);
        const short width = i == Port ? 40 : kFieldWidth;
        box.addItem(kStatic, SS_LEFT, kLabelLeft, static_cast<short>(top + 2), 44, 10, kNoId,
                    wideFromAnsi(kRemoteBoxFields.at(i).label));
        box.addItem(kEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | (i == 0 ? WS_GROUP : 0), kFieldLeft, top,
                    width, 12, fieldId(static_cast<Field>(i)), L"");
    }
    box.addItem(kStatic, SS_LEFT | SS_NOPREFIX, kLabelLeft, 130, 236, 20, kNoId,
                wideFromAnsi(kRemoteBoxHint));
    box.addItem(kButton, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 140, 156, 50, 14, IDOK, L"OK");
    box.addItem(kButton, BS_PUSHBUTTON | WS_TABSTOP, 196, 156, 50, 14, IDCANCEL, wideFromAnsi(kCancelText));
    BoxState state{handlers, prompter};
    // Returns only after EndDialog; a box that could not be created gives 0 or -1, hence false as
    // well.
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), box.get(), owner, &remoteBoxProc,
                                   reinterpret_cast<LPARAM>(&state)) == IDOK;
}

} // namespace quelvano
