#pragma once

#include "JobCommand.h"
#include "run/disk/FilesystemFamily.h"

#include <optional>
#include <string>
#include <vector>

namespace quelvano {

struct Job;
struct RestorePaths;

// Every word rsync is given, composed here in the order a run meets them: a job's own words, the look
// before it, the check after it and the words that make rsync keep its own log; then a restore's
// comparison the other way, its dry run and its run; then the pieces those are made of. The paths are in
// rsync's form; each word reaches rsync unchanged.

// --- A job ---

// "v", or nothing in silent mode.
std::string verbosityLetter(bool silent);

// "--exclude" and the pattern, for each of the user's patterns in list order; none for no patterns.
std::vector<std::string> BuildExcludeOptions(const std::vector<std::string>& patterns);

// What a job's turn found that its words depend on.
struct JobAdditions {
    FilesystemFamily family = FilesystemFamily::Posix; // the destination's, as its words are given
    std::vector<std::string> misfits; // entries below the source the destination's drive cannot hold
    std::optional<std::string>
        lixeiraRun; // the run's folder in the lixeira, when runs keep what they replace
};

// The words after a job's fixed options (`job` as rsync is given it): the exclusions, then the words for
// its destination's filesystem, the names that drive cannot hold left out, the drive's marker and the
// lixeira left out of a source ending in "/", and the lixeira's words.
std::vector<std::string> jobOptions(const std::vector<std::string>& excludeOptions, const Job& job,
                                    const JobAdditions& added);

// The command of job row `row`: its terminal's title, then rsync with its options, the job's options (the
// exclusions and whatever else the run adds to them), the source and the destination.
JobCommand BuildJobParameters(int row, const std::string& rsyncPath, const std::string& verbosity,
                              const std::vector<std::string>& excludeOptions, const std::string& source,
                              const std::string& destination);

// The look before a job: its options, exclusions, source and destination, as a dry run that itemizes
// unchanged items too.
std::vector<std::string> BuildLookParameters(const std::vector<std::string>& excludeOptions,
                                             const std::string& source, const std::string& destination);

// The check after a job's run: the same, as a dry run that itemizes whatever still differs.
std::vector<std::string> BuildCheckParameters(const std::vector<std::string>& excludeOptions,
                                              const std::string& source, const std::string& destination);

// The words that make a job's rsync keep its own log at `path` (in rsync's form): the sending side's
// --log-file, and the same handed to the receiving side (-M), whose lines also carry each file's size.
// They follow the folders, so that the words before them stay as users' copied commands have them.
std::vector<std::string> rsyncLogWords(const std::string& path);

// --- A restore ---

// The comparison before a restore: rsync run the other way, from the source to the copy, as a dry run that
// only considers items the copy holds (--existing) and skips those the copy holds newer (-u). What it would
// still send is the source's newer work or another kind of item there; --force lets it tell a file that
// stands where the copy has a folder with items in it. Nothing is written by it, on either side.
std::vector<std::string> BuildRestoreLookParameters(FilesystemFamily family, const RestorePaths& paths);

// The restore's words as a dry run that itemizes, so that what it counts is what the restore does.
std::vector<std::string> BuildRestorePreviewParameters(FilesystemFamily family,
                                                       const std::vector<std::string>& leftOut,
                                                       const RestorePaths& paths);

// The terminal's command for a restore of job `row`: rsync copies back what the copy holds, never deletes
// anything in the source, leaves the drive's marker and the lixeira where they are, and leaves out the
// items `leftOut` (from the comparison) and any source file newer than its copy (-u). An existing item
// keeps its mode and a folder its time: the copy's (or a drive's that keeps none) would undo the user's
// later change where nothing is restored. `family` is the filesystem the copy lies on.
JobCommand BuildRestoreParameters(int row, const std::string& rsyncPath, const std::string& verbosity,
                                  FilesystemFamily family, const std::vector<std::string>& leftOut,
                                  const RestorePaths& paths);

// --- The pieces ---

// rsync's words for a destination of this family; none for Posix, whose jobs keep the words they always
// had.
std::vector<std::string> filesystemOptions(FilesystemFamily family);

// The words that leave each of `paths` (below `source`, in rsync's form) out of the job, each matching
// that one entry only.
std::vector<std::string> excludeOptionsFor(const std::vector<std::string>& paths, const std::string& source);

// The words that keep what the job deletes or replaces in the run's folder `runName`. The folder is given
// relative to the destination, which rsync reads it against, so it needs no path form of its own; and the
// lixeira is protected from the mirror's deletions.
std::vector<std::string> lixeiraOptions(const std::string& runName);

// --- Another machine ---

// Where rsync keeps a file a cut connection left half sent, beside the file, inside the job's target:
// the next run goes on from it instead of sending the whole file again.
inline constexpr const char* kPartialFolderName = ".quelvano-parcial";

// What rsync needs to reach another machine unattended, put after every other word of a job whose source
// or destination is remote; none for a local job.
//   over ssh: -e "ssh -o BatchMode=yes ... [-p PORT]" (no password or passphrase prompt can stop a run
//   nobody watches; a new machine's key is remembered, a changed one refused; a dead link is noticed),
//   then --timeout, --partial-dir and the rule that keeps that folder;
//   on an rsync daemon: --timeout, --partial-dir and that rule.
std::vector<std::string> remoteOptions(const Job& job);

// The ssh command rsync starts for a job's remote side; `port` 0 leaves the port to ssh.
std::string sshCommand(int port);

// The words that keep rsync's own log at `path` (in rsync's form). A remote job's other side keeps no log
// here: handing it the path would make the other machine write a file at that path of its own.
std::vector<std::string> jobLogWords(const Job& job, const std::string& path);

} // namespace quelvano
