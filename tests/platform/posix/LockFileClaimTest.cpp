/*
 * Checks that a settings file is held by one claimant at a time through a lock file beside it,
 * whose first line is the holder's pid. Rivals come in two forms: a second claim object in this
 * process, and a Holder, which runs a probe program and keeps its answer of "held" or "refused".
 * The tests compare the lock file's bytes before and after a rival tries, since a refusal must not
 * change them. Claims end with their object or by release(), whereas a Holder is killed and leaves
 * its lock file for the next claimant to take over.
 */
#include "platform/posix/LockFileClaim.h"

#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QProcess>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>

namespace quelvano {
namespace {

namespace fs = std::filesystem;

// No value means the file could not be opened, whereas an empty file gives an empty string. Tests
// rely on this to tell a missing lock from an empty one.
std::optional<std::string> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Without a line break find gives npos, and the whole text is returned.
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// Another program holding the settings file, in a process of its own.
class Holder {
public:
    // Returns once the probe has printed or ten seconds have passed. A probe that fails to start
    // leaves the answer empty, which matches neither "held" nor "refused", so the test fails
    // rather than passing by chance.
    explicit Holder(const fs::path& settings) {
        m_process.start(QStringLiteral(SETTINGS_CLAIM_PROBE), {QString::fromStdString(settings.string())});
        m_process.waitForReadyRead(10000);
        m_answer = m_process.readAllStandardOutput().trimmed().toStdString();
    }
    // Waits for the process to be gone, so that a Holder out of scope no longer competes with the
    // next claim.
    ~Holder() {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    const std::string& answer() const { return m_answer; }
    // QProcess gives 0 once the process has ended, so read this before kill().
    std::string pid() const { return std::to_string(m_process.processId()); }
    // Ends as a crash or kill -9 does, leaving its lock file behind.
    void kill() {
        m_process.kill();
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
    std::string m_answer;
};

class LockFileClaimTest : public ::testing::Test {
protected:
    void SetUp() override { QCoreApplication::setApplicationName(QStringLiteral("Quelvano")); }

    // Must stay the first member: the two paths below are built from it, and members are
    // initialised in the order they are declared.
    test::TempFolder m_folder;
    fs::path m_settings = m_folder.path() / "quelvano.ini";
    fs::path m_lock = m_folder.path() / "quelvano.ini.lock";
};

TEST_F(LockFileClaimTest, TheLockLiesBesideTheSettingsFile) {
    EXPECT_EQ(LockFileClaim::lockPath("/home/ana/.config/quelvano.ini"),
              "/home/ana/.config/quelvano.ini.lock");
    EXPECT_EQ(LockFileClaim::lockPath("quelvano.ini"), "quelvano.ini.lock");
}

// A window left open must not keep the scheduled run out: it keeps out only a second window, and holds the
// run's lock only while it runs jobs itself.
TEST_F(LockFileClaimTest, TheWindowsHoldKeepsOutAnotherWindowButNotARun) {
    std::ofstream(m_settings) << "[MAIN]\n";
    LockFileClaim window(m_settings, LockFileClaim::Holder::Window);
    ASSERT_TRUE(window.claim());
    // The window's hold has a lock file with a name of its own, which is why the run's claim below
    // finds its lock free.
    EXPECT_TRUE(fileBytes(m_folder.path() / "quelvano.ini.janela.lock"));
    EXPECT_FALSE(LockFileClaim(m_settings, LockFileClaim::Holder::Window).claim());

    LockFileClaim run(m_settings);
    ASSERT_TRUE(run.claim());
    LockFileClaim windowsRun(m_settings);
    EXPECT_FALSE(windowsRun.claim());
    run.release();
    EXPECT_FALSE(fileBytes(m_lock));
    EXPECT_TRUE(windowsRun.claim());
    // A refused claim also ends here, and its end must leave the lock of windowsRun in place.
    EXPECT_FALSE(LockFileClaim(m_settings).claim());
    windowsRun.release();
    EXPECT_TRUE(LockFileClaim(m_settings).claim());
    // The window's own hold has lasted through all the runs above, so a second window is still
    // refused.
    EXPECT_FALSE(LockFileClaim(m_settings, LockFileClaim::Holder::Window).claim());
}

TEST_F(LockFileClaimTest, AFreeFileIsHeldUntilTheClaimEnds) {
    {
        LockFileClaim claim(m_settings);
        ASSERT_TRUE(claim.claim());
        const std::optional<std::string> lock = fileBytes(m_lock);
        ASSERT_TRUE(lock);
        EXPECT_EQ(firstLine(*lock), std::to_string(QCoreApplication::applicationPid()));
        // Claiming again keeps the hold.
        EXPECT_TRUE(claim.claim());
    }
    EXPECT_FALSE(fs::exists(m_lock));
    // The settings file never existed here: claiming needs no such file and must not create one.
    EXPECT_FALSE(fs::exists(m_settings));
}

TEST_F(LockFileClaimTest, ASecondClaimInTheSameProgramIsRefused) {
    LockFileClaim first(m_settings);
    ASSERT_TRUE(first.claim());
    const std::optional<std::string> before = fileBytes(m_lock);
    LockFileClaim second(m_settings);
    EXPECT_FALSE(second.claim());
    EXPECT_EQ(fileBytes(m_lock), before);
}

TEST_F(LockFileClaimTest, ALockIsRefusedWhileItsProgramRunsAndTakenOverOnceItWasKilled) {
    Holder holder(m_settings);
    ASSERT_EQ(holder.answer(), "held");
    const std::optional<std::string> held = fileBytes(m_lock);
    ASSERT_TRUE(held);
    EXPECT_EQ(firstLine(*held), holder.pid());

    LockFileClaim refused(m_settings);
    EXPECT_FALSE(refused.claim());
    EXPECT_EQ(fileBytes(m_lock), held);

    holder.kill();
    // The file still carries the dead program's pid, so neither its presence nor its text can
    // prove a hold; the claim below must succeed all the same.
    ASSERT_EQ(fileBytes(m_lock), held) << "a killed program leaves its lock behind";
    LockFileClaim taken(m_settings);
    EXPECT_TRUE(taken.claim());
    const std::optional<std::string> after = fileBytes(m_lock);
    ASSERT_TRUE(after);
    EXPECT_EQ(firstLine(*after), std::to_string(QCoreApplication::applicationPid()));
}

TEST_F(LockFileClaimTest, AnotherProgramIsRefusedWhileThisOneHolds) {
    LockFileClaim claim(m_settings);
    ASSERT_TRUE(claim.claim());
    Holder other(m_settings);
    EXPECT_EQ(other.answer(), "refused");
}

// A crash during the lock's own write, or a full disk, leaves a lock file nobody holds.
TEST_F(LockFileClaimTest, ALockFileNobodyHoldsIsTakenOverWhateverItHolds) {
    // Pid 1 names a process that is running, so a claim that judged by the pid alone would refuse
    // that case. The last case takes away every permission, yet after the takeover the lock must
    // be readable and carry this program's pid.
    const struct {
        const char* name;
        std::string bytes;
        fs::perms permissions;
    } cases[] = {
        {"empty", "", fs::perms::owner_read | fs::perms::owner_write},
        {"garbled", "\x01\xff\xfe não é um pid\n\n", fs::perms::owner_read | fs::perms::owner_write},
        {"a running process's pid, never locked", "1\ninit\n",
         fs::perms::owner_read | fs::perms::owner_write},
        {"unreadable", "12345\nquelvano\n", fs::perms::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(m_lock, std::ios::binary) << c.bytes;
        fs::permissions(m_lock, c.permissions);
        {
            LockFileClaim claim(m_settings);
            EXPECT_TRUE(claim.claim());
            const std::optional<std::string> lock = fileBytes(m_lock);
            ASSERT_TRUE(lock);
            EXPECT_EQ(firstLine(*lock), std::to_string(QCoreApplication::applicationPid()));
            // Taking over a stale file must give a real hold, one that another process is refused
            // by.
            EXPECT_EQ(Holder(m_settings).answer(), "refused");
        }
        EXPECT_FALSE(fs::exists(m_lock));
    }
}

// The lock belongs to the file, not to the name it was reached by.
TEST_F(LockFileClaimTest, ALinkToTheSameFileIsHeldByTheSameLock) {
    // The file has to exist first, as a hard link can't be made to a missing one.
    std::ofstream(m_settings) << "[MAIN]\n";
    fs::create_directories(m_folder.path() / "outra pasta");
    const fs::path symbolic = m_folder.path() / "outra pasta" / "atalho.ini";
    const fs::path hard = m_folder.path() / "outra pasta" / "mesmo.ini";
    fs::create_symlink(m_settings, symbolic);
    fs::create_hard_link(m_settings, hard);
    // Tries all nine pairs of held and claimed names. Each round's Holder is killed at the end of
    // its scope, so the next round must also get past the lock it left, though it comes by another
    // name.
    for (const fs::path& held : {m_settings, symbolic, hard}) {
        Holder holder(held);
        ASSERT_EQ(holder.answer(), "held") << held;
        for (const fs::path& other : {m_settings, symbolic, hard}) {
            LockFileClaim claim(other);
            EXPECT_FALSE(claim.claim()) << held << " held, " << other << " claimed";
        }
    }
    LockFileClaim free(hard);
    EXPECT_TRUE(free.claim());
}

TEST_F(LockFileClaimTest, TheHoldIsNamedByTheLockBesideTheFileTheLinkLeadsTo) {
    std::ofstream(m_settings) << "[MAIN]\n";
    const fs::path symbolic = m_folder.path() / "atalho.ini";
    fs::create_symlink(m_settings, symbolic);
    // The expected path goes through canonical because the temporary folder may itself be reached
    // by a link. The name is available without claiming.
    EXPECT_EQ(LockFileClaim(symbolic).holdName(),
              fs::canonical(m_folder.path()).string() + "/quelvano.ini.lock");
}

TEST_F(LockFileClaimTest, DifferentSettingsFilesAreHeldApart) {
    LockFileClaim first(m_settings);
    // Same folder, other file name: the lock follows the file and not the folder.
    LockFileClaim second(m_folder.path() / "outro.ini");
    EXPECT_TRUE(first.claim());
    EXPECT_TRUE(second.claim());
}

} // namespace
} // namespace quelvano
