#include "HandlersFixture.h"

namespace quelvano::test {
namespace {

using Lines = std::vector<std::string>;

// The window refuses a job whose backup would be wiped or mixed by another row's the moment it is added,
// and its simulation shows the refusal a run would make.
class JobRulesTest : public HandlersTest {};

TEST_F(JobRulesTest, AJobWhoseTargetIsAnotherRowsIsNotAddedAndTheMessageSaysWhatToChange) {
    startForm();
    // D:\Dados would be copied into E:\Copia\Dados, where row 1 keeps C:\Dados's backup.
    form->sourcePicked("D:\\Dados");
    form->destinationPicked("E:\\Copia");
    form->ButtonAddJobClick();

    EXPECT_EQ(prompter.messages,
              Lines{"A tarefa não foi adicionada: a pasta de destino E:/Copia/Dados é também a da "
                    "Tarefa1, e uma cópia apagaria a outra; escolha outro destino para uma das duas."});
    EXPECT_EQ(form->model().jobs().jobRowCount(), 2);

    // Another destination is taken.
    prompter.messages.clear();
    form->destinationPicked("G:\\Copia");
    form->ButtonAddJobClick();
    EXPECT_EQ(prompter.messages, Lines{});
    ASSERT_EQ(form->model().jobs().jobRowCount(), 3);
    EXPECT_EQ(form->model().jobs().job(3).destination, "/cygdrive/G/Copia/");
}

TEST_F(JobRulesTest, TheSimulationOfAJobARunWouldRefuseShowsTheRefusalAndRunsNothing) {
    settingsFile.bytes = std::string(kTwoJobs) + "jobsrc3=/cygdrive/D/Dados\njobdest3=/cygdrive/E/Copia/\n";
    startForm();
    form->Simular1Click(3);

    EXPECT_EQ(prompter.messages,
              Lines{"Simulação da Tarefa3: não seria executada: a pasta de destino E:/Copia/Dados é "
                    "também a da Tarefa1, e uma cópia apagaria a outra; escolha outro destino para uma das "
                    "duas."});
    EXPECT_TRUE(outputRunner.checks.empty());
}

} // namespace
} // namespace quelvano::test
