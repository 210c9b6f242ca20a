#pragma once

#include "model/JobTable.h"

#include <string>
#include <vector>

namespace quelvano {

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
