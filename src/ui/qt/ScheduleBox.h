#pragma once

#include "ui/FormHandlers.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QTimeEdit;

namespace quelvano {

// "Agendar…": on or off, the time of day and the days of the week, the next run such a schedule makes and
// how the last run with no window ended. OK puts the schedule in place, or takes it away.
class ScheduleBox : public QDialog {
    Q_OBJECT

public:
    ScheduleBox(FormHandlers& handlers, QWidget* parent);

    void accept() override;

private:
    Schedule chosen() const;
    void showNextRun();

    FormHandlers& m_handlers;
    QCheckBox* m_on = nullptr;
    QTimeEdit* m_time = nullptr;
    std::array<QCheckBox*, 7> m_days{};
    QLabel* m_nextRun = nullptr;
};

} // namespace quelvano
