#pragma once

#include "model/SyncModel.h"

#include <QMainWindow>
#include <cstddef>

namespace quelvano {

class FormHandlers;
class JobGridModel;
class PatternListModel;
class QtControls;

// Shows the model in the window's controls: the job grid, whose row 0 is the title row, the pattern list,
// the fields, the tick boxes, the status line and the log with its colour.
class QtModelView {
public:
    QtModelView(QMainWindow& window, const QtControls& controls, const FormHandlers& handlers);

    void showAll();
    void showPart(ModelPart part);
    // "Sincronizar Agora" cannot start a second run.
    void showRunning(bool running);
    // Once the jobs are loaded the title row is fixed, and the grid starts on the first job row.
    void selectFirstJob();

private:
    const SyncModel& model() const;
    void setUpGrid();
    void setUpPatternList();
    void appendNewLogLines();
    void showLogColour();

    QMainWindow& m_window;
    const QtControls& m_controls;
    const FormHandlers& m_handlers;
    JobGridModel* m_jobGridModel = nullptr;
    PatternListModel* m_patternListModel = nullptr;
    std::size_t m_shownLogLines = 0;
};

} // namespace quelvano
