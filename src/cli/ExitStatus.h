#pragma once

namespace quelvano {

// The command line's exit status, as --help documents it.
enum class ExitStatus : int {
    AllChecked = 0,
    SomeNotChecked = 1,
    Unusable = 2, // the arguments or the settings
};

// A run of no jobs is refused before it starts, as unusable settings.
constexpr ExitStatus exitStatusOf(int jobsConfirmed, int jobsTried) {
    return jobsConfirmed == jobsTried ? ExitStatus::AllChecked : ExitStatus::SomeNotChecked;
}

} // namespace quelvano
