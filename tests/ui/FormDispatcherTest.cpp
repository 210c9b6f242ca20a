/*
 * Sends control events by name through a FormDispatcher that joins real form handlers to a fake
 * window and the fixture's recording prompter, then checks the model, the window's fields and the
 * messages. A test sets what the window will answer (a path, a text, a tick, a row) before it
 * dispatches, because that answer is read during the call. A bound event makes dispatch return
 * true even when the input is refused or a dialog throws, so the outcome is checked apart from the
 * return value; false means that nothing is bound.
 */
#include "ui/FormDispatcher.h"

#include "HandlersFixture.h"
#include "ui/FormWindow.h"

#include <map>
#include <stdexcept>

namespace quelvano::test {
namespace {

using Lines = std::vector<std::string>;

// A window whose pickers, fields and grid the test sets beforehand; none of its text is out of reach
// unless the test says so.
class FakeWindow : public FormWindow {
public:
    std::optional<std::string> pickFolder() override {
        // Tested ahead of picked, so a test can set both and prove that a path is not used once
        // the dialog has thrown.
        if (pickerFails)
            throw std::runtime_error("the folder dialog could not open");
        return picked;
    }
    std::optional<std::string> pickFile(const std::string& lastPicked) override {
        // Recorded before the answer is given, so a cancelled dialog leaves its starting place
        // here too.
        fileDialogsStartedAt.push_back(lastPicked);
        return picked;
    }
    std::optional<int> currentJobRow() const override { return jobRow; }
    std::optional<std::size_t> selectedPattern() const override { return pattern; }
    // A control the test did not set makes at() throw std::out_of_range, so reading the wrong box
    // fails the test instead of passing as unticked.
    bool isChecked(std::string_view control) const override { return checked.at(std::string(control)); }
    std::optional<std::string> fieldText(std::string_view control) const override {
        // Checked before the lookup: nullopt means the field's text cannot be handed over, which
        // differs from an empty field.
        if (unreadable)
            return std::nullopt;
        return fields.at(std::string(control));
    }
    void setFieldText(std::string_view control, const std::string& text) override {
        fields[std::string(control)] = text;
    }
    void clearField(std::string_view control) override { fields[std::string(control)].clear(); }
    void copyToClipboard(const std::string& text) override { clipboard = text; }
    void openScheduleBox(FormHandlers&) override { ++scheduleBoxes; }
    // The box is shown what the handlers give it, and OK is pressed on what the test typed, if anything.
    void openRemoteBox(FormHandlers& handlers) override {
        // The entry is recorded before OK is played, so it shows what the form held when the box
        // opened. The result of remoteTyped is dropped; a refusal can be seen only through the
        // prompter and the model.
        remoteBoxShown.push_back(handlers.remoteEntryToShow());
        if (typedInRemoteBox)
            handlers.remoteTyped(*typedInRemoteBox);
    }
    void close() override { ++closes; }

    std::optional<std::string> picked;
    bool pickerFails = false;
    std::vector<std::string> fileDialogsStartedAt;
    std::optional<int> jobRow;
    std::optional<std::size_t> pattern;
    std::map<std::string, bool> checked;
    std::map<std::string, std::string> fields;
    bool unreadable = false;
    std::string clipboard;
    int scheduleBoxes = 0;
    std::optional<RemoteEntry> typedInRemoteBox;
    std::vector<RemoteEntry> remoteBoxShown;
    int closes = 0;
};

class FormDispatcherTest : public HandlersTest {
protected:
    void SetUp() override {
        // form is null until startForm builds it, so the dispatcher can be made only afterwards. A
        // test that calls startForm again needs a new dispatcher for the new form.
        startForm();
        dispatcher = std::make_unique<FormDispatcher>(*form, window, prompter);
    }

    // Declared before the dispatcher that is given it, so it is destroyed after it.
    FakeWindow window;
    std::unique_ptr<FormDispatcher> dispatcher;
};

TEST_F(FormDispatcherTest, EachPickerFieldFillsItsOwnPlace) {
    // The folder and file dialogs share this one answer, so it is set anew before each event.
    window.picked = "C:\\Novo";
    ASSERT_TRUE(dispatcher->dispatch("EditFonte", FormEvent::DoubleClick));
    window.picked = "E:\\Copia";
    ASSERT_TRUE(dispatcher->dispatch("EditDestino", FormEvent::DoubleClick));
    window.picked = "C:\\cygwin64\\bin\\rsync.exe";
    ASSERT_TRUE(dispatcher->dispatch("EditRsync", FormEvent::DoubleClick));
    window.picked = "C:\\cygwin64\\bin\\mintty.exe";
    ASSERT_TRUE(dispatcher->dispatch("EditMintty", FormEvent::DoubleClick));

    // Each place keeps its own form of path. The source gets no closing slash, so rsync copies the
    // folder itself, while E:\Copia gains one as a destination. The rsync program is turned into a
    // /cygdrive path, but the terminal's stays a Windows path.
    EXPECT_EQ(form->model().pendingSource(), "/cygdrive/C/Novo");
    EXPECT_EQ(form->model().pendingDestination(), "/cygdrive/E/Copia/");
    EXPECT_EQ(form->model().rsyncPath(), "/cygdrive/C/cygwin64/bin/rsync.exe");
    EXPECT_EQ(form->model().terminalPath(), "C:\\cygwin64\\bin\\mintty.exe");
    // The second file dialog opens where the first one's choice was.
    EXPECT_EQ(window.fileDialogsStartedAt, (Lines{"", "C:\\cygwin64\\bin\\rsync.exe"}));
}

TEST_F(FormDispatcherTest, ACancelledOrFailingPickerChangesNothing) {
    const std::string source = form->model().pendingSource();
    // picked is still unset here, which stands for a cancelled dialog.
    ASSERT_TRUE(dispatcher->dispatch("EditFonte", FormEvent::DoubleClick));
    window.pickerFails = true;
    window.picked = "C:\\Outro";
    ASSERT_TRUE(dispatcher->dispatch("EditFonte", FormEvent::DoubleClick));

    EXPECT_EQ(form->model().pendingSource(), source);
    // The one error comes from the dialog that threw; cancelling is silent.
    EXPECT_EQ(prompter.errors.size(), 1U);
}

TEST_F(FormDispatcherTest, ATakenPatternEmptiesItsFieldAndARefusedOneStaysForMending) {
    window.fields["EditExclude"] = "*.tmp";
    ASSERT_TRUE(dispatcher->dispatch("ButtonExclude", FormEvent::Click));
    EXPECT_EQ(form->model().patterns(), Lines{"*.tmp"});
    EXPECT_EQ(window.fields["EditExclude"], "");

    // A line break inside the pattern is what gets it refused.
    window.fields["EditExclude"] = "a\nb";
    ASSERT_TRUE(dispatcher->dispatch("ButtonExclude", FormEvent::Click));
    EXPECT_EQ(form->model().patterns(), Lines{"*.tmp"});
    EXPECT_EQ(window.fields["EditExclude"], "a\nb");
    // A count of one also shows that the accepted pattern raised no message.
    EXPECT_EQ(prompter.messages.size(), 1U);
}

TEST_F(FormDispatcherTest, APatternTheProgramsTextCannotHoldIsRefusedWithTheReason) {
    window.fields["EditExclude"] = "relatório*";
    // The field does hold text, but fieldText now answers nullopt. The handler must report that
    // and leave the field alone, not treat it as empty.
    window.unreadable = true;
    ASSERT_TRUE(dispatcher->dispatch("ButtonExclude", FormEvent::Click));

    EXPECT_EQ(form->model().patterns(), Lines{});
    EXPECT_EQ(prompter.messages, Lines{kPatternOutsideCodePage});
    EXPECT_EQ(window.fields["EditExclude"], "relatório*");
}

TEST_F(FormDispatcherTest, TheLixeiraDaysTakeATypedNumberAndShowTheKeptOneOnLeaving) {
    window.fields["EditLixeiraDias"] = "45";
    ASSERT_TRUE(dispatcher->dispatch("EditLixeiraDias", FormEvent::Change));
    EXPECT_EQ(form->model().lixeiraDays(), 45);

    // "4x" is not a whole number, so Change leaves the model at 45, and Exit then writes 45 over
    // what was typed.
    window.fields["EditLixeiraDias"] = "4x";
    ASSERT_TRUE(dispatcher->dispatch("EditLixeiraDias", FormEvent::Change));
    ASSERT_TRUE(dispatcher->dispatch("EditLixeiraDias", FormEvent::Exit));
    EXPECT_EQ(window.fields["EditLixeiraDias"], "45");
}

TEST_F(FormDispatcherTest, TheTickBoxesSetTheirOwnOptions) {
    // The values differ between boxes so that a crossed binding shows. A false could also be an
    // option's starting value, so the second round flips the first two boxes and checks both
    // directions.
    window.checked = {{"CheckBoxShudwon", true}, {"CheckBoxSilent", false}, {"CheckBoxLixeira", true}};
    for (const char* box : {"CheckBoxShudwon", "CheckBoxSilent", "CheckBoxLixeira"})
        ASSERT_TRUE(dispatcher->dispatch(box, FormEvent::Toggle));
    EXPECT_TRUE(form->model().shutdownWhenDone());
    EXPECT_FALSE(form->model().silent());
    EXPECT_TRUE(form->model().keepsReplaced());

    window.checked = {{"CheckBoxShudwon", false}, {"CheckBoxSilent", true}, {"CheckBoxLixeira", true}};
    ASSERT_TRUE(dispatcher->dispatch("CheckBoxShudwon", FormEvent::Toggle));
    ASSERT_TRUE(dispatcher->dispatch("CheckBoxSilent", FormEvent::Toggle));
    EXPECT_FALSE(form->model().shutdownWhenDone());
    EXPECT_TRUE(form->model().silent());
}

TEST_F(FormDispatcherTest, TheJobsMenuActsOnTheGridsCurrentRow) {
    // Grid rows count from 1 like the jobs in the settings file, so row 2 is the Fotos job and row
    // 1 the Dados job.
    window.jobRow = 2;
    ASSERT_TRUE(dispatcher->dispatch("CopiarComando1", FormEvent::Click));
    EXPECT_NE(window.clipboard.find("/cygdrive/C/Fotos"), std::string::npos) << window.clipboard;
    EXPECT_EQ(window.clipboard.find("/cygdrive/C/Dados"), std::string::npos) << window.clipboard;

    ASSERT_TRUE(dispatcher->dispatch("RemoverTrabalho1", FormEvent::Click));
    // A removed job leaves its row blank.
    EXPECT_TRUE(form->model().jobs().job(2).isBlank());
    // The other job keeps its number: removal blanks a row and does not move its neighbours.
    EXPECT_EQ(form->model().jobs().job(1).source, "/cygdrive/C/Dados");
}

TEST_F(FormDispatcherTest, TheRemoteButtonOpensTheBoxWhoseOkFillsTheChosenField) {
    window.typedInRemoteBox = RemoteEntry{.side = RemoteEntry::Side::Source,
                                          .kind = RemoteEntry::Kind::Ssh,
                                          .machine = "nas",
                                          .user = "ana",
                                          .port = "2222",
                                          .module = "",
                                          .folder = "/dados/"};
    // The whole exchange happens inside this call: the fake box opens, calls remoteTyped and
    // returns.
    ASSERT_TRUE(dispatcher->dispatch("ButtonRemoto", FormEvent::Click));
    EXPECT_EQ(form->model().pendingSource(), "ana@nas:/dados/");
    EXPECT_EQ(form->model().pendingSshPort(), 2222);

    // Opened again, the box shows the remote folder the source field now holds.
    window.typedInRemoteBox.reset();
    ASSERT_TRUE(dispatcher->dispatch("ButtonRemoto", FormEvent::Click));
    ASSERT_EQ(window.remoteBoxShown.size(), 2U);
    // The first box was recorded before its OK, when the form had no remote folder to show.
    EXPECT_EQ(window.remoteBoxShown[0].machine, "");
    EXPECT_EQ(window.remoteBoxShown[1].side, RemoteEntry::Side::Source);
    EXPECT_EQ(window.remoteBoxShown[1].machine, "nas");
    EXPECT_EQ(window.remoteBoxShown[1].user, "ana");
    EXPECT_EQ(window.remoteBoxShown[1].port, "2222");
    EXPECT_EQ(window.remoteBoxShown[1].folder, "/dados/");
}

TEST_F(FormDispatcherTest, AnEventTheTableDoesNotBindDoesNothing) {
    // Three kinds of miss: a button with the wrong event, a field that is read only when its
    // button is clicked, and a label.
    EXPECT_FALSE(dispatcher->dispatch("ButtonAddJob", FormEvent::DoubleClick));
    EXPECT_FALSE(dispatcher->dispatch("EditExclude", FormEvent::Change));
    EXPECT_FALSE(dispatcher->dispatch("Label1", FormEvent::Click));
    EXPECT_EQ(window.closes, 0);
    EXPECT_EQ(prompter.messages, Lines{});
}

} // namespace
} // namespace quelvano::test
