/*
 * Chains the refusal rules for running, restoring or adding a job; the first rule that objects
 * supplies the answer and the later ones are not asked. Running and restoring start from the
 * stored values, before any folder is looked at. All three compare the job with the other rows
 * only once its own checks pass.
 */
#include "JobRefusal.h"

#include "JobTargets.h"
#include "model/SyncModel.h"
#include "run/disk/DriveCheck.h"
#include "run/disk/RemotePlace.h"

namespace quelvano {

std::optional<std::string> refusalOfJob(const SyncModel& model, int row, PathStyle style,
                                        FolderProbe& folders) {
    const Job& job = model.jobs().job(row);
    if (auto refusal = refusalOfStoredValues(job, model.patterns(), model.rsyncPath(), model.terminalPath()))
        return refusal;
    if (auto refusal = refusalBeforeStart(job, style, folders))
        return refusal;
    return refusalBesideOthers(model.jobs(), row, job, style, folders);
}

std::optional<std::string> refusalOfRestore(const SyncModel& model, int row, PathStyle style,
                                            FolderProbe& folders, DestinationDrives* drives) {
    const Job& job = model.jobs().job(row);
    if (auto refusal = refusalOfStoredValues(job, model.patterns(), model.rsyncPath(), model.terminalPath()))
        return refusal;
    // Asked by itself here, since a restore does without refusalBeforeStart, which also judges the
    // folders' state.
    if (auto refusal = refusalOfRelativePaths(job, style))
        return refusal;
    // A restore reads the copy and lists its lixeira on this disk.
    if (isRemoteJob(job))
        return "a cópia fica em outra máquina, e a restauração só lê cópias deste computador";
    if (auto refusal = refusalOfOwnTarget(job, style, folders))
        return refusal;
    if (auto refusal = refusalBesideOthers(model.jobs(), row, job, style, folders))
        return refusal;
    // Comes last, so the drive is looked at only for a restore no other rule refused.
    if (drives)
        return unansweredDriveRefusal(*drives, row, job, style);
    return std::nullopt;
}

std::optional<std::string> refusalOfNewJob(const SyncModel& model, const Job& job, PathStyle style,
                                           FolderProbe& folders) {
    if (auto refusal = refusalOfOwnTarget(job, style, folders))
        return refusal;
    // rowCount() is one past the last row, so existing rows count as earlier ones: with rows 1 to
    // 3 the new job is compared as row 4, and none is skipped as itself or as later.
    return refusalBesideOthers(model.jobs(), model.jobs().rowCount(), job, style, folders);
}

} // namespace quelvano
