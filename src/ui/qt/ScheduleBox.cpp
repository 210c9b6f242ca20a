/*
 * Builds the scheduling dialog from the handlers' current view, keeps its next-run line in step
 * with what is ticked and typed, and applies the choice on OK. Every change of the switch, the
 * time or a day leads to showNextRun, which reads the controls through chosen and lets the
 * handlers word the result. accept reads them the same way, so the line shown and the schedule
 * applied come from the same values.
 */
#include "ScheduleBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace quelvano {

ScheduleBox::ScheduleBox(FormHandlers& handlers, QWidget* parent)
    : QDialog(parent)
    , m_handlers(handlers) {
    setObjectName(QStringLiteral("ScheduleBox"));
    setWindowTitle(QStringLiteral("Agendar"));
    setFont(parent->font());
    // Read once, when the box opens: the last-run and place labels keep these values while it is
    // open.
    const ScheduleView view = m_handlers.scheduleView();

    m_on = new QCheckBox(QStringLiteral("Executar os trabalhos automaticamente"), this);
    m_on->setObjectName(QStringLiteral("CheckBoxAgendado"));
    m_on->setChecked(view.on);

    auto* timeRow = new QHBoxLayout;
    auto* timeLabel = new QLabel(QStringLiteral("Horário:"), this);
    m_time = new QTimeEdit(QTime(view.schedule.hour, view.schedule.minute), this);
    m_time->setObjectName(QStringLiteral("EditHorario"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    timeLabel->setBuddy(m_time);
    timeRow->addWidget(timeLabel);
    timeRow->addWidget(m_time);
    timeRow->addStretch();

    auto* dayRow = new QHBoxLayout;
    for (std::size_t i = 0; i < m_days.size(); ++i) {
        m_days.at(i) = new QCheckBox(QString::fromUtf8(kDayNames.at(i)), this);
        // The names count from 1 while the array counts from 0, so the first day is CheckBoxDia1.
        m_days.at(i)->setObjectName(QStringLiteral("CheckBoxDia%1").arg(i + 1));
        m_days.at(i)->setChecked(view.schedule.days.at(i));
        dayRow->addWidget(m_days.at(i));
        // Connected after setChecked on purpose: showNextRun uses m_nextRun and every day box, and
        // at this point some of them do not exist yet.
        connect(m_days.at(i), &QCheckBox::toggled, this, &ScheduleBox::showNextRun);
    }

    m_nextRun = new QLabel(this);
    m_nextRun->setObjectName(QStringLiteral("LabelProximaExecucao"));
    auto* lastRun = new QLabel(QString::fromStdString(view.lastRun), this);
    lastRun->setObjectName(QStringLiteral("LabelUltimaExecucao"));
    auto* place = new QLabel(QString::fromStdString(view.place), this);
    place->setObjectName(QStringLiteral("LabelLocal"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ScheduleBox::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ScheduleBox::reject);
    connect(m_on, &QCheckBox::toggled, this, &ScheduleBox::showNextRun);
    connect(m_time, &QTimeEdit::timeChanged, this, &ScheduleBox::showNextRun);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_on);
    layout->addLayout(timeRow);
    layout->addLayout(dayRow);
    layout->addWidget(m_nextRun);
    layout->addWidget(lastRun);
    layout->addWidget(place);
    layout->addWidget(buttons);
    // Nothing has emitted a signal so far, so the line needs this first call to have any text.
    showNextRun();
}

// Days are matched by index alone, so the boxes, kDayNames and Schedule's days must share one
// order.
Schedule ScheduleBox::chosen() const {
    Schedule schedule{.hour = m_time->time().hour(), .minute = m_time->time().minute(), .days = {}};
    for (std::size_t i = 0; i < m_days.size(); ++i)
        schedule.days.at(i) = m_days.at(i)->isChecked();
    return schedule;
}

// The text is asked for even when the switch is off, and the handlers are told so by the first
// argument.
void ScheduleBox::showNextRun() {
    m_nextRun->setText(QString::fromStdString(m_handlers.nextRunText(m_on->isChecked(), chosen())));
}

// The box stays open when the system refused, so that the user can try again or cancel.
void ScheduleBox::accept() {
    if (m_handlers.applySchedule(m_on->isChecked(), chosen()))
        QDialog::accept();
}

} // namespace quelvano
