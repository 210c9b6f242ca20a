#include "HandlersFixture.h"

namespace quelvano::test {
namespace {

using Lines = std::vector<std::string>;

constexpr const char* kRunWithoutWindow =
    "Uma execução sem janela (a agendada, ou uma pela linha de comando) está copiando os trabalhos destas "
    "configurações. Aguarde o fim dela e tente de novo.\nTrava: /dados/quelvano.ini.lock";

// The hold a run with no window takes on the settings file, as the system gives it: taken by another
// program, or free; what the window did with it is kept in order.
class RunHoldTest : public HandlersTest {
protected:
    void SetUp() override {
        holdForRun = [this]() -> std::optional<std::string> {
            if (heldElsewhere)
                return "/dados/quelvano.ini.lock";
            held = true;
            steps.push_back("held with " + std::to_string(starter.starts.size()) + " jobs started");
            return std::nullopt;
        };
        releaseRunHold = [this] {
            if (held)
                steps.push_back("let go with " + std::to_string(starter.starts.size()) + " jobs started, " +
                                (form->run().isRunning() ? "running" : "idle"));
            held = false;
        };
    }

    bool heldElsewhere = false;
    bool held = false;
    Lines steps;
};

// A window merely left open keeps no scheduled run out: it holds the run's lock only while its own run goes.
TEST_F(RunHoldTest, TheWindowHoldsTheRunsLockOnlyWhileItsOwnRunGoes) {
    startForm();
    EXPECT_FALSE(held);

    form->button_backupClick();
    EXPECT_TRUE(held);
    starter.end(kRan);
    starter.end(kRan);

    EXPECT_FALSE(held);
    EXPECT_EQ(steps, (Lines{"held with 0 jobs started", "let go with 2 jobs started, running"}));
    EXPECT_TRUE(prompter.messages.empty()) << prompter.messages.front();
}

TEST_F(RunHoldTest, WhileARunWithNoWindowCopiesTheWindowStartsNothingAndSaysWhy) {
    heldElsewhere = true;
    startForm();

    form->button_backupClick();
    form->Restaurar1Click(1);

    EXPECT_FALSE(form->run().isRunning());
    EXPECT_TRUE(starter.starts.empty());
    EXPECT_TRUE(outputRunner.checks.empty());
    EXPECT_EQ(prompter.messages, (Lines{kRunWithoutWindow, kRunWithoutWindow}));
    EXPECT_EQ(settingsFile.replaceCount, 0);

    // Once that run is over, the window's own goes.
    heldElsewhere = false;
    form->button_backupClick();
    EXPECT_EQ(starter.starts.size(), 1u);
    EXPECT_TRUE(held);
}

TEST_F(RunHoldTest, ARestoreHoldsTheRunsLockUntilItEnds) {
    startForm();
    starter.answerAtOnce = kRan;

    form->Restaurar1Click(1);

    EXPECT_FALSE(held);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps.front(), "held with 0 jobs started");
    EXPECT_FALSE(outputRunner.checks.empty());
}

} // namespace
} // namespace quelvano::test
