#include "HandlersFixture.h"

#include <algorithm>
#include <map>

namespace quelvano::test {
namespace {

// The runs each lixeira holds, by the lixeira's path.
class LixeiraRunsFolders : public FilledFolders {
public:
    std::vector<std::string> foldersIn(const std::string& path) override {
        const auto found = runs.find(path);
        return found == runs.end() ? std::vector<std::string>{} : found->second;
    }

    std::map<std::string, std::vector<std::string>> runs;
};

// "Restaurar…" offers the mirror, then the runs the lixeira keeps, newest first: a day of several runs is
// asked about before its runs, so that a day's runs take one answer when they are not wanted.
class RestoreChoiceTest : public HandlersTest {
protected:
    void SetUp() override {
        lixeira.runs["E:/Copia/.quelvano-lixeira"] = {"2026-12-05_235959", "2026-12-06_023000", "2026-12-06",
                                                      "2026-12-06_140709", "minhas coisas"};
        folderProbe = &lixeira;
        form = std::make_unique<FormHandlers>(FormSeams{.run = seams(), .settingsFile = settingsFile});
        form->FormCreate();
    }

    // The questions up to the run picked; the restore asks its own after them.
    std::vector<std::string> firstQuestions(std::size_t count) const {
        const auto& asked = prompter.questions;
        return {asked.begin(), asked.begin() + static_cast<std::ptrdiff_t>(std::min(count, asked.size()))};
    }

    // The copy the restore's dry runs are given, as rsync is given it: the first word naming a folder of
    // the lixeira, or of the mirror when none does.
    std::string readFrom() const {
        for (const auto& check : outputRunner.checks)
            for (const std::string& word : check.arguments)
                if (word.starts_with("/cygdrive/") && word.find("/.quelvano-lixeira/") != std::string::npos)
                    return word;
        return "(the mirror)";
    }

    LixeiraRunsFolders lixeira;
};

TEST_F(RestoreChoiceTest, ADayOfSeveralRunsIsAskedAboutBeforeItsRuns) {
    prompter.answers = {false, false, true};

    form->Restaurar1Click(1);

    EXPECT_EQ(
        firstQuestions(3),
        (std::vector<std::string>{
            "Restaurar a cópia atual da Tarefa1? Não: escolher uma das 4 execuções guardadas na lixeira.",
            "Escolher uma das 3 execuções de 2026-12-06?",
            "Restaurar o que a execução de 2026-12-05 23:59:59 apagou ou substituiu na Tarefa1?"}));
    EXPECT_EQ(readFrom(), "/cygdrive/E/Copia/.quelvano-lixeira/2026-12-05_235959/Dados/");
}

TEST_F(RestoreChoiceTest, TheRunsOfAChosenDayAreAskedAboutNewestFirstWithAnEarlierVersionsDayLast) {
    prompter.answers = {false, true, false, false, true};

    form->Restaurar1Click(1);

    EXPECT_EQ(
        firstQuestions(5),
        (std::vector<std::string>{
            "Restaurar a cópia atual da Tarefa1? Não: escolher uma das 4 execuções guardadas na lixeira.",
            "Escolher uma das 3 execuções de 2026-12-06?",
            "Restaurar o que a execução de 2026-12-06 14:07:09 apagou ou substituiu na Tarefa1?",
            "Restaurar o que a execução de 2026-12-06 02:30:00 apagou ou substituiu na Tarefa1?",
            "Restaurar o que a execução de 2026-12-06 apagou ou substituiu na Tarefa1?"}));
    EXPECT_EQ(readFrom(), "/cygdrive/E/Copia/.quelvano-lixeira/2026-12-06/Dados/");
}

TEST_F(RestoreChoiceTest, NoRunChosenRestoresNothing) {
    prompter.answerYes = false;

    form->Restaurar1Click(1);

    EXPECT_EQ(
        prompter.questions,
        (std::vector<std::string>{
            "Restaurar a cópia atual da Tarefa1? Não: escolher uma das 4 execuções guardadas na lixeira.",
            "Escolher uma das 3 execuções de 2026-12-06?",
            "Restaurar o que a execução de 2026-12-05 23:59:59 apagou ou substituiu na Tarefa1?"}));
    EXPECT_TRUE(outputRunner.checks.empty());
    EXPECT_TRUE(starter.starts.empty());
    const std::vector<std::string> told = events();
    EXPECT_NE(std::find(told.begin(), told.end(), " - Restauração da Tarefa1 cancelada: nada foi alterado"),
              told.end());
}

} // namespace
} // namespace quelvano::test
