#pragma once

#include "QtControls.h"
#include "QtDispatcher.h"
#include "QtModelView.h"
#include "ui/FormHandlers.h"

#include <QMainWindow>
#include <memory>

class QCloseEvent;

namespace quelvano {

class QtPickers;

// The program's one window: its controls built from the control table (QtControls), the SyncModel its
// handlers own shown in them (QtModelView), and their events run as the event table says (QtDispatcher,
// ui/FormEvents.h). This class is the window itself: its caption, size and closing.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // Runs FormCreate, and so loads the settings, before it returns. The folder and file dialogs are the
    // window's own: the shared form never opens them.
    TForm1(const FormSeams& seams, QtPickers& pickers, QWidget* parent = nullptr);
    ~TForm1() override;

    SyncModel& model() { return m_handlers.model(); }
    const SyncRun& run() const { return m_handlers.run(); }

    // The system asks the program to end (a signal): the window closes as when the user closes it, but
    // nobody is there to answer, so nothing is asked, a run ends as when cut short, a failed save is
    // written to stderr and the program ends all the same.
    void endUnattended();
    // The desktop session is ending: the settings are saved, a failure written to stderr.
    void commitData();

    void FormCreate();
    void FormClose(QCloseEvent* event);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void createWindow();
    void fixClientArea();

    FormHandlers m_handlers;
    QtControls m_controls;
    // Built once the controls are.
    std::unique_ptr<QtModelView> m_view;
    std::unique_ptr<QtDispatcher> m_dispatcher;
};

} // namespace quelvano
