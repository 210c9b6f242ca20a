/*
 * Drives the main window as a user would, by clicks, key presses and menu actions, and compares
 * its fields, grid, status bar, prompts and saved file with fixed expectations. The fixture holds
 * scripted fakes: pickers hand out queued answers, the prompter records texts and answers
 * questions, and drives and history record what they were told. A test prepares those fakes and
 * the settings first, then calls startForm, because loading and the first warnings happen there.
 * Saving happens on closing, so the written file is looked at after that. The last part uses real
 * files, with a read-only mount and a changed environment variable.
 */
#include "FormFixture.h"
#include "model/JobOperations.h"
#include "platform/posix/SettingsLocation.h"
#include "settings/Settings.h"
#include "support/MemorySettingsFile.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <sys/mount.h>

namespace quelvano::test {
namespace {

using MainWindowTest = FormTest;

// Nothing is prepared before the start, so the bracketed texts below are the placeholders that
// stand for a value not chosen yet.
TEST_F(MainWindowTest, FirstStartWithoutSettingsFileWarnsBeforeTheWindowAndShowsAnEmptyState) {
    startForm();

    EXPECT_EQ(prompter.messages, std::vector<std::string>{"Caminho rsync não configurado ainda"});
    // The prompter notes at each message whether the window was visible. The single false means
    // the warning came up before the window was shown.
    EXPECT_EQ(prompter.windowShownAtMessage, std::vector<bool>{false});
    // The title row counts as a row, so a grid without jobs has 1 row and job N sits in row N.
    EXPECT_EQ(gridRows(), 1);
    EXPECT_EQ(cell(0, 0), "Cronograma");
    EXPECT_EQ(cell(0, 1), "Fonte");
    EXPECT_EQ(cell(0, 2), "Destino");
    EXPECT_FALSE(find<QTableView>("StringGrid1")->currentIndex().isValid());
    EXPECT_EQ(text("EditRsync"), "[...]");
    EXPECT_EQ(text("EditFonte"), "[fonte]");
    EXPECT_EQ(text("EditDestino"), "[destino]");
    EXPECT_TRUE(patternEntries().isEmpty());
    EXPECT_EQ(text("EditExclude"), "");
    EXPECT_EQ(find<QTabWidget>("PageControl1")->currentWidget()->objectName(), "Sincronismo");
    EXPECT_EQ(find<QStatusBar>("StatusBar1")->currentMessage(), "");
    EXPECT_EQ(find<QPlainTextEdit>("MemoLog")->toPlainText(), "");
    EXPECT_FALSE(find<QCheckBox>("CheckBoxSilent")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("CheckBoxShudwon")->isChecked());
    EXPECT_TRUE(prompter.errors.empty());
}

TEST_F(MainWindowTest, AFirstStartFillsTheProgramFieldsWithWhatTheSystemHas) {
    // The tool search has to be replaced before startForm, because the fields are filled during
    // the start. With a path for rsync found, the warning about a missing path does not come up
    // either.
    findTools = [] {
        return FoundTools{"/usr/bin/rsync", "/usr/bin/xfce4-terminal"};
    };
    startForm();
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(text("EditRsync"), "/usr/bin/rsync");
    EXPECT_EQ(text("EditMintty"), "/usr/bin/xfce4-terminal");
    EXPECT_EQ(find<QStatusBar>("StatusBar1")->currentMessage(), "");
}

TEST_F(MainWindowTest, AFirstStartWithoutTheProgramsSaysWhereToChooseThem) {
    findTools = [] {
        // Both paths are left empty, which is how the search reports that it found nothing. The
        // user then gets the message and also a hint in the status bar.
        return FoundTools{};
    };
    startForm();
    EXPECT_EQ(prompter.messages, std::vector<std::string>{"Caminho rsync não configurado ainda"});
    EXPECT_EQ(find<QStatusBar>("StatusBar1")->currentMessage(),
              "Escolha o rsync e o terminal na aba Configurações, com um clique duplo em cada campo");
}

// The table keeps 20 rows; a hand-edited file with more jobs says so where the user and the history see it.
TEST_F(MainWindowTest, AFileOfMoreThanTwentyJobsSaysTheRestWereLeftOut) {
    std::string file = "[MAIN]\nrsyncpath=/usr/bin/rsync\nminttypath=/usr/bin/xterm\n[JOBS]\n";
    // Writes jobs 1 to 21, one more than the table takes. There is no jobscount line here, so the
    // 21 in the message can only come from the numbered entries.
    for (int k = 1; k <= 21; ++k)
        file += "jobsrc" + std::to_string(k) + "=/dados/" + std::to_string(k) + "\njobdest" +
                std::to_string(k) + "=/copia/\n";
    writeSettings(file);
    startForm();

    const std::string said = "O arquivo tem 21 trabalhos; só os 20 primeiros foram carregados";
    EXPECT_EQ(find<QStatusBar>("StatusBar1")->currentMessage().toStdString(), said);
    // The history line is the status bar text with the time in front. The time can be compared
    // exactly because the fixture's clock gives a fixed moment.
    EXPECT_EQ(history.lines, std::vector<std::string>{"05/01/2024 14:03:09 - " + said});
    EXPECT_EQ(form->model().jobs().jobRowCount(), 20);

    // The window's run counts the job it could not take as not run.
    click("button_backup");
    // The run goes on after the click returns, so this keeps the event loop turning until it has
    // ended. Reading the counts straight after the click could catch them half way.
    QTRY_VERIFY(!form->run().isRunning());
    // 20 loaded jobs plus the one left out make 21 tried, while 20 are confirmed. The difference
    // of one is explained by the single entry in problems().
    EXPECT_EQ(form->run().jobsTried(), 21);
    EXPECT_EQ(form->run().jobsConfirmed(), 20);
    EXPECT_EQ(form->run().problems(),
              std::vector<std::string>{"Tarefa21 não executada: o arquivo tem 21 "
                                       "trabalhos; só os 20 primeiros foram carregados"});
    // The summary is the last line but one, since one more line is written to the history after
    // it.
    EXPECT_EQ(history.lines[history.lines.size() - 2], "05/01/2024 14:03:09 - 20 de 21 tarefas conferidas");
}

// A file carried over from the Windows program holds cp1252: shown readably, kept and run byte for byte.
TEST_F(MainWindowTest, BytesThatAreNotUtf8AreShownAsCp1252AndKeptAsTheyAre) {
    const std::string file = "[MAIN]\nrsyncpath=/usr/bin/rsync\nminttypath=/usr/bin/xterm\n[JOBS]\n"
                             "jobsrc1=/dados/a\xe7\xe3o\njobdest1=/c\xf3pia/\n[RSYNC]\nexcludeexpcount=1\n"
                             "excludeexp0=*.\xe9\n";
    writeSettings(file);
    startForm();
    EXPECT_EQ(cell(1, 1), "/dados/ação");
    EXPECT_EQ(cell(1, 2), "/cópia/");
    EXPECT_EQ(patternEntries(), QStringList{"*.é"});
    // Decoding is for display alone. The cell shows ação, while the model still holds the bytes e7
    // and e3, so a run names the folder exactly as it is on the disk.
    EXPECT_EQ(form->model().jobs().job(1).source, "/dados/a\xe7\xe3o");

    // The UTF-8 a user types beside them is kept as typed.
    find<QLineEdit>("EditExclude")->setText(QStringLiteral("ação"));
    click("ButtonExclude");
    // The file is written during closing, so the checks below would read the old content if the
    // close had been refused.
    ASSERT_TRUE(form->close());
    const std::string saved = savedSettings();
    EXPECT_NE(saved.find("jobsrc1=/dados/a\xe7\xe3o\n"), std::string::npos);
    EXPECT_NE(saved.find("jobdest1=/c\xf3pia/\n"), std::string::npos);
    EXPECT_NE(saved.find("excludeexp0=*.\xe9\n"), std::string::npos);
    // Patterns are numbered from 0 and jobs from 1, so the second pattern becomes excludeexp1. Its
    // ç and ã are two bytes each, in the same file as the single-byte é of excludeexp0.
    EXPECT_NE(saved.find("excludeexp1=a\xc3\xa7\xc3\xa3o\n"), std::string::npos);
}

TEST_F(MainWindowTest, AValueTheFileCannotHoldOffersClosingWithoutSaving) {
    writeSettings("[MAIN]\nrsyncpath=/usr/bin/rsync\n");
    startForm();
    // The pattern goes straight into the model because the window's own add button refuses a line
    // break. The check made when saving is thus reached on its own.
    form->model().appendPattern("duas\nlinhas");
    const std::string before = savedSettings();

    prompter.answerYes = false;
    EXPECT_FALSE(form->close());
    // The message counts patterns from 1 as the user sees the list, although the file's keys count
    // from 0. This failure is put in the question itself, and no error box appears.
    EXPECT_EQ(prompter.questions,
              std::vector<std::string>{"Não foi possível salvar: a expressão de exclusão 1 da "
                                       "lista contém uma quebra de linha. Fechar sem salvar?"});
    prompter.answerYes = true;
    EXPECT_TRUE(form->close());
    // Closing without saving leaves the earlier file whole: the bad value is found before anything
    // is written over it.
    EXPECT_EQ(savedSettings(), before);
    EXPECT_TRUE(prompter.errors.empty());
}

TEST_F(MainWindowTest, LoadsJobsPatternsAndProgramPathsFromTheFile) {
    writeSettings("[MAIN]\r\nlastrun=20/01/2015\r\nrsyncpath=/cygdrive/C/cygwin/bin/rsync.exe\r\n"
                  "minttypath=C:\\cygwin\\bin\\mintty.exe\r\n[JOBS]\r\njobscount=2\r\n"
                  "jobsrc1=/cygdrive/C/Dados\r\njobdest1=/cygdrive/E/Copia/\r\n"
                  "jobsrc2=/cygdrive/C/Fotos\r\njobdest2=/cygdrive/F/\r\n"
                  "[RSYNC]\r\nexcludeexpcount=3\r\nexcludeexp0=*.tmp\r\nexcludeexp1=~*\r\n");
    startForm();

    EXPECT_TRUE(prompter.messages.empty());
    // Two jobs and the title row make 3. The check stops the test on a mismatch, so that no cell
    // of a missing row is read after it.
    ASSERT_EQ(gridRows(), 3);
    EXPECT_EQ(cell(0, 1), "Fonte");
    EXPECT_EQ(cell(1, 0), "Tarefa1");
    EXPECT_EQ(cell(1, 1), "/cygdrive/C/Dados");
    EXPECT_EQ(cell(1, 2), "/cygdrive/E/Copia/");
    EXPECT_EQ(cell(2, 0), "Tarefa2");
    EXPECT_EQ(cell(2, 2), "/cygdrive/F/");
    // With jobs loaded the grid starts on the first job row.
    EXPECT_EQ(find<QTableView>("StringGrid1")->currentIndex().row(), 1);
    // Paths from the file are shown as they were stored. The conversion to the /cygdrive form
    // belongs to picking a path, not to loading one.
    EXPECT_EQ(text("EditRsync"), "/cygdrive/C/cygwin/bin/rsync.exe");
    EXPECT_EQ(text("EditMintty"), "C:\\cygwin\\bin\\mintty.exe");
    // The count asks for three patterns and the file holds two: the third is empty.
    EXPECT_EQ(patternEntries(), (QStringList{"*.tmp", "~*", ""}));
}

// One row of the table further down: the field to double-click, the path style of the window, the
// path the picker hands back and the text the field must show afterwards.
struct PickCase {
    const char* name;
    const char* field;
    PathStyle style;
    const char* picked;
    const char* shown;
};

class PickerBindingTest : public FormTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickerBindingTest, OkShowsThePathInItsFormAndCancelChangesNothing) {
    const PickCase& pick = GetParam();
    startForm(pick.style);
    const QString before = text(pick.field);

    // Answers are used up from the front, one for each dialog opened. The empty one stands for
    // Cancel, so the first double click must leave the field alone and the second must change it.
    pickers.answers = {std::nullopt, QString::fromUtf8(pick.picked)};
    doubleClick(pick.field);
    EXPECT_EQ(text(pick.field), before);
    doubleClick(pick.field);
    EXPECT_EQ(text(pick.field), QString::fromUtf8(pick.shown));

    ASSERT_EQ(pickers.owners.size(), 2u);
    EXPECT_EQ(pickers.owners[0], form.get());
    // An empty queue together with two recorded owners shows that each double click opened exactly
    // one dialog.
    EXPECT_TRUE(pickers.answers.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Fields, PickerBindingTest,
    ::testing::Values(
        PickCase{"SourceCygwin", "EditFonte", PathStyle::Cygwin, "C:\\Dados", "/cygdrive/C/Dados"},
        PickCase{"DestinationCygwin", "EditDestino", PathStyle::Cygwin, "E:\\Copia", "/cygdrive/E/Copia/"},
        PickCase{"DestinationDriveRoot", "EditDestino", PathStyle::Cygwin, "D:\\", "/cygdrive/D/"},
        PickCase{"RsyncCygwin", "EditRsync", PathStyle::Cygwin, "C:\\cygwin\\bin\\rsync.exe",
                 "/cygdrive/C/cygwin/bin/rsync.exe"},
        PickCase{"MinttyUnchanged", "EditMintty", PathStyle::Cygwin, "C:\\cygwin\\bin\\mintty.exe",
                 "C:\\cygwin\\bin\\mintty.exe"},
        PickCase{"SourceNative", "EditFonte", PathStyle::Native, "/home/ana/Dados", "/home/ana/Dados"},
        PickCase{"DestinationNative", "EditDestino", PathStyle::Native, "/media/copia", "/media/copia/"},
        PickCase{"RsyncNative", "EditRsync", PathStyle::Native, "/usr/bin/rsync", "/usr/bin/rsync"}),
    [](const ::testing::TestParamInfo<PickCase>& pick) { return std::string(pick.param.name); });

TEST_F(MainWindowTest, BothFolderPickersAskWithTheSameInstruction) {
    startForm();
    pickers.answers = {std::nullopt, std::nullopt};
    doubleClick("EditFonte");
    doubleClick("EditDestino");
    EXPECT_EQ(pickers.instructions,
              (std::vector<QString>{"Selecione diretorio fonte", "Selecione diretorio fonte"}));
}

TEST_F(MainWindowTest, TheFilePickerStartsFromTheFileChosenLastInEitherField) {
    startForm(PathStyle::Cygwin);
    // The first dialog starts with no file and picks rsync.exe. The second starts there and is
    // cancelled, so the third starts there again and picks mintty.exe, where the fourth starts.
    // The remembered path is the one picked, not the /cygdrive form shown in EditRsync.
    pickers.answers = {"C:\\cygwin\\bin\\rsync.exe", std::nullopt, "D:\\bin\\mintty.exe", std::nullopt};
    doubleClick("EditRsync");
    doubleClick("EditMintty");
    doubleClick("EditMintty");
    doubleClick("EditRsync");

    EXPECT_EQ(pickers.startFiles,
              (std::vector<QString>{"", "C:\\cygwin\\bin\\rsync.exe", "C:\\cygwin\\bin\\rsync.exe",
                                    "D:\\bin\\mintty.exe"}));
    EXPECT_EQ(text("EditRsync"), "/cygdrive/C/cygwin/bin/rsync.exe");
    EXPECT_EQ(text("EditMintty"), "D:\\bin\\mintty.exe");
}

// The settings file's reading gives back at most 2046 characters whole; a longer path would be run on
// what is left of it, another folder. Cygwin's form of a folder is what is kept, and it is longer.
TEST_F(MainWindowTest, APickedPathTheSettingsFileCouldNotGiveBackIsRefusedAndChangesNothing) {
    startForm(PathStyle::Cygwin);
    const std::string fits = "C:\\" + std::string(2046 - std::string("/cygdrive/C/").size(), 'a');
    const std::string folderTooLong = fits + "b";
    const std::string fileTooLong = "C:\\" + std::string(2047, 'c');
    for (const std::string& answer : {folderTooLong, folderTooLong, fileTooLong, fileTooLong, fits})
        pickers.answers.push_back(QString::fromStdString(answer));
    // The order of the double clicks must match the queue: the long folder for both folder fields,
    // the long file for both program fields, and the fitting folder last, for the source.
    doubleClick("EditFonte");
    doubleClick("EditDestino");
    doubleClick("EditRsync");
    doubleClick("EditMintty");
    doubleClick("EditFonte");

    EXPECT_EQ(text("EditDestino"), "[destino]");
    EXPECT_EQ(text("EditRsync"), "[...]");
    // The limit itself is still accepted: 2046 passes and 2047 does not.
    EXPECT_EQ(text("EditFonte").size(), 2046);
    const std::string tooLong =
        " caracteres, mais do que os 2046 que o arquivo de configurações guarda e não pode ser usado.";
    // The same folder counts 2047 as source and 2048 as destination, because of the closing slash.
    // Both files count 2050: for rsync the picked path is measured, since its /cygdrive form would
    // have 2059.
    EXPECT_EQ(prompter.messages, (std::vector<std::string>{"Caminho rsync não configurado ainda",
                                                           "O caminho escolhido tem 2047" + tooLong,
                                                           "O caminho escolhido tem 2048" + tooLong,
                                                           "O caminho escolhido tem 2050" + tooLong,
                                                           "O caminho escolhido tem 2050" + tooLong}));
}

// A job moves to a new drive by picking its destination again: the next run takes that drive as it is.
TEST_F(MainWindowTest, APickedDestinationIsTakenAsItIsAtItsNextRun) {
    startForm(PathStyle::Native);
    pickers.answers = {std::nullopt, "/media/nova/copia", "/home/ana/docs"};
    doubleClick("EditDestino");
    doubleClick("EditDestino");
    doubleClick("EditFonte");

    EXPECT_EQ(text("EditDestino"), "/media/nova/copia/");
    // Only the accepted destination is forgotten, once and without the closing slash that the
    // field shows. The cancelled dialog and the picked source leave the list as it is.
    EXPECT_EQ(drives.forgotten, (std::vector<std::string>{"/media/nova/copia"}));
}

TEST_F(MainWindowTest, APickedPathWithALineBreakIsRefusedAndChangesNothing) {
    startForm(PathStyle::Native);
    // Both kinds of line break are tried, a lone \n and \r\n. The last dialog is cancelled and is
    // opened just to see which file it starts from.
    pickers.answers = {"/home/ana/a\nb", "/usr/bin/rs\r\nync", std::nullopt};
    doubleClick("EditFonte");
    doubleClick("EditRsync");
    doubleClick("EditMintty");

    EXPECT_EQ(text("EditFonte"), "[fonte]");
    EXPECT_EQ(text("EditRsync"), "[...]");
    EXPECT_EQ(prompter.messages, (std::vector<std::string>{"Caminho rsync não configurado ainda",
                                                           kPathHoldsLineBreak, kPathHoldsLineBreak}));
    // The refused file is not remembered as the dialog's last one.
    EXPECT_EQ(pickers.startFiles, (std::vector<QString>{"", ""}));
}

TEST_F(MainWindowTest, AddingAndRemovingJobsThroughTheWindow) {
    startForm(PathStyle::Native);
    // Drops the warning of the start, so that the comparison below sees only what the button
    // caused.
    prompter.messages.clear();

    click("ButtonAddJob");
    EXPECT_EQ(prompter.messages, std::vector<std::string>{"Fonte não selecionada"});
    EXPECT_EQ(gridRows(), 1);

    // Three sources but one destination: adding a job resets the source field and keeps the
    // destination, so the second and third jobs need only a new source.
    pickers.answers = {"/dados/a", "/copia", "/dados/b", "/dados/c"};
    doubleClick("EditFonte");
    doubleClick("EditDestino");
    click("ButtonAddJob");
    EXPECT_EQ(find<QStatusBar>("StatusBar1")->currentMessage(), "Adicionado Tarefa1");
    EXPECT_EQ(text("EditFonte"), "[fonte]");
    EXPECT_EQ(text("EditDestino"), "/copia/");
    doubleClick("EditFonte");
    click("ButtonAddJob");
    doubleClick("EditFonte");
    click("ButtonAddJob");
    ASSERT_EQ(gridRows(), 4);
    EXPECT_EQ(cell(3, 0), "Tarefa3");
    EXPECT_EQ(cell(3, 1), "/dados/c");
    EXPECT_EQ(cell(3, 2), "/copia/");
    EXPECT_EQ(find<QStatusBar>("StatusBar1")->currentMessage(), "Adicionado Tarefa3");

    // The user selects row 2; a right click on row 3 to open the menu leaves row 2 current.
    auto* grid = find<QTableView>("StringGrid1");
    // visualRect gives positions inside the viewport, so the events go to the viewport and not to
    // the grid. Row 2 is the second job, as row 0 holds the titles.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(2, 1)).center());
    QTest::mousePress(grid->viewport(), Qt::RightButton, {},
                      grid->visualRect(grid->model()->index(3, 1)).center());
    QTest::mouseRelease(grid->viewport(), Qt::RightButton, {},
                        grid->visualRect(grid->model()->index(3, 1)).center());
    EXPECT_EQ(grid->currentIndex().row(), 2);
    // The removal works on the current row, which is why the right click must not move it.
    // Otherwise the menu would clear row 3.
    trigger("RemoverTrabalho1");

    // Removing empties the row in place. The grid keeps its 4 rows and Tarefa3 keeps its number
    // and position, so the numbers of later jobs do not shift.
    ASSERT_EQ(gridRows(), 4);
    EXPECT_EQ(cell(2, 0), "");
    EXPECT_EQ(cell(2, 1), "");
    EXPECT_EQ(cell(2, 2), "");
    EXPECT_EQ(cell(1, 0), "Tarefa1");
    EXPECT_EQ(cell(3, 0), "Tarefa3");
}

TEST_F(MainWindowTest, TheTitleRowCannotBeSelectedOrRemoved) {
    startForm();
    auto* grid = find<QTableView>("StringGrid1");
    for (int column = 0; column < 3; ++column)
        EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, column)) & Qt::ItemIsSelectable);

    // Clicks on a title and then asks for removal. The titles must survive, since they live in the
    // same grid as the jobs and a removal blanks the cells of its row.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 1)).center());
    trigger("RemoverTrabalho1");
    EXPECT_EQ(cell(0, 0), "Cronograma");
    EXPECT_EQ(cell(0, 2), "Destino");
}

TEST_F(MainWindowTest, AddingAndRemovingPatternsThroughTheWindow) {
    startForm();
    auto* edit = find<QLineEdit>("EditExclude");
    QTest::keyClicks(edit, "*.tmp");
    click("ButtonExclude");
    EXPECT_EQ(edit->text(), "");
    // The field was emptied by the first add, so this click has nothing to add. Three spaces do
    // count as a pattern, which means the text is not trimmed.
    click("ButtonExclude");
    QTest::keyClicks(edit, "   ");
    click("ButtonExclude");
    QTest::keyClicks(edit, "~*");
    click("ButtonExclude");
    EXPECT_EQ(patternEntries(), (QStringList{"*.tmp", "   ", "~*"}));

    // A click on the add button selects nothing in the list, so the removal has no entry to work
    // on.
    trigger("RemoverItem1");
    EXPECT_EQ(patternEntries(), (QStringList{"*.tmp", "   ", "~*"}));

    auto* list = find<QListView>("ListBoxExclude");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(1, 0)).center());
    // Unlike the job grid, the list closes the gap: the third entry moves up to second place.
    trigger("RemoverItem1");
    EXPECT_EQ(patternEntries(), (QStringList{"*.tmp", "~*"}));
    // Nothing is selected after a removal, so a second one does nothing.
    trigger("RemoverItem1");
    EXPECT_EQ(patternEntries(), (QStringList{"*.tmp", "~*"}));
}

TEST_F(MainWindowTest, APatternWithALineBreakIsRefusedAndKeptInItsField) {
    startForm();
    prompter.messages.clear();
    find<QLineEdit>("EditExclude")->setText("a\nb");
    click("ButtonExclude");
    EXPECT_TRUE(patternEntries().isEmpty());
    // Exactly one message and no entry: the text is refused as a whole and not cut at the break.
    EXPECT_EQ(prompter.messages, std::vector<std::string>{kPatternHoldsLineBreak});
}

TEST_F(MainWindowTest, TheCheckBoxesAreTheRunOptions) {
    startForm();
    QTest::mouseClick(find<QCheckBox>("CheckBoxSilent"), Qt::LeftButton);
    EXPECT_TRUE(form->model().silent());
    EXPECT_FALSE(form->model().shutdownWhenDone());
    QTest::mouseClick(find<QCheckBox>("CheckBoxShudwon"), Qt::LeftButton);
    EXPECT_TRUE(form->model().shutdownWhenDone());

    // The other direction: a change made in the model must reach the box. Above, the clicks
    // carried the change from the box to the model.
    form->model().setSilent(false);
    EXPECT_FALSE(find<QCheckBox>("CheckBoxSilent")->isChecked());
}

TEST_F(MainWindowTest, SobreShowsTheAboutText) {
    startForm();
    prompter.messages.clear();
    trigger("Sobre1");
    EXPECT_EQ(prompter.messages,
              std::vector<std::string>{
                  "Interface simples de sincronismo de pasta - Data lançamento 20 janeiro 2015"});
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainWindowTest, SairSavesAndClosesTheWindow) {
    startForm(PathStyle::Native);
    pickers.answers = {"/dados", "/copia"};
    doubleClick("EditFonte");
    doubleClick("EditDestino");
    click("ButtonAddJob");

    // Leaving through the menu takes the same way as closing the window, with the same saving.
    trigger("Sair1");

    EXPECT_FALSE(form->isVisible());
    const std::string saved = savedSettings();
    // The fixed clock's day is written as day/month/year, here 5 January 2024.
    EXPECT_NE(saved.find("lastrun=05/01/2024"), std::string::npos) << saved;
    EXPECT_NE(saved.find("jobsrc1=/dados"), std::string::npos) << saved;
    EXPECT_NE(saved.find("jobdest1=/copia/"), std::string::npos) << saved;
    EXPECT_NE(saved.find("jobscount=1"), std::string::npos) << saved;
}

// A read-only file or a link into a missing folder: the error box, then the way out the user chooses.
TEST_F(MainWindowTest, AWindowWhoseSaveIsRefusedClosesWithoutSavingOnlyWhenTheUserSaysSo) {
    MemorySettingsFile readOnly;
    readOnly.refuseWrites = true;
    // The window works on this very object, so changing refuseWrites later changes the outcome of
    // its next save.
    startForm(readOnly);

    prompter.answerYes = false;
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    trigger("Sair1");
    EXPECT_TRUE(form->isVisible());
    // One error and one question for each refused attempt: the first from close(), the second from
    // the menu action. The round brackets build a list of two equal texts.
    EXPECT_EQ(prompter.errors, std::vector<std::string>(2, "Unable to write to /home/ana/quelvano.ini."));
    EXPECT_EQ(prompter.questions, std::vector<std::string>(2, "Fechar sem salvar?"));

    readOnly.refuseWrites = false;
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    // Only the write that went through is counted, not the two refused ones. The question count
    // stays at 2, as a save that works asks nothing.
    EXPECT_EQ(readOnly.replaceCount, 1);
    EXPECT_EQ(prompter.questions.size(), 2u);

    MemorySettingsFile stillReadOnly;
    stillReadOnly.refuseWrites = true;
    // The first window goes before the second is made. The prompter stays with the fixture, which
    // is why its errors add up to 2 + 1 = 3 below.
    form.reset();
    startForm(stillReadOnly);
    prompter.answerYes = true;
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(prompter.errors.size(), 3u);
    EXPECT_EQ(stillReadOnly.replaceCount, 0);
}

// A program folder that even root cannot write: a tmpfs mounted over a folder of the test, given its files,
// then remounted read-only, and unmounted at the end. Without the right to mount, the test is skipped.
class ReadOnlyProgramFolder {
public:
    // Works in two steps, each of which may fail without an exception. The caller has to ask
    // ready() before relying on the folder.
    ReadOnlyProgramFolder(std::filesystem::path folder, const std::string& settings)
        : m_folder(std::move(folder)) {
        std::filesystem::create_directories(m_folder);
        if (::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, "size=1m") != 0)
            return;
        // Noted before the remount, so that the destructor also unmounts when the second step
        // fails.
        m_mounted = true;
        // The stream is a temporary and is closed at the end of this statement. That matters for
        // the next one, as a file system with a file open for writing cannot be remounted
        // read-only.
        std::ofstream(m_folder / "quelvano.ini", std::ios::binary) << settings;
        m_readOnly = ::mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    ~ReadOnlyProgramFolder() {
        // If the mount is still in use, the lazy form takes it out of the folder tree at once and
        // finishes when the last use ends. A mount left behind would get in the way of deleting
        // the test's folder.
        if (m_mounted && ::umount(m_folder.c_str()) != 0)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same folder a second time.
    ReadOnlyProgramFolder(const ReadOnlyProgramFolder&) = delete;
    ReadOnlyProgramFolder& operator=(const ReadOnlyProgramFolder&) = delete;

    bool ready() const { return m_readOnly; }
    // This names a path in the folder, but no program file is created there. The lookup of the
    // settings is given this path to find the folder.
    std::filesystem::path program() const { return m_folder / "quelvano"; }
    std::filesystem::path settings() const { return m_folder / "quelvano.ini"; }

private:
    std::filesystem::path m_folder;
    bool m_mounted = false;
    bool m_readOnly = false;
};

// Reads in binary, so that \r\n and other bytes compare exactly. A file that cannot be opened
// gives an empty text.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Points XDG_CONFIG_HOME elsewhere for one test.
class ConfigHome {
public:
    // The old value is copied before setenv, since the pointer from getenv may not hold after the
    // variable changes.
    explicit ConfigHome(const std::filesystem::path& folder) {
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            m_old = old;
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    ~ConfigHome() {
        if (m_old)
            ::setenv("XDG_CONFIG_HOME", m_old->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    ConfigHome(const ConfigHome&) = delete;
    ConfigHome& operator=(const ConfigHome&) = delete;

private:
    // Empty when the variable was not set at all, which differs from being set to an empty text.
    // The destructor removes the variable in the first case and restores it in the second.
    std::optional<std::string> m_old;
};

const std::string kSettingsBesideTheProgram =
    "[MAIN]\r\nrsyncpath=/usr/bin/rsync\r\nminttypath=/usr/bin/xterm\r\n"
    "[JOBS]\r\njobsrc1=/dados\r\njobdest1=/copia/\r\n";

TEST_F(MainWindowTest, SettingsBesideAReadOnlyProgramAreShownAndSavedToTheUsersFile) {
    const std::filesystem::path root = folder.path().toStdString();
    ReadOnlyProgramFolder program(root / "bin", kSettingsBesideTheProgram);
    if (!program.ready())
        GTEST_SKIP() << "cannot mount a read-only tmpfs here";
    // Must come before settingsPlace, whose answer depends on this variable.
    ConfigHome config(root / "config");
    const std::filesystem::path own = root / "config" / "quelvano.ini";

    const SettingsPlace place = settingsPlace(program.program());
    // The user's folder is chosen for writing, and the file beside the program is named as the
    // source to carry over. These checks stop the test early, because the window below is built on
    // both paths.
    ASSERT_EQ(place.file, own);
    ASSERT_EQ(place.carriedFrom, program.settings());
    DiskSettingsFile file(place.file, place.carriedFrom);
    // Set before the start, because the status bar text about the new place is shown during it.
    settingsMovedTo = place.file.string();
    startForm(file);

    EXPECT_EQ(prompter.messages, std::vector<std::string>{});
    EXPECT_EQ(cell(1, 1), "/dados");
    EXPECT_EQ(text("EditRsync"), "/usr/bin/rsync");
    EXPECT_EQ(find<QStatusBar>("StatusBar1")->currentMessage(),
              QString::fromStdString("As configurações agora ficam em " + own.string()));

    EXPECT_TRUE(form->close());
    const std::string saved = fileText(own);
    // The line ends come over with the content: the carried file uses \r\n and so does the saved
    // one.
    EXPECT_NE(saved.find("jobsrc1=/dados\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("rsyncpath=/usr/bin/rsync\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("lastrun=05/01/2024\r\n"), std::string::npos) << saved;
    EXPECT_EQ(fileText(program.settings()), kSettingsBesideTheProgram);

    // The next start reads the user's file, and says nothing more about it.
    EXPECT_EQ(settingsPlace(program.program()).carriedFrom, std::filesystem::path());
}

TEST_F(MainWindowTest, WhereNeitherPlaceCanBeWrittenClosingNamesTheFileBesideTheProgramAndAsks) {
    const std::filesystem::path root = folder.path().toStdString();
    ReadOnlyProgramFolder program(root / "bin", kSettingsBesideTheProgram);
    if (!program.ready())
        GTEST_SKIP() << "cannot mount a read-only tmpfs here";
    // The configuration folder would be made inside a file, which fails for any user.
    std::ofstream(root / "file") << "x";
    ConfigHome config(root / "file" / "config");

    const SettingsPlace place = settingsPlace(program.program());
    // With no usable folder for the user, the choice falls back to the file beside the program,
    // although it cannot be written. Loading still works, and the refusal shows up at closing.
    ASSERT_EQ(place.file, program.settings());
    ASSERT_EQ(place.carriedFrom, std::filesystem::path());
    DiskSettingsFile file(place.file, place.carriedFrom);
    startForm(file);
    EXPECT_EQ(cell(1, 1), "/dados");

    prompter.answerYes = false;
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(prompter.errors,
              std::vector<std::string>{"Unable to write to " + program.settings().string() + "."});
    EXPECT_EQ(prompter.questions, std::vector<std::string>{"Fechar sem salvar?"});
    EXPECT_EQ(fileText(program.settings()), kSettingsBesideTheProgram);
    EXPECT_EQ(fileText(root / "file"), "x");
    // The window belongs to the fixture and would outlive the local file object and the mount. It
    // is destroyed here while both still exist.
    form.reset();
}

// A picker that fails as no handler expects.
class FailingPickers : public FakePickers {
public:
    // The exception is thrown inside the handling of a double click. Qt does not support
    // exceptions passing through its event handling, so the window has to catch it before
    // returning.
    std::optional<QString> pickFolder(QWidget*, const QString&) override {
        throw std::runtime_error("O seletor falhou");
    }
};

TEST(MainWindowErrorTest, AnUnexpectedErrorEndsOnlyItsHandlerAndShowsTheErrorBox) {
    // This test has no fixture and puts the parts together by hand. The window is declared after
    // the fakes, pickers and file, so it is destroyed before them.
    RunFakesWith<EventLoopStarter> fakes;
    fakes.pathStyle = PathStyle::Native;
    FailingPickers pickers;
    MemorySettingsFile file;
    TForm1 form(FormSeams{.run = fakes.seams(), .settingsFile = file}, pickers);
    RecordingPrompter& prompter = fakes.prompter;

    QTest::mouseDClick(form.findChild<QLineEdit*>("EditFonte"), Qt::LeftButton);
    // The box shows the exception's own text with a full stop added: "O seletor falhou" becomes "O
    // seletor falhou."
    EXPECT_EQ(prompter.errors, std::vector<std::string>{"O seletor falhou."});
    EXPECT_EQ(form.findChild<QLineEdit*>("EditFonte")->text(), "[fonte]");

    // Another action still works after the failure, so the error ended one handler and not the
    // window.
    form.findChild<QAction*>("Sobre1")->trigger();
    EXPECT_EQ(prompter.messages.back(), kAboutText);
}

} // namespace
} // namespace quelvano::test
