/*
 * Opens the real message boxes and file dialogs and answers them from inside. Those calls block in
 * their own event loop, so a test first queues its answer with whenShown() and then makes the
 * call; the other order would wait with nobody to answer. What the answer saw goes into locals
 * captured by reference and is checked once the call returns. The last test instead throws from a
 * timer to see that GuardedApplication reports the error and keeps its event loop going.
 */
#include "support/RecordingPrompter.h"
#include "ui/qt/GuardedApplication.h"
#include "ui/qt/QtDialogPickers.h"
#include "ui/qt/QtPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace quelvano {
namespace {

// Runs `answer` on the modal box that the next call opens, from inside that box's own loop.
template <typename Box> void whenShown(std::function<void(Box*)> answer) {
    // A zero timer fires only when an event loop runs, here the box's. The answer is copied into
    // the timer's lambda because whenShown() has returned by then; whatever the answer captured by
    // reference must still be alive.
    QTimer::singleShot(0, [answer] {
        auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no modal box of the expected kind";
            // Closing the unexpected box lets the blocked call return, so the test fails instead
            // of hanging.
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        answer(box);
    });
}

struct BoxSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool wrapped = false;
    QPoint offCentre;
};

// `show` must open a message box and block until it closes: `seen` is filled during that call, and
// Escape ends it.
BoxSeen showAndClose(const std::function<void(QtPrompter&)>& show) {
    BoxSeen seen;
    whenShown<QMessageBox>([&seen](QMessageBox* box) {
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = static_cast<int>(box->buttons().size());
        // The name Qt itself gives the label with the text; if it is not found, `wrapped` stays
        // false.
        if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            seen.wrapped = label->wordWrap();
        seen.offCentre = box->frameGeometry().center() - box->screen()->availableGeometry().center();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    QtPrompter prompter;
    show(prompter);
    return seen;
}

TEST(QtPrompterTest, AMessageHasTheTitleNoIconAndOneOkThatEscapeCloses) {
    const BoxSeen seen = showAndClose(
        [](QtPrompter& prompter) { prompter.showMessage("Caminho rsync não configurado ainda"); });
    EXPECT_EQ(seen.title, "Quelvano");
    EXPECT_EQ(seen.text, "Caminho rsync não configurado ainda");
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen.buttons, 1);
    // QRect::center() gives whole pixels, so a centred box may be off by a pixel or so.
    EXPECT_LE(std::abs(seen.offCentre.x()), 2);
    EXPECT_LE(std::abs(seen.offCentre.y()), 2);
}

TEST(QtPrompterTest, TheErrorBoxHasTheErrorIconAndLongTextWraps) {
    const BoxSeen seen = showAndClose([&](QtPrompter& prompter) {
        // Forty words, "palavra0 " to "palavra39 ", make 390 characters: 10 words of 9 and 30 of
        // 10.
        std::string words;
        for (int i = 0; i < 40; ++i)
            words += "palavra" + std::to_string(i) + ' ';
        prompter.showError(words);
    });
    EXPECT_EQ(seen.title, "Quelvano");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_TRUE(seen.wrapped);
}

TEST(QtPrompterTest, AQuestionOffersSimAndNaoWithNaoAsTheSafeDefault) {
    const std::string question = "Fechar mesmo assim?";
    QStringList buttons;
    QString defaultButton;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        for (const QAbstractButton* button : box->buttons())
            buttons << button->text().remove(QLatin1Char('&'));
        defaultButton = box->defaultButton()->text().remove(QLatin1Char('&'));
        QTest::keyClick(box, Qt::Key_Escape);
    });
    QtPrompter prompter;
    EXPECT_FALSE(prompter.ask(question));
    // The order of the buttons follows the platform's layout, so only the set is compared.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Não", "Sim"}));
    EXPECT_EQ(defaultButton, "Não");

    whenShown<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    EXPECT_TRUE(prompter.ask(question));
}

TEST(QtPrompterTest, TheCountdownShowsTheSecondsLeftAndCancelStopsIt) {
    QtPrompter prompter;
    QStringList texts;
    // Cancelled once the box has counted down one second.
    whenShown<QMessageBox>([&texts](QMessageBox* box) {
        texts << box->text();
        // 1.5 seconds lies between the first tick and the second, so 10 has become 9. With the box
        // as context, the timer dies with it.
        QTimer::singleShot(1500, box, [box, &texts] {
            texts << box->text();
            EXPECT_EQ(box->buttons().size(), 1);
            box->button(QMessageBox::Cancel)->click();
        });
    });
    const auto text = [](int left) {
        return "O computador será desligado em " + std::to_string(left) + " segundos";
    };
    EXPECT_FALSE(prompter.countDown(10, text));
    EXPECT_EQ(texts, (QStringList{"O computador será desligado em 10 segundos",
                                  "O computador será desligado em 9 segundos"}));

    // Left alone, the box closes itself when the time runs out.
    bool shown = false;
    // Nothing answers this box; true means the time ran out, where the cancel above gave false.
    whenShown<QMessageBox>([&shown](QMessageBox*) { shown = true; });
    EXPECT_TRUE(prompter.countDown(1, text));
    EXPECT_TRUE(shown);
}

TEST(QtDialogPickersTest, TheFolderPickerShowsTheInstructionAndOffersFoldersOnly) {
    QTemporaryDir folder;
    QtDialogPickers pickers;
    QString title;
    QStringList buttons;
    bool foldersOnly = false;
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        // Child buttons exist only when Qt draws the dialog from its own widgets; a platform
        // dialog would have none to find.
        for (const QPushButton* button : dialog->findChildren<QPushButton*>())
            buttons << button->text().remove(QLatin1Char('&'));
        foldersOnly =
            dialog->fileMode() == QFileDialog::Directory && dialog->testOption(QFileDialog::ShowDirsOnly);
        dialog->setDirectory(folder.path());
        dialog->selectFile(folder.path());
        // accept() is protected in QFileDialog but public in QDialog; the call is virtual, so
        // QFileDialog's version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    const std::optional<QString> chosen =
        pickers.pickFolder(nullptr, QStringLiteral("Selecione diretorio fonte"));
    EXPECT_EQ(title, "Selecione diretorio fonte");
    // Qt's own words in the program's language, whatever the user's locale.
    EXPECT_TRUE(buttons.contains(QStringLiteral("Escolher"))) << buttons.join(',').toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Cancelar"))) << buttons.join(',').toStdString();
    EXPECT_TRUE(foldersOnly);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, QDir::toNativeSeparators(folder.path()));

    whenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(pickers.pickFolder(nullptr, QStringLiteral("Selecione diretorio fonte")).has_value());
}

TEST(QtDialogPickersTest, TheFilePickerOpensOnTheStartFileWithoutFilter) {
    QTemporaryDir folder;
    const QString start = folder.filePath(QStringLiteral("mintty"));
    // Creates an empty file, closed again when the temporary QFile is destroyed.
    QFile(start).open(QIODevice::WriteOnly);
    QtDialogPickers pickers;
    QStringList selected;
    QStringList filters;
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        selected = dialog->selectedFiles();
        filters = dialog->nameFilters();
        static_cast<QDialog*>(dialog)->accept();
    });
    const std::optional<QString> chosen = pickers.pickFile(nullptr, start);
    EXPECT_EQ(selected, QStringList{start});
    // Qt's way of saying "no filter", in the program's language.
    EXPECT_EQ(filters, QStringList{"Todos os arquivos (*)"});
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, QDir::toNativeSeparators(start));

    whenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(pickers.pickFile(nullptr, start).has_value());
}

TEST(GuardedApplicationTest, AnErrorEscapingAnEventHandlerGoesToTheErrorBoxAndTheProgramGoesOn) {
    // Needs a main() that made a GuardedApplication; otherwise the test stops here.
    auto* application = dynamic_cast<GuardedApplication*>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    test::RecordingPrompter prompter;
    application->setPrompter(&prompter);

    bool later = false;
    // The throwing timer is due first. `later` can only become true if the event loop outlived the
    // exception.
    QTimer::singleShot(0, [] { throw std::runtime_error("Falha inesperada"); });
    QTimer::singleShot(1, [&later] { later = true; });
    QTRY_VERIFY(later);
    // The application outlives this test and the prompter does not.
    application->setPrompter(nullptr);

    // The message was thrown without a full stop and is shown with one.
    EXPECT_EQ(prompter.errors, std::vector<std::string>{"Falha inesperada."});
}

} // namespace
} // namespace quelvano
