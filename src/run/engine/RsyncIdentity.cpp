#include "RsyncIdentity.h"

#include <utility>

namespace quelvano {

void askVersion(OutputRunner& checker, const std::string& program, std::function<void(CapturedRun)> onEnd) {
    checker.run(program, {"--version"}, std::move(onEnd));
}

// rsync's answer, Cygwin's too, starts so, with two blanks on each side of "version".
bool provedNotRsync(const CapturedRun& versionRun) {
    return versionRun.started && !versionRun.output.starts_with("rsync  version ");
}

std::string notRsyncReason(const std::string& rsyncPath) {
    return "o programa em " + rsyncPath + " não é o rsync";
}

} // namespace quelvano
