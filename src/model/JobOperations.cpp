#include "JobOperations.h"

#include "PathForm.h"
#include "Prompter.h"
#include "SyncModel.h"

namespace quelvano {

std::optional<int> addJob(SyncModel& model, Prompter& prompter) {
    const char* refusal = nullptr;
    if (model.jobs().isFull())
        refusal = kJobLimitReached;
    else if (model.pendingSource() == kSourcePlaceholder)
        refusal = kNoSourceChosen;
    else if (model.pendingDestination() == kDestinationPlaceholder)
        refusal = kNoDestinationChosen;
    else if (model.pendingSource() == model.pendingDestination())
        refusal = kSourceIsDestination;
    if (refusal) {
        prompter.showMessage(refusal);
        return std::nullopt;
    }

    const int row =
        model.appendJob(model.pendingSource(), model.pendingDestination(), model.pendingSshPort());
    model.setStatusText("Adicionado Tarefa" + std::to_string(row));
    // The destination stays, so several sources can go to one destination in a row.
    model.setPendingSource(kSourcePlaceholder);
    return row;
}

void removeJob(SyncModel& model, std::optional<int> selectedRow) {
    if (selectedRow && model.jobs().isJobRow(*selectedRow))
        model.blankJob(*selectedRow);
}

bool addPattern(SyncModel& model, Prompter& prompter, const std::string& typed) {
    if (holdsLineBreak(typed)) {
        prompter.showMessage(kPatternHoldsLineBreak);
        return false;
    }
    if (!fitsSettingsFile(typed)) {
        prompter.showMessage("A expressão " + tooLongForSettingsFile(typed) + " e não pode ser usada.");
        return false;
    }
    if (!typed.empty())
        model.appendPattern(typed);
    return true;
}

void removePattern(SyncModel& model, std::optional<std::size_t> selected) {
    if (selected && *selected < model.patterns().size())
        model.removePattern(*selected);
}

} // namespace quelvano
