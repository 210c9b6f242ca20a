/*
 * Drives the scheduling box of the Qt window against an in-memory scheduler and a real job-state
 * file, checking both the texts shown and what reaches the scheduler. The tests prepare the state
 * or the fake first, then call useScheduler and startForm, and open the box last. As the box is
 * modal, the checks run in a callback queued before the menu item is triggered, and that callback
 * must press a button that closes the box, or the trigger does not come back. Afterwards the tests
 * read the fake's schedule and the prompter's messages.
 */
#include "FormFixture.h"
#include "platform/JobState.h"
#include "run/seams/Scheduler.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

namespace quelvano::test {
namespace {

// Holds at most one schedule; an empty optional means none is in place. An empty string from
// install or uninstall means success, other text is the reason for a refusal.
class FakeScheduler : public Scheduler {
public:
    std::optional<Schedule> installed() override { return current; }
    std::string install(const Schedule& schedule) override {
        // A refused install leaves `current` as it was, so a test can tell it from one that took
        // effect.
        if (!refusal.empty())
            return refusal;
        current = schedule;
        return {};
    }
    std::string uninstall() override {
        current.reset();
        return {};
    }
    std::string place() override { return "crontab do usuário"; }

    std::optional<Schedule> current;
    // Written without a closing full stop, since the box's message adds one. It acts on install,
    // not on uninstall.
    std::string refusal;
};

// The clock stands at Friday 05/01/2024 14:03:09.
class ScheduleBoxTest : public FormTest {
protected:
    ScheduleBoxTest()
        : state(jobStatePath(settingsFile.path())) {
        // The form reads this same object, so what a test keeps in `state` before startForm is
        // what the box shows.
        records = &state;
        writeSettings("[MAIN]\nrsyncpath=/usr/bin/rsync\nminttypath=/usr/bin/terminal\n[JOBS]\n"
                      "[RSYNC]\nexcludeexpcount=0\n");
    }

    // Opens the box from the main menu; `inside` acts on it while it is open.
    void openBox(const std::function<void(QWidget*)>& inside) {
        // The ASSERT in the callback leaves the callback alone, not the test, so this flag tells
        // whether a box was found.
        bool reached = false;
        // Queued before the trigger, because the event loop that runs it is the open box's own.
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->objectName(), "ScheduleBox");
            reached = true;
            inside(box);
        });
        trigger("Agendar1");
        EXPECT_TRUE(reached);
    }
    // `name` must be the object name of a QLabel in the box, as the found pointer is used
    // directly.
    static QString label(QWidget* box, const char* name) { return box->findChild<QLabel*>(name)->text(); }
    static void press(QWidget* box, QDialogButtonBox::StandardButton which) {
        QTest::mouseClick(box->findChild<QDialogButtonBox*>()->button(which), Qt::LeftButton);
    }

    JobState state;
    FakeScheduler scheduler;
};

TEST_F(ScheduleBoxTest, ARunThatNeverBeganIsShownAsSuch) {
    // With no job tried the label says "não começou" instead of a count, and it leaves the
    // problem's text out.
    state.keepUnattendedRun({.when = {2024, 1, 5, 2, 30, 0},
                             .tried = 0,
                             .confirmed = 0,
                             .problems = {"as configurações em /x.ini estão em uso por outro programa"}});
    useScheduler(scheduler);
    startForm();

    openBox([&](QWidget* box) {
        EXPECT_EQ(label(box, "LabelUltimaExecucao"),
                  "Última execução agendada: 05/01/2024 02:30:00, não começou");
        press(box, QDialogButtonBox::Cancel);
    });
}

TEST_F(ScheduleBoxTest, TheBoxShowsWhatIsInPlaceAndPutsTheChosenScheduleInPlace) {
    // Of 4 tried jobs 3 were confirmed, which leaves the "1 de 4" of the label.
    state.keepUnattendedRun({.when = {2024, 1, 5, 2, 30, 0}, .tried = 4, .confirmed = 3, .problems = {"x"}});
    useScheduler(scheduler);
    startForm();

    openBox([&](QWidget* box) {
        // Nothing is installed yet, so the box starts switched off, at 02:30 and with all seven
        // days ticked.
        EXPECT_FALSE(box->findChild<QCheckBox*>("CheckBoxAgendado")->isChecked());
        EXPECT_EQ(box->findChild<QTimeEdit*>("EditHorario")->time(), QTime(2, 30));
        EXPECT_EQ(label(box, "LabelProximaExecucao"), "Próxima execução: nenhuma (agendamento desligado)");
        EXPECT_EQ(label(box, "LabelUltimaExecucao"),
                  "Última execução agendada: 05/01/2024 02:30:00, 1 de 4 tarefas com problema");
        EXPECT_EQ(label(box, "LabelLocal"), "Local: crontab do usuário");
        box->findChild<QCheckBox*>("CheckBoxAgendado")->setChecked(true);
        // At 14:03 on Friday 02:30 has passed, so the next run falls on Saturday the 6th.
        EXPECT_EQ(label(box, "LabelProximaExecucao"), "Próxima execução: 06/01/2024 02:30:00");
        box->findChild<QTimeEdit*>("EditHorario")->setTime(QTime(23, 0));
        // 23:00 is still ahead on the same Friday.
        EXPECT_EQ(label(box, "LabelProximaExecucao"), "Próxima execução: 05/01/2024 23:00:00");
        // Unticking Monday to Saturday leaves Sunday, 07/01/2024.
        for (const char* day :
             {"CheckBoxDia1", "CheckBoxDia2", "CheckBoxDia3", "CheckBoxDia4", "CheckBoxDia5", "CheckBoxDia6"})
            box->findChild<QCheckBox*>(day)->setChecked(false);
        EXPECT_EQ(label(box, "LabelProximaExecucao"), "Próxima execução: 07/01/2024 23:00:00");
        press(box, QDialogButtonBox::Ok);
    });

    ASSERT_TRUE(scheduler.current);
    // `days` starts on Monday: index 0 is CheckBoxDia1 and index 6 is CheckBoxDia7.
    EXPECT_EQ(*scheduler.current,
              (Schedule{.hour = 23, .minute = 0, .days = {false, false, false, false, false, false, true}}));

    // The second opening must show what the scheduler now holds, not the starting values.
    openBox([&](QWidget* box) {
        EXPECT_TRUE(box->findChild<QCheckBox*>("CheckBoxAgendado")->isChecked());
        EXPECT_EQ(box->findChild<QTimeEdit*>("EditHorario")->time(), QTime(23, 0));
        EXPECT_TRUE(box->findChild<QCheckBox*>("CheckBoxDia7")->isChecked());
        EXPECT_FALSE(box->findChild<QCheckBox*>("CheckBoxDia1")->isChecked());
        box->findChild<QCheckBox*>("CheckBoxAgendado")->setChecked(false);
        press(box, QDialogButtonBox::Ok);
    });
    EXPECT_FALSE(scheduler.current);
}

TEST_F(ScheduleBoxTest, ARefusalIsToldAndTheBoxStaysOpen) {
    scheduler.refusal = "o crontab não foi gravado: sem permissão";
    useScheduler(scheduler);
    startForm();

    openBox([&](QWidget* box) {
        box->findChild<QCheckBox*>("CheckBoxAgendado")->setChecked(true);
        // All days are still ticked, so this schedule is valid and the refusal comes from install.
        press(box, QDialogButtonBox::Ok);
        EXPECT_TRUE(box->isVisible());
        for (const char* day : {"CheckBoxDia1", "CheckBoxDia2", "CheckBoxDia3", "CheckBoxDia4",
                                "CheckBoxDia5", "CheckBoxDia6", "CheckBoxDia7"})
            box->findChild<QCheckBox*>(day)->setChecked(false);
        // With no day left the box gives its own message, although the fake would still refuse:
        // the days are checked before install is asked.
        press(box, QDialogButtonBox::Ok);
        EXPECT_TRUE(box->isVisible());
        press(box, QDialogButtonBox::Cancel);
    });

    EXPECT_EQ(
        prompter.messages,
        (std::vector<std::string>{"O agendamento não foi alterado: o crontab não foi gravado: sem permissão.",
                                  "Escolha ao menos um dia da semana para o agendamento."}));
    EXPECT_FALSE(scheduler.current);
}

} // namespace
} // namespace quelvano::test
