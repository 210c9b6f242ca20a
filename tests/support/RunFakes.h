#pragma once

#include "run/seams/RunSeams.h"
#include "support/FakeStarter.h"
#include "support/FakeSystem.h"
#include "support/RecordingPrompter.h"

namespace quelvano::test {

// A fake of everything a run reaches outside the model, and the run's seams over them: the one place the
// run's, the window's and the command line's tests get their seams from. A test sets the fakes' answers, or
// the seams' optional parts (drives, records, ticker...), before it builds what it tests. A window's test
// gives a starter and a prompter that answer from its event loop or watch the window.
template <typename Starter = FakeStarter, typename Asker = RecordingPrompter> struct RunFakesWith {
    // style: the form the job paths are in; the Windows program's unless a test says otherwise.
    explicit RunFakesWith(PathStyle style = PathStyle::Cygwin)
        : pathStyle(style) {}

    RunSeams seams() { return seamsWith(starter, prompter, shutdown); }

    // With a starter, prompter or shutdown of the test's own: one that answers otherwise, or the command
    // line's own.
    RunSeams seamsWith(ProcessStarter& processStarter, Prompter& asker, ShutdownRequest& power) {
        return RunSeams{.processStarter = processStarter,
                        .outputRunner = outputRunner,
                        .folders = *folderProbe,
                        .clock = clock,
                        .regional = {},
                        .prompter = asker,
                        .shutdown = power,
                        .history = history,
                        .pathStyle = pathStyle,
                        .rsyncLogs = rsyncLogs};
    }

    PathStyle pathStyle;
    Starter starter;
    FakeOutputRunner outputRunner;
    FilledFolders folders;
    // The folders the seams look at: `folders`, unless a test's own answer otherwise.
    FolderProbe* folderProbe = &folders;
    FixedClock clock;
    Asker prompter;
    CountingShutdown shutdown;
    MemoryHistory history;
    MemoryRsyncLogs rsyncLogs;
};

using RunFakes = RunFakesWith<>;

} // namespace quelvano::test
