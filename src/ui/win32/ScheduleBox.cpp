/*
 * Runs a modal dialog for turning automatic runs on or off and choosing their time and weekdays.
 * scheduleBoxProc fills the controls from the handlers' ScheduleView when the box opens; from then
 * on the controls alone hold the choice, and chosen reads them into a Schedule when it is needed.
 * A change of the switch, the time or a day asks the handlers for a new next-run text, and OK
 * hands the same reading to applySchedule, whose answer decides whether the box closes.
 */
#include "ScheduleBox.h"

#include "AnsiText.h"
#include "CountDownBox.h"
#include "DialogTemplate.h"

#include <commctrl.h>

namespace quelvano {
namespace {

using namespace scheduleBox;

constexpr WORD kStatic = DialogTemplate::kStaticClass;
constexpr WORD kButton = DialogTemplate::kButtonClass;

bool isChecked(HWND box, WORD id) {
    return IsDlgButtonChecked(box, id) == BST_CHECKED;
}

Schedule chosen(HWND box) {
    SYSTEMTIME time{};
    SendDlgItemMessageW(box, kTime, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
    // The picker also returns a date and seconds, which a schedule leaves out.
    Schedule schedule{.hour = time.wHour, .minute = time.wMinute, .days = {}};
    for (std::size_t i = 0; i < schedule.days.size(); ++i)
        schedule.days.at(i) = isChecked(box, static_cast<WORD>(kFirstDay + i));
    return schedule;
}

// Passes on the controls' present state, applied or not, so the text previews what OK would ask
// for.
void showNextRun(HWND box, FormHandlers& handlers) {
    SetDlgItemTextW(box, kNextRun,
                    wideFromAnsi(handlers.nextRunText(isChecked(box, kOn), chosen(box))).c_str());
}

void showView(HWND box, const ScheduleView& view) {
    SetWindowTextW(box, L"Agendar");
    CheckDlgButton(box, kOn, view.on ? BST_CHECKED : BST_UNCHECKED);
    SendDlgItemMessageW(box, kTime, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(L"HH:mm"));
    SYSTEMTIME time{};
    // The picker takes only a valid SYSTEMTIME, so today's date fills the parts a schedule lacks;
    // a zeroed structure has month 0 and would be refused.
    GetLocalTime(&time);
    time.wHour = static_cast<WORD>(view.schedule.hour);
    time.wMinute = static_cast<WORD>(view.schedule.minute);
    time.wSecond = 0;
    time.wMilliseconds = 0;
    SendDlgItemMessageW(box, kTime, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
    for (std::size_t i = 0; i < view.schedule.days.size(); ++i)
        CheckDlgButton(box, static_cast<int>(kFirstDay + i),
                       view.schedule.days.at(i) ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemTextW(box, kLastRun, wideFromAnsi(view.lastRun).c_str());
    SetDlgItemTextW(box, kPlace, wideFromAnsi(view.place).c_str());
}

INT_PTR CALLBACK scheduleBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* handlers = reinterpret_cast<FormHandlers*>(GetWindowLongPtrW(box, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        handlers = reinterpret_cast<FormHandlers*>(lParam);
        // Stored before the controls are filled, so that a notification sent meanwhile finds the
        // handlers.
        SetWindowLongPtrW(box, DWLP_USER, lParam);
        showView(box, handlers->scheduleView());
        // Setting check boxes from code sends no BN_CLICKED, so the first text is asked for here.
        showNextRun(box, *handlers);
        return TRUE;
    case WM_NOTIFY:
        if (reinterpret_cast<const NMHDR*>(lParam)->idFrom == kTime &&
            reinterpret_cast<const NMHDR*>(lParam)->code == DTN_DATETIMECHANGE)
            showNextRun(box, *handlers);
        return TRUE;
    case WM_COMMAND: {
        const WORD id = LOWORD(wParam);
        if (id == IDOK) {
            if (handlers->applySchedule(isChecked(box, kOn), chosen(box)))
                EndDialog(box, IDOK);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(box, IDCANCEL);
            return TRUE;
        }
        // The days are recognised by their range, 110 to 116, so no other control may take an
        // identifier in it.
        if (HIWORD(wParam) == BN_CLICKED && (id == kOn || (id >= kFirstDay && id < kFirstDay + 7))) {
            showNextRun(box, *handlers);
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

bool runScheduleBox(HWND owner, FormHandlers& handlers) {
    // Registers the date and time picker's window class; a dialog whose template names an
    // unregistered class cannot be created.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_DATE_CLASSES};
    InitCommonControlsEx(&controls);
    // The window's own font, MS Sans Serif of 8 points.
    DialogTemplate box(DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 232, 132, 15,
                       L"MS Sans Serif");
    // The 15 given to the template counts the items added from here on: the switch, the time's
    // label and picker, seven days, three texts and two buttons. Adding or removing one has to
    // change that number.
    box.addItem(kButton, BS_AUTOCHECKBOX | WS_TABSTOP, 10, 8, 212, 12, kOn,
                L"Executar os trabalhos automaticamente");
    box.addItem(kStatic, SS_LEFT, 10, 27, 36, 10, 0xFFFF, L"Hor\u00e1rio:");
    box.addItem(DATETIMEPICK_CLASSW, DTS_TIMEFORMAT | DTS_UPDOWN | WS_TABSTOP, 48, 24, 50, 14, kTime, L"");
    // With 31 units per day, the seventh box starts at 10 + 31 * 6 = 196 and ends at 226, inside
    // the width of 232.
    for (std::size_t i = 0; i < kDayNames.size(); ++i)
        box.addItem(kButton, BS_AUTOCHECKBOX | WS_TABSTOP, static_cast<short>(10 + 31 * i), 44, 30, 12,
                    static_cast<WORD>(kFirstDay + i), wideFromAnsi(kDayNames.at(i)));
    // The three texts start empty; showView and showNextRun fill them once the box exists.
    box.addItem(kStatic, SS_LEFT | SS_NOPREFIX, 10, 62, 212, 10, kNextRun, L"");
    box.addItem(kStatic, SS_LEFT | SS_NOPREFIX, 10, 76, 212, 10, kLastRun, L"");
    box.addItem(kStatic, SS_LEFT | SS_NOPREFIX, 10, 90, 212, 10, kPlace, L"");
    box.addItem(kButton, BS_DEFPUSHBUTTON | WS_TABSTOP, 116, 110, 50, 14, IDOK, L"OK");
    box.addItem(kButton, BS_PUSHBUTTON | WS_TABSTOP, 172, 110, 50, 14, IDCANCEL, wideFromAnsi(kCancelText));
    // The address arrives as the lParam of WM_INITDIALOG, where it is cast back to FormHandlers*,
    // so exactly that pointer type has to go in.
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), box.get(), owner, &scheduleBoxProc,
                                   reinterpret_cast<LPARAM>(&handlers)) == IDOK;
}

} // namespace quelvano
