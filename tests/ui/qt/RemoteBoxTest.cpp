/*
 * Works the box for remote folders as a user would, with clicks and keys, inside the real form.
 * Each test calls startForm() and then openBox(), whose callback fills in the box while the click
 * on its button is still waiting for it to close. Afterwards the tests check the form's two folder
 * fields, and in places the messages, the pending port or the saved settings.
 */
#include "FormFixture.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace quelvano::test {
namespace {

class RemoteBoxTest : public FormTest {
protected:
    RemoteBoxTest() {
        writeSettings("[MAIN]\nrsyncpath=/usr/bin/rsync\nminttypath=/usr/bin/terminal\n[JOBS]\n"
                      "[RSYNC]\nexcludeexpcount=0\n");
    }

    // Opens the box with its button on the jobs' page; `inside` acts on it while it is open. False when no
    // box opened.
    bool openBox(const std::function<void(QWidget*)>& inside) {
        bool reached = false;
        // Queued before the click, because the click returns only after the box has closed; that
        // also keeps the captured references valid. The ASSERT leaves just the lambda, so
        // `reached` stays false and the caller learns of it.
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->objectName(), "RemoteBox");
            reached = true;
            inside(box);
            // A box the test left open would hold the test forever.
            if (box->isVisible())
                press(box, QDialogButtonBox::Cancel);
        });
        click("ButtonRemoto");
        return reached;
    }
    // Replaces the field's text key by key, so the widget's own input rules apply; an empty `text`
    // just clears it.
    static void type(QWidget* box, const char* field, const QString& text) {
        auto* edit = box->findChild<QLineEdit*>(field);
        ASSERT_NE(edit, nullptr) << field;
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    static void choose(QWidget* box, const char* radio) {
        auto* button = box->findChild<QRadioButton*>(radio);
        ASSERT_NE(button, nullptr) << radio;
        // Clicks on the round mark: a radio button does not react to a click on empty space beside
        // its label, where the centre of a wide one may lie.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
    }
    static void press(QWidget* box, QDialogButtonBox::StandardButton which) {
        QTest::mouseClick(box->findChild<QDialogButtonBox*>()->button(which), Qt::LeftButton);
    }
    static QString field(QWidget* box, const char* name) { return box->findChild<QLineEdit*>(name)->text(); }
};

TEST_F(RemoteBoxTest, AnSshFolderFillsTheDestinationAndItsPortGoesIntoTheAddedJob) {
    startForm();
    ASSERT_TRUE(QDir(folder.path()).mkpath("fotos"));
    // The folder picker opened by the double click gives this answer.
    pickers.answers.push_back(folder.path() + "/fotos");
    doubleClick("EditFonte");

    ASSERT_TRUE(openBox([&](QWidget* box) {
        choose(box, "RadioDestino");
        choose(box, "RadioSsh");
        type(box, "EditMaquina", "nas");
        type(box, "EditUsuario", "ana");
        type(box, "EditPorta", "2222");
        type(box, "EditPasta", "/bk/");
        press(box, QDialogButtonBox::Ok);
        EXPECT_FALSE(box->isVisible());
    }));
    // User, machine and folder make the address; an SSH port has no place in it, so 2222 is saved
    // with the job as jobport1.
    EXPECT_EQ(text("EditDestino"), "ana@nas:/bk/");

    click("ButtonAddJob");
    EXPECT_EQ(prompter.messages, std::vector<std::string>{});
    EXPECT_EQ(cell(1, 2), "ana@nas:/bk/");
    ASSERT_TRUE(form->close());
    const std::string saved = savedSettings();
    EXPECT_NE(saved.find("jobdest1=ana@nas:/bk/\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("jobport1=2222\n"), std::string::npos) << saved;
}

TEST_F(RemoteBoxTest, ADaemonFolderFillsTheSourceAndTheModuleIsOnlyTypedForADaemon) {
    startForm();
    ASSERT_TRUE(openBox([&](QWidget* box) {
        choose(box, "RadioFonte");
        EXPECT_FALSE(box->findChild<QLineEdit*>("EditModulo")->isEnabled());
        choose(box, "RadioServidor");
        EXPECT_TRUE(box->findChild<QLineEdit*>("EditModulo")->isEnabled());
        type(box, "EditMaquina", "nas");
        type(box, "EditPorta", "8730");
        type(box, "EditModulo", "casa");
        type(box, "EditPasta", "fotos/");
        press(box, QDialogButtonBox::Ok);
    }));
    // For a daemon the port is part of the address and the module is its first path segment: nas,
    // 8730, casa and fotos/.
    EXPECT_EQ(text("EditFonte"), "rsync://nas:8730/casa/fotos/");
    EXPECT_EQ(text("EditDestino"), "[destino]");

    // Opened again, the box shows what the field holds.
    ASSERT_TRUE(openBox([&](QWidget* box) {
        // The address is taken apart again. This callback presses nothing, so openBox() cancels
        // the box.
        EXPECT_TRUE(box->findChild<QRadioButton*>("RadioFonte")->isChecked());
        EXPECT_TRUE(box->findChild<QRadioButton*>("RadioServidor")->isChecked());
        EXPECT_EQ(field(box, "EditMaquina"), "nas");
        EXPECT_EQ(field(box, "EditPorta"), "8730");
        EXPECT_EQ(field(box, "EditModulo"), "casa");
        EXPECT_EQ(field(box, "EditPasta"), "fotos/");
    }));
}

TEST_F(RemoteBoxTest, ARefusedEntryKeepsTheBoxOpenAndTheFieldsAsTheyWere) {
    startForm();
    ASSERT_TRUE(openBox([&](QWidget* box) {
        choose(box, "RadioDestino");
        // The leading dash would make the machine's name look like an option on a command line.
        type(box, "EditMaquina", "-oProxyCommand=x");
        type(box, "EditPasta", "/bk/");
        press(box, QDialogButtonBox::Ok);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(prompter.messages,
                  std::vector<std::string>{"O nome da máquina não pode começar com \"-\"."});

        // Mended, it is taken.
        type(box, "EditMaquina", "nas");
        type(box, "EditPorta", "99999");
        press(box, QDialogButtonBox::Ok);
        EXPECT_TRUE(box->isVisible());
        // One message from the dash, one from the port; without this check, index 1 might not
        // exist.
        ASSERT_EQ(prompter.messages.size(), 2U);
        EXPECT_EQ(prompter.messages[1], "A porta deve ser um número de 1 a 65535, ou ficar em branco.");
        EXPECT_EQ(text("EditDestino"), "[destino]");

        type(box, "EditPorta", "");
        press(box, QDialogButtonBox::Ok);
        EXPECT_FALSE(box->isVisible());
    }));
    EXPECT_EQ(text("EditDestino"), "nas:/bk/");
    // A blank port is kept as 0, and the address has no user part since none was typed.
    EXPECT_EQ(form->model().pendingSshPort(), 0);
}

TEST_F(RemoteBoxTest, CancelChangesNothing) {
    startForm();
    ASSERT_TRUE(openBox([&](QWidget* box) {
        type(box, "EditMaquina", "nas");
        type(box, "EditPasta", "/bk/");
        press(box, QDialogButtonBox::Cancel);
    }));
    EXPECT_EQ(text("EditFonte"), "[fonte]");
    EXPECT_EQ(text("EditDestino"), "[destino]");
    EXPECT_EQ(prompter.messages, std::vector<std::string>{});
}

} // namespace
} // namespace quelvano::test
