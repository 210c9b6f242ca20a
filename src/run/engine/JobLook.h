#pragma once

#include "model/JobTable.h"
#include "run/seams/OutputRunner.h"

#include <string>
#include <vector>

namespace quelvano {

// What a job would do, learned before its terminal starts from a dry run that itemizes every item of the
// job, unchanged ones too (-ii): those that already stand in the destination tell how much of it the job
// holds there.
struct JobLook {
    enum class Kind { Ready, Failed, NotStarted };

    Kind kind = Kind::NotStarted;
    int exitCode = 0;
    int copies = 0;    // items a run would create, send or link
    int deletions = 0; // items a run would delete from the destination
    int held = 0;      // items inside the job's target folder: those it keeps and those it would delete
};

// `source` as rsync was given it: the folder rsync writes into ("./" for a source ending in "/", else the
// source's own name) is listed as an item too, but is the target itself, not something it holds.
JobLook lookOf(const CapturedRun& run, const std::string& source);

// A deletion of at least this many items, and at least half of what the destination holds for the job,
// is not made unasked: a wrong or half-filled source looks just like this.
inline constexpr int kMassDeletionItems = 10;
bool wouldDeleteMostOf(const JobLook& look);

// The question the window asks before such a job, naming the folder rsync would delete from.
std::string massDeletionQuestion(int row, const JobLook& look, const Job& job);

// Why such a job was not run: "apagaria 200 de 201 itens do destino".
std::string massDeletionRefusal(const JobLook& look);

} // namespace quelvano
