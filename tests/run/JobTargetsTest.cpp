/*
 * Checks which jobs are refused because their copy would delete or mix up another job's backup or
 * a source. TargetScratch builds real folders and links in the temporary directory, since the
 * rules have to see through links to the folder behind them. Each case fills a JobTable, then asks
 * refusalOfOwnTarget about the job alone and, if that has no objection, refusalBesideOthers about
 * the job among the other rows. The answer is either empty, so the job may run, or the full text
 * shown to the user.
 */
#include "run/engine/JobTargets.h"

#include "run/disk/FileSystemFolders.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace quelvano {
namespace {

namespace fs = std::filesystem;

// Two homes with folders of the same name, a backup folder, and links to both.
class TargetScratch {
public:
    // The destructor deletes the folder tree, so a copy would remove it while the other object
    // still uses it.
    TargetScratch(const TargetScratch&) = delete;
    TargetScratch& operator=(const TargetScratch&) = delete;
    // The clock's tick count in the folder name keeps scratch folders apart, both within the loop
    // and from those of earlier runs.
    TargetScratch()
        : m_root(fs::temp_directory_path() /
                 ("quelvano-targets-" +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))) {
        for (const char* file : {"casa/Documentos/a.txt", "trabalho/Documentos/b.txt", "casa/Fotos/c.jpg",
                                 "bk/Documentos/a.txt", "bk2/s/d.txt", "bk2/vizinho/e.txt"}) {
            // An ofstream does not create missing folders, so they have to exist before the file
            // is opened.
            fs::create_directories((m_root / file).parent_path());
            std::ofstream(m_root / file) << "dados";
        }
        // With an error code the link calls do not throw, so the tests that need no links still
        // run where links may not be created, as for ordinary Windows accounts.
        std::error_code error;
        fs::create_directory_symlink(m_root / "bk", m_root / "atalho-bk", error);
        fs::create_directory_symlink(m_root / "trabalho/Documentos", m_root / "Documentos", error);
        m_links = !error;
    }
    ~TargetScratch() {
        // A destructor must not throw, so a failure to delete is dropped and at worst leaves a
        // folder behind in the temporary directory.
        std::error_code error;
        fs::remove_all(m_root, error);
    }

    // Without the trailing "/" a relative name may carry.
    std::string path(std::string relative) const {
        // Callers put the slash back where it matters, so a path never gets two.
        while (relative.ends_with('/'))
            relative.pop_back();
        // Forward slashes on every platform, to match the slashes in the expected texts.
        return (m_root / relative).generic_string();
    }
    std::string root() const { return m_root.generic_string(); }
    bool links() const { return m_links; }

private:
    fs::path m_root;
    bool m_links = false;
};

struct TargetCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> jobs; // source and destination below the scratch folder
    int row;                                               // the row judged
    // Empty means that the job may run.
    std::optional<std::string> refusal;                    // "<raiz>" stands for the scratch folder
    // Set for cases that go through a link; they are skipped where the scratch folder could not
    // make one.
    bool needsLinks = false;
};

// When two rows share a target or nest their targets, only the later one is refused, so the same
// pair of jobs appears with row 2 refused and row 1 free to run. A mirror that contains another
// row's source is refused in either order. Writing exactly the folder that another row copies is
// fine if the writer comes first, as in a chain, and refused if it comes later.
TEST(JobTargets, AJobThatWouldWipeOrMixAnotherBackupOrASourceIsRefusedAndTheEarlierRowKeepsItsFolder) {
    const std::vector<TargetCase> cases{
        {"two folders of one name into one destination: the later row",
         {{"casa/Documentos", "bk/"}, {"trabalho/Documentos", "bk/"}},
         2,
         "a pasta de destino <raiz>/bk/Documentos é também a da Tarefa1, e uma cópia apagaria a outra; "
         "escolha outro destino para uma das duas"},
        {"two folders of one name into one destination: the earlier row runs",
         {{"casa/Documentos", "bk/"}, {"trabalho/Documentos", "bk/"}},
         1,
         std::nullopt},
        {"the same destination reached through a link",
         {{"casa/Documentos", "bk/"}, {"trabalho/Documentos", "atalho-bk/"}},
         2,
         "a pasta de destino <raiz>/bk/Documentos é também a da Tarefa1, e uma cópia apagaria a outra; "
         "escolha outro destino para uma das duas",
         true},
        {"a linked source of the same name",
         {{"casa/Documentos", "bk/"}, {"Documentos", "bk/"}},
         2,
         "a pasta de destino <raiz>/bk/Documentos é também a da Tarefa1, e uma cópia apagaria a outra; "
         "escolha outro destino para uma das duas",
         true},
        {"a whole-folder mirror over another row's backup",
         {{"casa/Documentos", "bk/"}, {"casa/", "bk/"}},
         2,
         "a pasta de destino <raiz>/bk e a da Tarefa1 (<raiz>/bk/Documentos) ficam uma dentro da outra; "
         "escolha destinos separados"},
        {"a backup inside another row's mirror",
         {{"casa/", "bk/"}, {"trabalho/Documentos", "bk/outros/"}},
         2,
         "a pasta de destino <raiz>/bk/outros/Documentos e a da Tarefa1 (<raiz>/bk) ficam uma dentro da "
         "outra; escolha destinos separados"},
        {"a mirror over another row's source, whichever row comes first",
         {{"bk2/s", "casa/"}, {"trabalho/", "bk2/"}},
         2,
         "a pasta de destino <raiz>/bk2 contém a origem da Tarefa1 (<raiz>/bk2/s), que a cópia apagaria; "
         "escolha outro destino"},
        {"a mirror over a later row's source",
         {{"trabalho/", "bk2/"}, {"bk2/s", "casa/"}},
         1,
         "a pasta de destino <raiz>/bk2 contém a origem da Tarefa2 (<raiz>/bk2/s), que a cópia apagaria; "
         "escolha outro destino"},
        {"a chain: one job copies what another wrote",
         {{"casa/Documentos", "bk/"}, {"bk/Documentos", "bk2/"}},
         2,
         std::nullopt},
        {"a chain, the first row", {{"casa/Documentos", "bk/"}, {"bk/Documentos", "bk2/"}}, 1, std::nullopt},
        {"a chain written the wrong way round: the later row replaces what the earlier one backs up",
         {{"casa/Documentos", "bk/"}, {"trabalho/Documentos", "casa/"}},
         2,
         "a pasta de destino <raiz>/casa/Documentos fica na origem da Tarefa1 (<raiz>/casa/Documentos), e a "
         "cópia a substituiria; escolha outro destino (para encadear cópias, a tarefa que grava numa pasta "
         "vem "
         "antes da que a copia)"},
        {"different names into one destination",
         {{"casa/Documentos", "bk/"}, {"casa/Fotos", "bk/"}},
         2,
         std::nullopt},
        {"its own source inside the folder it mirrors",
         {{"bk2/s/", "bk2/"}},
         1,
         "a origem fica dentro da pasta que a tarefa espelha (<raiz>/bk2), e a cópia a apagaria; escolha um "
         "destino fora da origem"},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for every case, so no case depends on folders another one has touched.
        TargetScratch scratch;
        if (c.needsLinks && !scratch.links())
            continue;
        JobTable jobs;
        // The slash at the end of a source changes the target: "casa/Documentos" into bk/ writes
        // bk/Documentos, while "casa/" writes straight into bk. path() strips it, so it is added
        // again for sources that had it; destinations are given one in every case.
        for (const auto& [source, destination] : c.jobs)
            jobs.append(scratch.path(source) + (source.ends_with('/') ? "/" : ""),
                        scratch.path(destination) + "/");
        std::optional<std::string> expected = c.refusal;
        // Replaces each marker in turn, as some texts name two folders. The 6 is the length of
        // "<raiz>", and the loop ends because the inserted path does not contain the marker.
        for (std::size_t at; expected && (at = expected->find("<raiz>")) != std::string::npos;)
            expected->replace(at, 6, scratch.root());
        FileSystemFolders folders;
        const Job& job = jobs.job(c.row);
        // The job is first judged alone, which catches a source lying inside the folder it
        // mirrors. Other rows are looked at only if that passes, so the first reason found is the
        // one reported.
        std::optional<std::string> refusal = refusalOfOwnTarget(job, PathStyle::Native, folders);
        if (!refusal)
            refusal = refusalBesideOthers(jobs, c.row, job, PathStyle::Native, folders);
        EXPECT_EQ(refusal, expected);
    }
}

// The window asks before a row is added: a new job is judged as a row after every other.
TEST(JobTargets, ANewJobIsJudgedAfterEveryRow) {
    TargetScratch scratch;
    JobTable jobs;
    jobs.append(scratch.path("casa/Documentos"), scratch.path("bk") + "/");
    // Not part of the table and still without a name; its source differs from the first row's, but
    // both end in Documentos and so share bk/Documentos.
    const Job added{"", scratch.path("trabalho/Documentos"), scratch.path("bk") + "/"};
    FileSystemFolders folders;
    // Passing rowCount() as the row makes the existing job the earlier one. It keeps its folder,
    // and the new job gets the refusal that names Tarefa1.
    EXPECT_EQ(refusalBesideOthers(jobs, jobs.rowCount(), added, PathStyle::Native, folders),
              "a pasta de destino " + scratch.root() +
                  "/bk/Documentos é também a da Tarefa1, e uma cópia apagaria a outra; escolha outro destino "
                  "para uma das duas");
}

} // namespace
} // namespace quelvano
