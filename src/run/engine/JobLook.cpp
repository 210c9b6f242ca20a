/*
 * Turns the captured output of an itemizing dry run into counts of copies, deletions and items
 * held at the destination, then judges and words them. lookOf passes over each line once and drops
 * whatever is not an item. wouldDeleteMostOf weighs the counts, and the two text functions put the
 * same numbers into a question or a refusal.
 */
#include "JobLook.h"

#include "ItemizedLine.h"
#include "run/disk/FolderGuard.h"

#include <string_view>

namespace quelvano {
namespace {

// rsync marks an item the destination lacks with "+" in every attribute column.
bool isNewItem(const std::string& line) {
    // Needs a line that isItem passed as no deletion: that one has over 12 characters, while
    // substr throws on fewer than 2.
    return std::string_view(line).substr(2, 9) == "+++++++++";
}

// With -ii an unchanged item's attribute columns are blanks: "Y" and "X" tell an item from chatter.
bool isItem(const std::string& line) {
    if (isDeletionItem(line))
        return true;
    return line.size() > 12 && line[11] == ' ' &&
           std::string_view("<>ch.").find(line[0]) != std::string_view::npos &&
           std::string_view("fdLDS").find(line[1]) != std::string_view::npos;
}

// The name rsync itemizes the folder it writes into by.
std::string targetItemName(const std::string& source) {
    if (source.ends_with('/'))
        return "./";
    // "/home/ana" gives "ana/"; with no slash, npos + 1 wraps to 0 and the whole source is the
    // name.
    return source.substr(source.find_last_of('/') + 1) + '/';
}

} // namespace

JobLook lookOf(const CapturedRun& run, const std::string& source) {
    JobLook look;
    if (!run.started)
        return look;
    look.kind = run.exitCode == 0 ? JobLook::Kind::Ready : JobLook::Kind::Failed;
    look.exitCode = run.exitCode;
    const std::string target = targetItemName(source);
    for (const std::string& line : outputLines(run.output)) {
        if (!isItem(line))
            continue;
        if (isDeletionItem(line)) {
            ++look.deletions;
            // An item to be deleted still stands there now, so deletions never exceed held.
            ++look.held;
            continue;
        }
        if (!isNewItem(line) && itemName(line) != target)
            ++look.held;
        if (isPendingItem(line))
            ++look.copies;
    }
    return look;
}

bool wouldDeleteMostOf(const JobLook& look) {
    // Doubling avoids the rounding of held / 2: 10 of 20 is a mass deletion, 10 of 21 is not, nor
    // is 9 of 9.
    return look.deletions >= kMassDeletionItems && 2 * look.deletions >= look.held;
}

std::string massDeletionQuestion(int row, const JobLook& look, const Job& job) {
    std::string folder = folderWrittenInto(job.source, job.destination);
    if (folder.size() > 1 && folder.ends_with('/'))
        folder.pop_back();
    return "A Tarefa" + std::to_string(row) + " apagaria " + std::to_string(look.deletions) + " de " +
           std::to_string(look.held) + " itens em " + folder + ". Executar mesmo assim?";
}

std::string massDeletionRefusal(const JobLook& look) {
    return "apagaria " + std::to_string(look.deletions) + " de " + std::to_string(look.held) +
           " itens do destino";
}

} // namespace quelvano
