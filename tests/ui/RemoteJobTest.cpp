/*
 * Follows a remote address from the typed entry to the added job and the saved settings, using the
 * handlers directly with no window. remoteTyped checks one entry and fills the pending source or
 * destination along with the pending SSH port; ButtonAddJobClick then checks the pair and adds the
 * job. The fixture loads two jobs, so the first one added is row 3, and a count still at 2 means
 * it was refused.
 */
#include "HandlersFixture.h"

namespace quelvano::test {
namespace {

using Lines = std::vector<std::string>;

// The "Remoto…" box's OK, as both windows call it: the address goes into the chosen field, the port into
// the job that "Adicionar" then adds, and the settings file keeps both.
class RemoteJobTest : public HandlersTest {
protected:
    // Machine, user and folder are fixed, so a valid entry always gives "ana@nas:/bk/". The port
    // is text, as typed, and an empty one means no port.
    static RemoteEntry sshEntry(RemoteEntry::Side side, std::string port) {
        return {.side = side,
                .kind = RemoteEntry::Kind::Ssh,
                .machine = "nas",
                .user = "ana",
                .port = std::move(port),
                .module = "",
                .folder = "/bk/"};
    }
};

TEST_F(RemoteJobTest, TheAddressAndPortReachTheAddedJobAndTheSavedFile) {
    startForm();
    form->sourcePicked("C:\\Fotos");
    ASSERT_TRUE(form->remoteTyped(sshEntry(RemoteEntry::Side::Destination, "2222")));
    EXPECT_EQ(form->model().pendingDestination(), "ana@nas:/bk/");
    form->ButtonAddJobClick();

    EXPECT_EQ(prompter.messages, Lines{});
    ASSERT_EQ(form->model().jobs().jobRowCount(), 3);
    const Job& job = form->model().jobs().job(3);
    EXPECT_EQ(job.source, "/cygdrive/C/Fotos");
    EXPECT_EQ(job.destination, "ana@nas:/bk/");
    EXPECT_EQ(job.sshPort, 2222);

    // Closing the form writes the settings, so it must come before the file is read. The file had
    // contents from the start; only the new keys prove the write.
    ASSERT_TRUE(form->FormClose());
    ASSERT_TRUE(settingsFile.bytes);
    EXPECT_NE(settingsFile.bytes->find("jobdest3=ana@nas:/bk/"), std::string::npos) << *settingsFile.bytes;
    EXPECT_NE(settingsFile.bytes->find("jobport3=2222"), std::string::npos) << *settingsFile.bytes;
}

// The destination stays for the next source, and so does the port it is reached on.
TEST_F(RemoteJobTest, TheNextSourceIntoTheSameRemoteDestinationKeepsItsPort) {
    startForm();
    ASSERT_TRUE(form->remoteTyped(sshEntry(RemoteEntry::Side::Destination, "2222")));
    form->sourcePicked("C:\\Fotos");
    form->ButtonAddJobClick();
    // Only the source is picked again; the destination and port are left from the first job.
    form->sourcePicked("C:\\Musicas");
    form->ButtonAddJobClick();
    ASSERT_EQ(form->model().jobs().jobRowCount(), 4);
    EXPECT_EQ(form->model().jobs().job(4).destination, "ana@nas:/bk/");
    EXPECT_EQ(form->model().jobs().job(4).sshPort, 2222);
}

TEST_F(RemoteJobTest, ALocalFolderPickedInPlaceOfTheRemoteOneLeavesNoPortBehind) {
    startForm();
    ASSERT_TRUE(form->remoteTyped(sshEntry(RemoteEntry::Side::Source, "2222")));
    // Replaces the remote source, the only side that used port 2222, so the pending port must go
    // with it.
    form->sourcePicked("C:\\Fotos");
    form->destinationPicked("G:\\Copia");
    form->ButtonAddJobClick();
    ASSERT_EQ(form->model().jobs().jobRowCount(), 3);
    EXPECT_EQ(form->model().jobs().job(3).sshPort, 0);
}

TEST_F(RemoteJobTest, ARefusedEntryIsToldAndChangesNothing) {
    startForm();
    form->sourcePicked("C:\\Fotos");
    form->destinationPicked("G:\\Copia");
    RemoteEntry entry = sshEntry(RemoteEntry::Side::Destination, "70000");
    EXPECT_FALSE(form->remoteTyped(entry));
    // Clears the bad port so that the second refusal can come only from the machine name.
    entry.port = "";
    entry.machine = "-oProxyCommand=x";
    EXPECT_FALSE(form->remoteTyped(entry));

    EXPECT_EQ(prompter.messages, (Lines{"A porta deve ser um número de 1 a 65535, ou ficar em branco.",
                                        "O nome da máquina não pode começar com \"-\"."}));
    EXPECT_EQ(form->model().pendingSource(), "/cygdrive/C/Fotos");
    EXPECT_EQ(form->model().pendingDestination(), "/cygdrive/G/Copia/");
    // Neither the refused 70000 nor part of the refused address was kept.
    EXPECT_EQ(form->model().pendingSshPort(), 0);
}

// rsync copies between this computer and another, never between two others.
TEST_F(RemoteJobTest, AJobWithBothSidesRemoteIsNotAdded) {
    startForm();
    ASSERT_TRUE(form->remoteTyped(sshEntry(RemoteEntry::Side::Source, "")));
    RemoteEntry destination = sshEntry(RemoteEntry::Side::Destination, "");
    destination.machine = "outra";
    // Each entry is valid alone and is accepted; the pair is refused only when the job is added.
    ASSERT_TRUE(form->remoteTyped(destination));
    form->ButtonAddJobClick();
    EXPECT_EQ(prompter.messages,
              Lines{"A tarefa não foi adicionada: origem e destino ficam em outras máquinas; o "
                    "rsync copia entre este computador e outro."});
    EXPECT_EQ(form->model().jobs().jobRowCount(), 2);
}

} // namespace
} // namespace quelvano::test
