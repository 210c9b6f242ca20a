#pragma once

#include "support/MemorySettingsFile.h"
#include "support/RunFakes.h"
#include "ui/FormHandlers.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quelvano::test {

// A settings file as the Windows program writes it: both programs chosen, and two jobs.
inline constexpr const char* kTwoJobs = "[MAIN]\n"
                                        "lastrun=19/01/2015\n"
                                        "rsyncpath=/cygdrive/C/cygwin/bin/rsync.exe\n"
                                        "minttypath=C:\\cygwin\\bin\\mintty.exe\n"
                                        "[JOBS]\n"
                                        "jobscount=2\n"
                                        "jobsrc1=/cygdrive/C/Dados\n"
                                        "jobdest1=/cygdrive/E/Copia/\n"
                                        "jobsrc2=/cygdrive/C/Fotos\n"
                                        "jobdest2=/cygdrive/F/\n";

inline const ProcessOutcome kRan{true, 0};

// The form's handlers over fakes of everything outside them, with no window at all.
class HandlersTest : public ::testing::Test, protected RunFakes {
protected:
    // Loads the settings, as creating a window does.
    void startForm() { startForm(prompter); }
    void startForm(Prompter& asker) {
        form = std::make_unique<FormHandlers>(FormSeams{.run = seamsWith(starter, asker, shutdown),
                                                        .settingsFile = settingsFile,
                                                        .holdForRun = holdForRun,
                                                        .releaseRunHold = releaseRunHold});
        form->FormCreate();
    }

    // The log without its timestamps.
    std::vector<std::string> events() const {
        std::vector<std::string> lines;
        for (const std::string& line : form->model().log().lines()) {
            const std::size_t dash = line.find(" - ");
            lines.push_back(dash == std::string::npos ? line : line.substr(dash));
        }
        return lines;
    }

    MemorySettingsFile settingsFile{kTwoJobs};
    // The hold a run with no window takes; none given: nothing is held.
    std::function<std::optional<std::string>()> holdForRun;
    std::function<void()> releaseRunHold;
    std::unique_ptr<FormHandlers> form;
};

} // namespace quelvano::test
