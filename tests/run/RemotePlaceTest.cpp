/*
 * Checks how a job's source or destination on another machine is recognised, written back as text,
 * and judged before the job runs. Tables feed path texts to remotePlace and remotePathText, and
 * then whole jobs to the functions that refuse them. The later tests share a probe in place of the
 * disk; it knows just the folders a test lists and fails the test when it is asked about a remote
 * path. So a check that looks for a remote folder on this computer shows up even if its answer
 * happens to be right.
 */
#include "run/disk/RemotePlace.h"

#include "model/SyncModel.h"
#include "run/engine/JobRefusal.h"
#include "run/engine/JobTargets.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace quelvano {
namespace {

using Kind = RemotePlace::Kind;

TEST(RemotePlace, ReadsEachFormAsRsyncDoes) {
    const struct {
        const char* path;
        Kind kind;
        const char* user;
        const char* host;
        // 0 stands for a text that gives no port, and -1 for one that cannot be used: "porta" is
        // no number and 70000 is past 65535.
        int port;
        const char* module;
        // The folder keeps its final slash. For a daemon it begins after the slash that follows
        // the module, so modulo/caminho/ gives caminho/.
        const char* folder;
    } cases[] = {
        {"usuario@maquina:/caminho/", Kind::Ssh, "usuario", "maquina", 0, "", "/caminho/"},
        {"maquina:caminho", Kind::Ssh, "", "maquina", 0, "", "caminho"},
        {"nas:", Kind::Ssh, "", "nas", 0, "", ""},
        {"a@b@servidor:/x y/$z", Kind::Ssh, "a@b", "servidor", 0, "", "/x y/$z"},
        {"root@[::1]:/bk/", Kind::Ssh, "root", "::1", 0, "", "/bk/"},
        {"[fe80::1]:bk", Kind::Ssh, "", "fe80::1", 0, "", "bk"},
        {"maquina:/a:b/c", Kind::Ssh, "", "maquina", 0, "", "/a:b/c"},
        {"rsync://maquina/modulo/caminho/", Kind::Daemon, "", "maquina", 0, "modulo", "caminho/"},
        {"rsync://eu@maquina:8730/modulo", Kind::Daemon, "eu", "maquina", 8730, "modulo", ""},
        {"rsync://[::1]:873/bk/a/b", Kind::Daemon, "", "::1", 873, "bk", "a/b"},
        {"rsync://maquina:porta/bk/", Kind::Daemon, "", "maquina", -1, "bk", ""},
        {"rsync://maquina:70000/bk/", Kind::Daemon, "", "maquina", -1, "bk", ""},
        {"rsync://maquina/", Kind::Daemon, "", "maquina", 0, "", ""},
        {"maquina::modulo/pasta", Kind::Daemon, "", "maquina", 0, "modulo", "pasta"},
    };
    for (const auto& c : cases) {
        const auto place = remotePlace(c.path);
        // A text that was not read has to end the test here, because the lines below dereference
        // the result.
        ASSERT_TRUE(place) << c.path;
        EXPECT_EQ(place->kind, c.kind) << c.path;
        EXPECT_EQ(place->user, c.user) << c.path;
        EXPECT_EQ(place->host, c.host) << c.path;
        EXPECT_EQ(place->port, c.port) << c.path;
        EXPECT_EQ(place->module, c.module) << c.path;
        EXPECT_EQ(place->path, c.folder) << c.path;
    }
}

// What the window writes for a place is read back as that same place, and in the very words rsync takes.
TEST(RemotePlace, APlaceIsWrittenAsRsyncTakesItAndReadBackTheSame) {
    const struct {
        // The braces give kind, user, host, port, module and path in that order. An IPv6 host is
        // held without its brackets, which are added in the text.
        RemotePlace place;
        const char* text;
    } cases[] = {
        {{Kind::Ssh, "usuario", "maquina", 0, "", "/caminho/"}, "usuario@maquina:/caminho/"},
        {{Kind::Ssh, "", "maquina", 0, "", "caminho"}, "maquina:caminho"},
        {{Kind::Ssh, "", "nas", 0, "", ""}, "nas:"},
        {{Kind::Ssh, "a@b", "servidor", 0, "", "/x y/$z"}, "a@b@servidor:/x y/$z"},
        {{Kind::Ssh, "root", "::1", 0, "", "/bk/"}, "root@[::1]:/bk/"},
        {{Kind::Ssh, "", "fe80::1", 0, "", "bk"}, "[fe80::1]:bk"},
        {{Kind::Ssh, "", "maquina", 0, "", "/a:b/c"}, "maquina:/a:b/c"},
        {{Kind::Ssh, "ana", "c", 0, "", "/bk/"}, "ana@c:/bk/"},
        {{Kind::Daemon, "", "maquina", 0, "modulo", "caminho/"}, "rsync://maquina/modulo/caminho/"},
        {{Kind::Daemon, "eu", "maquina", 8730, "modulo", ""}, "rsync://eu@maquina:8730/modulo"},
        {{Kind::Daemon, "", "::1", 873, "bk", "a/b"}, "rsync://[::1]:873/bk/a/b"},
        {{Kind::Daemon, "", "nas", 0, "bk", "/raiz"}, "rsync://nas/bk//raiz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(remotePathText(c.place), c.text);
        // Reading the text back catches a form that is written well but parsed otherwise, such as
        // the daemon folder /raiz, whose double slash after bk has to survive.
        const auto read = remotePlace(remotePathText(c.place));
        ASSERT_TRUE(read) << c.text;
        EXPECT_EQ(read->kind, c.place.kind) << c.text;
        EXPECT_EQ(read->user, c.place.user) << c.text;
        EXPECT_EQ(read->host, c.place.host) << c.text;
        EXPECT_EQ(read->port, c.place.port) << c.text;
        EXPECT_EQ(read->module, c.place.module) << c.text;
        EXPECT_EQ(read->path, c.place.path) << c.text;
    }
}

// A slash before the first colon keeps a path local, so /home/ana/a:b is not a machine called
// /home/ana/a. A single letter before the colon is a Windows drive, though with a user in front,
// as in ana@c:/bk/ above, it is a machine.
TEST(RemotePlace, LocalPathsStayLocal) {
    for (const char* path : {"/home/ana/Dados", "/home/ana/a:b", "/cygdrive/C/Dados", "C:\\Dados", "C:/Dados",
                             "c:\\", "D:", "./pasta:x", "relativa/a:b", "", "/", "\\\\servidor\\pasta"})
        EXPECT_FALSE(remotePlace(path)) << path;
}

// These texts can be read as remote places and still be of no use to rsync. A name that begins
// with a dash would reach ssh as an option instead of a host. Ports are tried just outside the
// range, 65536 and -1 for ssh; a 0 written in the URL is refused too, while 0 in the job's own ssh
// port means that none was set.
TEST(RemotePlace, RefusesWhatRsyncCouldNotOrShouldNotBeGiven) {
    const struct {
        // After a text left empty here come the source, the destination and the ssh port.
        Job job;
        const char* refusal; // empty: none
    } cases[] = {
        {{"", "/dados", "maquina:/bk/", 0}, ""},
        {{"", "maquina:/dados", "/bk/", 2222}, ""},
        {{"", "/dados", "rsync://maquina/bk/", 0}, ""},
        {{"", "um:/dados", "outro:/bk/", 0},
         "origem e destino ficam em outras máquinas; o rsync copia entre este computador e outro"},
        {{"", "/dados", ":/bk/", 0}, "o destino remoto não diz a máquina"},
        {{"", "/dados", "-oProxyCommand=x:/bk/", 0},
         "o destino remoto tem um nome de máquina ou de usuário que começa com \"-\""},
        {{"", "-l:/dados", "/bk/", 0},
         "a origem remota tem um nome de máquina ou de usuário que começa com \"-\""},
        {{"", "/dados", "rsync://maquina/", 0}, "o destino no servidor rsync não diz o módulo"},
        {{"", "/dados", "rsync://maquina:0/bk/", 0},
         "o destino no servidor rsync tem uma porta que não existe (vai de 1 a 65535)"},
        {{"", "/dados", "maquina:/bk/", 65536}, "a porta do ssh 65536 não existe (vai de 1 a 65535)"},
        {{"", "/dados", "maquina:/bk/", -1}, "a porta do ssh -1 não existe (vai de 1 a 65535)"},
    };
    // No refusal becomes an empty text, so that accepted and refused jobs go through one
    // comparison.
    for (const auto& c : cases)
        EXPECT_EQ(refusalOfRemotePlaces(c.job).value_or(""), c.refusal)
            << c.job.source << " " << c.job.destination;
}

// Answers for local folders only: a remote path asked about here would be read as a folder of this disk.
class LocalOnlyProbe : public FolderProbe {
public:
    // A folder that is not listed here counts as missing.
    std::map<std::string, FolderState> states;
    std::set<std::string> asked;

    // The lookup is by exact text, so "/bk/" and "/bk" are different entries and a test must list
    // a folder as its job spells it.
    FolderState state(const std::string& path) override {
        ask(path);
        const auto found = states.find(path);
        return found == states.end() ? FolderState::Missing : found->second;
    }
    // Paths come back unchanged, as on a disk without links, so two jobs can only clash through
    // the texts of their paths.
    std::string resolved(const std::string& path) override {
        ask(path);
        return path;
    }
    bool isLink(const std::string& path) override {
        ask(path);
        return false;
    }

private:
    // The expectation does not stop the test, so the caller still gets its answer and the failure
    // names the path that was asked about.
    void ask(const std::string& path) {
        asked.insert(path);
        EXPECT_FALSE(isRemotePath(path)) << "looked at on this disk: " << path;
    }
};

// Each job has one side on another machine. The missing folder /falta is refused on whichever side
// is local, while a remote side that nobody can look at raises no refusal.
TEST(RemotePlace, AJobIsCheckedOnlyOnItsLocalSide) {
    const struct {
        Job job;
        const char* refusal;
    } cases[] = {
        {{"", "/dados", "ana@nas:/bk/", 0}, ""},
        {{"", "/dados", "rsync://nas/bk/casa/", 0}, ""},
        {{"", "ana@nas:/dados", "/bk/", 0}, ""},
        {{"", "/falta", "ana@nas:/bk/", 0}, "origem não encontrada"},
        {{"", "ana@nas:/dados", "/falta/", 0}, "destino não encontrado"},
        {{"", "/dados", "nas:bk", 0}, ""},
    };
    for (const auto& c : cases) {
        LocalOnlyProbe folders;
        // Only these two folders exist, both with content, so /falta is missing and any refusal in
        // the table comes from it.
        folders.states = {{"/dados", FolderState::HoldsEntries}, {"/bk/", FolderState::HoldsEntries}};
        EXPECT_EQ(refusalBeforeStart(c.job, PathStyle::Native, folders).value_or(""), c.refusal)
            << c.job.source << " " << c.job.destination;
    }
    // An empty local source is refused over a full local backup; over a remote one the look asks.
    LocalOnlyProbe folders;
    folders.states = {{"/dados", FolderState::Empty}};
    EXPECT_FALSE(refusalBeforeStart({"", "/dados", "nas:/bk/", 0}, PathStyle::Native, folders));
}

// The clash is judged on the folder a job really writes: without a final slash the source's name
// is added, so /a and /b/a both end in nas:/bk/a, while /a/ writes straight into nas:/bk and so
// contains nas:/bk/b. Machine and module have to match too.
TEST(RemotePlace, JobsIntoTheSameRemoteFolderAreRefusedAsLocalOnesAre) {
    const struct {
        Job earlier;
        Job added;
        bool refused;
    } cases[] = {
        {{"", "/a", "nas:/bk/", 0}, {"", "/b/a", "nas:/bk/", 0}, true},  // both write nas:/bk/a
        {{"", "/a", "nas:/bk/", 0}, {"", "/b", "nas:/bk/", 0}, false},   // nas:/bk/a and nas:/bk/b
        {{"", "/a/", "nas:/bk/", 0}, {"", "/b", "nas:/bk/", 0}, true},   // nas:/bk holds nas:/bk/b
        {{"", "/a", "nas:/bk/", 0}, {"", "/a", "outra:/bk/", 0}, false}, // another machine
        {{"", "/a", "/bk/", 0}, {"", "/a", "nas:/bk/", 0}, false},       // a local folder of that name
        {{"", "nas:/x", "/bk/", 0}, {"", "/y", "nas:/x/", 0}, true},     // into another job's source
        {{"", "/a", "rsync://nas/m/", 0}, {"", "/c/a", "rsync://nas/m/", 0}, true},
        {{"", "/a", "rsync://nas/m/", 0}, {"", "/c/a", "rsync://nas/n/", 0}, false},
    };
    for (const auto& c : cases) {
        SyncModel model;
        model.appendJob(c.earlier.source, c.earlier.destination);
        // No folder is listed, so all would count as missing. The rows that expect no refusal
        // therefore also show that a missing folder is no reason to refuse a new job.
        LocalOnlyProbe folders;
        EXPECT_EQ(refusalOfNewJob(model, c.added, PathStyle::Native, folders).has_value(), c.refused)
            << c.added.source << " -> " << c.added.destination;
    }
}

// The last part of the source's path names the folder, whether it follows a slash or the colon. A
// source that is just a machine or a whole module has no such part, and the destination is
// returned as it is.
TEST(RemotePlace, ARemoteSourceIsCopiedByItsFolderName) {
    EXPECT_EQ(folderWrittenInto("nas:/home/ana/fotos", "/bk/"), "/bk/fotos");
    EXPECT_EQ(folderWrittenInto("nas:fotos", "/bk/"), "/bk/fotos");
    EXPECT_EQ(folderWrittenInto("nas:", "/bk/"), "/bk/");
    EXPECT_EQ(folderWrittenInto("rsync://nas/m/fotos", "/bk/"), "/bk/fotos");
    EXPECT_EQ(folderWrittenInto("rsync://nas/m", "/bk/"), "/bk/");
    EXPECT_EQ(folderWrittenInto("/dados/fotos", "nas:/bk/"), "nas:/bk/fotos");
}

TEST(RemotePlace, ARestoreOfARemoteJobIsRefusedBeforeAnyFolderIsRead) {
    SyncModel model;
    model.appendJob("/dados", "nas:/bk/");
    LocalOnlyProbe folders;
    // Job numbers start at 1. The null last argument means no drive lookup is given, so the
    // refusal has to come from the job's paths alone.
    EXPECT_EQ(refusalOfRestore(model, 1, PathStyle::Native, folders, nullptr),
              "a cópia fica em outra máquina, e a restauração só lê cópias deste computador");
}

} // namespace
} // namespace quelvano
