/*
 * Checks how a failed rsync run against another machine is sorted into one kind of failure, and
 * how that becomes a Portuguese sentence for the person running the job. remoteFailureOf sorts by
 * exit code and error lines, and remoteFailureText writes the sentence from the failure, the job,
 * the code and the lines. remoteLookTold and remoteCopyCut give such sentences for the look before
 * a copy and for a copy that broke off. One exit code can stand for several failures, so the lines
 * decide wherever they say more than the code. A run whose connection held must give no remote
 * failure at all.
 */
#include "run/engine/RemoteFailure.h"

#include <gtest/gtest.h>

namespace quelvano {
namespace {

using Lines = std::vector<std::string>;
using F = RemoteFailure;

// What ssh, sshd, the other machine's shell, an rsync daemon and rsync 3.5.0 wrote, seen on this kind of
// machine: an OpenSSH server and an rsync daemon on loopback.
const Lines kClosed = {"rsync: connection unexpectedly closed (0 bytes received so far) [sender]"};

// Adds rsync's closing lines after the ones that tell the cause, as ssh fails first and rsync then
// finds the connection closed. The vague last line must not win over the cause before it. first is
// taken by value, so the shared kClosed stays as it is.
Lines with(Lines first, const Lines& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

TEST(RemoteFailure, EachFailureIsToldByWhatSshAndRsyncWrote) {
    // The codes overlap: 12 comes with an unknown host, a silent server, a changed host key and a
    // plain cut, and 23 with a missing folder, a folder that takes no writing and a mere
    // unreadable file. The rows therefore pair each code with the lines seen beside it. Where the
    // lines tell nothing specific, the code has to do: 127 means rsync is missing over there, and
    // 255 without a line means the connection was cut.
    const struct {
        const char* name;
        int code;
        Lines lines;
        // No value means that nothing on the remote side or on the way to it failed, even if the
        // code is not 0.
        std::optional<F> expected;
    } cases[] = {
        {"host not found", 12,
         with({"ssh: Could not resolve hostname nada.invalid: Name or service not known"}, kClosed),
         F::HostNotFound},
        {"daemon host not found",
         10,
         {"rsync: getaddrinfo: nada.invalid 2873: Name or service not known",
          "rsync error: error in socket IO (code 10) at clientserver.c(165) [sender=3.5.0]"},
         F::HostNotFound},
        {"refused", 255, with({"ssh: connect to host 127.0.0.1 port 2297: Connection refused"}, kClosed),
         F::ConnectionRefused},
        {"daemon refused",
         10,
         {"rsync: [sender] failed to connect to 127.0.0.1 (127.0.0.1): Connection refused (111)",
          "rsync error: error in socket IO (code 10) at clientserver.c(165) [sender=3.5.0]"},
         F::ConnectionRefused},
        {"silent server", 12,
         with({"Connection timed out during banner exchange", "Connection to 127.0.0.1 port 2296 timed out"},
              kClosed),
         F::TimedOut},
        {"silent daemon",
         30,
         {"[sender] io timeout after 2 seconds -- exiting",
          "rsync error: timeout in data send/receive (code 30) at io.c(248) [sender=3.5.0]"},
         F::TimedOut},
        {"key refused", 255, with({"root@127.0.0.1: Permission denied (publickey)."}, kClosed),
         F::KeyRefused},
        {"host key changed", 12,
         with({"@    WARNING: REMOTE HOST IDENTIFICATION HAS CHANGED!     @",
               "Host key for [127.0.0.1]:2299 has changed and you have requested strict checking.",
               "Host key verification failed."},
              kClosed),
         F::HostKeyChanged},
        {"no rsync over there", 127, with({"bash: line 1: rsync-inexistente: command not found"}, kClosed),
         F::RsyncMissing},
        {"no rsync, code only", 127, kClosed, F::RsyncMissing},
        {"shell not clean",
         2,
         {"protocol version mismatch -- is your shell clean?", "(see the rsync manpage for an explanation)"},
         F::ProtocolMismatch},
        {"folder missing",
         11,
         {"rsync: [Receiver] mkdir \"/tmp/rprobe/falta/de/novo\" failed: No such file or directory (2)",
          "rsync error: error in file IO (code 11) at main.c(808) [Receiver=3.5.0]"},
         F::FolderMissing},
        {"source folder missing",
         23,
         {"rsync: [sender] link_stat \"/tmp/rprobe/falta\" failed: No such file or directory (2)",
          "rsync error: some files/attrs were not transferred (see previous errors) (code 23) at "
          "main.c(1956) [Receiver=3.5.0]"},
         F::FolderMissing},
        {"folder not writable",
         23,
         {"rsync: [Receiver] mkstemp \"/bk/.a.Xq1\" failed: Permission denied (13)"},
         F::FolderNotWritable},
        {"module missing",
         5,
         {"@ERROR: Unknown module 'nada'",
          "rsync error: error starting client-server protocol (code 5) at main.c(1954) [sender=3.5.0]"},
         F::ModuleMissing},
        {"module read only",
         1,
         {"ERROR: module is read only",
          "rsync error: syntax or usage error (code 1) at main.c(1185) [Receiver=3.5.0]"},
         F::ModuleReadOnly},
        {"password refused",
         5,
         {"Password: @ERROR: auth failed on module sec",
          "rsync error: error starting client-server protocol (code 5) at main.c(1954) [sender=3.5.0]"},
         F::PasswordRefused},
        {"cut with nothing else said", 12, kClosed, F::ConnectionCut},
        {"cut, code only", 255, {}, F::ConnectionCut},
        // A file the source could not read: the connection held.
        {"unreadable file named like ssh's text",
         23,
         {"rsync: [sender] send_files failed to open \"/d/Connection refused timed out\": Permission denied "
          "(13)"},
         std::nullopt},
        {"vanished file", 24, {"file has vanished: \"/d/a\""}, std::nullopt},
        {"success",
         0,
         {"Warning: Permanently added '[127.0.0.1]:2299' (ED25519) to the list of known hosts."},
         std::nullopt},
    };
    // "Permission denied" is read in three ways: from ssh with (publickey) it is the refused key,
    // from the Receiver's mkstemp it is a folder that takes no writing, and from the sender's
    // send_files it is one unreadable source file and no remote failure. That last row's file name
    // also contains "Connection refused timed out", so matching words anywhere in a line would
    // misjudge it.
    for (const auto& c : cases)
        EXPECT_EQ(remoteFailureOf(c.code, c.lines), c.expected) << c.name;
}

TEST(RemoteFailure, EachLineNamesTheMachineAndEndsWithRsyncsCode) {
    // The port shows in the refusal only when the job sets one: 2222 is named here, while the
    // daemon's 0 is left out. The user is named where the login or the lack of an answer is told
    // (ana@nas); the other sentences say just nas.
    const Job ssh{"", "/dados", "ana@nas:/bk/", 2222};
    // In a daemon's address the first part of the path is the module. casa is named when the
    // module fails, and casa/bk, without the last slash, when the folder does.
    const Job daemon{"", "/dados", "rsync://nas/casa/bk/", 0};
    const struct {
        F failure;
        // Refers to one of the two jobs above, which must be declared before the table and outlive
        // it.
        const Job& job;
        int code;
        const char* expected;
    } cases[] = {
        {F::HostNotFound, ssh, 12,
         "a máquina nas não foi encontrada: o nome não existe ou a rede não o conhece (código 12)"},
        {F::ConnectionRefused, ssh, 255,
         "a máquina nas recusou a conexão na porta 2222: o servidor ssh não está ligado, ou escuta em outra "
         "porta (código 255)"},
        {F::ConnectionRefused, daemon, 10,
         "a máquina nas recusou a conexão: o servidor rsync não está ligado, ou escuta em outra porta "
         "(código 10)"},
        {F::TimedOut, ssh, 12, "a máquina ana@nas não respondeu a tempo (código 12)"},
        {F::KeyRefused, ssh, 255,
         "a máquina ana@nas recusou a chave ssh deste computador (Permission denied (publickey)); instale lá "
         "a "
         "chave pública com ssh-copy-id (código 255)"},
        {F::RsyncMissing, ssh, 127, "o rsync não foi encontrado na máquina nas; instale-o lá (código 127)"},
        {F::ProtocolMismatch, ssh, 2,
         "o outro lado não respondeu como o rsync: versão incompatível, ou o login na máquina nas escreve "
         "mensagens antes dele (código 2)"},
        {F::FolderMissing, ssh, 11, "a pasta /bk não existe na máquina nas (código 11)"},
        {F::FolderMissing, daemon, 11, "a pasta casa/bk não existe no servidor rsync nas (código 11)"},
        {F::FolderNotWritable, ssh, 23,
         "a pasta /bk da máquina nas não aceita gravação (sem permissão, ou somente leitura) (código 23)"},
        {F::ModuleMissing, daemon, 5, "o módulo casa não existe no servidor rsync nas (código 5)"},
        {F::ModuleReadOnly, daemon, 1, "o módulo casa do servidor rsync nas é somente leitura (código 1)"},
        {F::PasswordRefused, daemon, 5,
         "o servidor rsync nas recusou o usuário ou a senha do módulo casa (código 5)"},
        {F::ConnectionCut, ssh, 12, "a conexão com a máquina nas caiu (código 12)"},
    };
    // No lines are handed over, so these sentences rest on the failure, the job and the code
    // alone; even the "Permission denied (publickey)" in the refused key's sentence is fixed text.
    for (const auto& c : cases)
        EXPECT_EQ(remoteFailureText(c.failure, c.job, c.code, {}), c.expected) << c.expected;
}

TEST(RemoteFailure, AChangedHostKeyIsRefusedAndToldHowToCheckIt) {
    // Two of these lines feed the sentence: the fingerprint, which loses the full stop ssh puts
    // after it, and the ssh-keygen command, which loses its indentation.
    const Lines ssh = {
        "@    WARNING: REMOTE HOST IDENTIFICATION HAS CHANGED!     @",
        "The fingerprint for the ED25519 key sent by the remote host is",
        "SHA256:xQORKKJxXQ2obUxHUiPiV9oNFC89KtpKh191XxzG2CY.",
        "Offending ED25519 key in /root/.ssh/known_hosts:1",
        "  remove with:",
        "  ssh-keygen -f \"/root/.ssh/known_hosts\" -R \"[127.0.0.1]:2299\"",
        "Host key verification failed.",
    };
    // The command is repeated as ssh wrote it, because it names the right known_hosts file and the
    // entry with its port in brackets; one built from the job's machine name alone would miss that
    // entry. The sentence asks for the new key to be confirmed before the old one is removed, so
    // that order of words matters.
    EXPECT_EQ(
        remoteFailureText(F::HostKeyChanged, {"", "/d", "root@127.0.0.1:/bk/", 2299}, 12, ssh),
        "a chave de identificação da máquina 127.0.0.1 mudou desde a última conexão; a conexão foi "
        "recusada e a chave guardada não foi trocada; confira com quem cuida dela se a chave nova "
        "(SHA256:xQORKKJxXQ2obUxHUiPiV9oNFC89KtpKh191XxzG2CY) é mesmo a dela, e só então remova a antiga "
        "com ssh-keygen -f \"/root/.ssh/known_hosts\" -R \"[127.0.0.1]:2299\" (código 12)");
}

TEST(RemoteFailure, TheLookRefusesAJobWhoseRemoteSideFailsOrIsMissing) {
    // push has the remote side as its destination and pull as its source. The same "created
    // directory" line therefore means a missing remote folder for push and a local one for pull.
    const Job push{"", "/dados", "nas:/bk/", 0};
    const Job pull{"", "nas:/dados", "/bk/", 0};
    const struct {
        const char* name;
        // The local job is written in place in its row. Brace initialisation of this array keeps
        // that temporary alive as long as the array itself; rows copied into a vector would be
        // left with a dangling reference.
        const Job& job;
        // Holds whether the run started, its exit code, its output and its error text, in that
        // order. Item names arrive in the output, so a file called "Connection refused" there must
        // not be taken for ssh's message.
        CapturedRun look;
        const char* refusal; // empty: none
        const char* note;    // empty: none
    } cases[] = {
        {"refused",
         push,
         {true, 255, "", "ssh: connect to host nas port 22: Connection refused\n" + kClosed[0] + "\n"},
         "a máquina nas recusou a conexão: o servidor ssh não está ligado, ou escuta em outra porta (código "
         "255)",
         ""},
        {"destination missing",
         push,
         {true, 0, "created directory /bk\ncd+++++++++ dados/\n<f+++++++++ dados/a\n", ""},
         "a pasta /bk não existe na máquina nas",
         ""},
        // A pull makes its local destination's folder itself, when it is a linked source's.
        {"a pull's local folder", pull, {true, 0, "created directory /bk\n", ""}, "", ""},
        {"first connection",
         push,
         {true, 0, ".d          dados/\n",
          "Warning: Permanently added 'nas' (ED25519) to the list of known hosts.\n"},
         "",
         "a chave de identificação da máquina nas foi aceita na primeira conexão e guardada em known_hosts"},
        // An item's name is not ssh's text.
        {"item named like a failure",
         push,
         {true, 23, "<f+++++++++ dados/Connection refused\n",
          "rsync: [sender] send_files failed to open \"/dados/x\": Permission denied (13)\n"},
         "",
         ""},
        {"local job", {"", "/dados", "/bk/", 0}, {true, 255, "", kClosed[0]}, "", ""},
        {"not started", push, {false, 0, "", ""}, "", ""},
    };
    for (const auto& c : cases) {
        // A look can end with code 0 and still be refused: "created directory /bk" says the
        // destination is not there yet, and the sentence then carries no code. A host key accepted
        // for the first time gives only a note, and a look that never started gives neither.
        const RemoteLookTold told = remoteLookTold(c.job, c.look);
        // A missing answer is turned into an empty text, which lets the table write "" for none.
        EXPECT_EQ(told.refusal.value_or(""), c.refusal) << c.name;
        EXPECT_EQ(told.note.value_or(""), c.note) << c.name;
    }
}

// A copy that broke off must be told apart from one that ended with some files missing, and both
// from a failure on a local job.
TEST(RemoteFailure, AConnectionLostDuringTheCopyIsToldAsInterrupted) {
    const Job push{"", "/dados", "nas:/bk/", 0};
    RsyncOutcome cut;
    cut.exitCode = 255;
    // Neither line names a cause on the other machine; the broken pipe and code 255 are enough to
    // tell that the connection was lost.
    cut.errorLines = {"rsync: [sender] write error: Broken pipe (32)",
                      "rsync error: unexplained error (code 255) at io.c(849) [sender=3.5.0]"};
    EXPECT_EQ(remoteCopyCut(push, cut),
              "interrompida: a conexão com a máquina nas caiu durante a cópia (código 255)");
    // The same outcome on a local job gives nothing, since there is no connection that could have
    // been lost.
    EXPECT_FALSE(remoteCopyCut({"", "/dados", "/bk/", 0}, cut));
    RsyncOutcome partial;
    partial.exitCode = 23;
    partial.errorLines = {"rsync: [sender] send_files failed to open \"/dados/x\": Permission denied (13)"};
    // Code 23 with an unreadable source file is a copy that ran to its end without that file, so
    // it must not be told as interrupted although the job is remote.
    EXPECT_FALSE(remoteCopyCut(push, partial));
}

} // namespace
} // namespace quelvano
