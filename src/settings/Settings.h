#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace quelvano {

class Prompter;
class SettingsFile;
struct SettingsRead;
class SyncModel;

inline constexpr const char* kRsyncNotConfigured = "Caminho rsync não configurado ainda";
inline constexpr const char* kWhereToSetTools =
    "Escolha o rsync e o terminal na aba Configurações, com um clique duplo em cada campo";

inline constexpr const char* kSettingsMovedTo = "As configurações agora ficam em ";

// The programs a first start found on the system; empty where none was found.
struct FoundTools {
    std::string rsync;
    std::string terminal;
};

// "não foi possível ler as configurações em FILE: REASON", for a read that gave no bytes.
std::string notReadText(const SettingsRead& read);

// Fills the job table, the tool paths and the pattern list from the file. A file that names neither program
// (a first start) takes the ones `findTools` finds; where one is still missing, the status line says where
// to choose it. Returns what the table could not take, also shown on the status line: a hand-edited file
// can hold more jobs than its 20 rows. Throws SettingsReadError, with the model untouched, for a file that
// is there but cannot be read.
std::optional<std::string> LoadSettings(SyncModel& model, SettingsFile& file, Prompter& prompter,
                                        const std::function<FoundTools()>& findTools = {});

// A value the file cannot hold, a line break or a NUL typed into the file by hand: its text names the job
// row or the pattern and what it holds.
class UnstorableValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the jobs, patterns and tool paths back; todayShortDate is the lastrun value. Throws
// UnstorableValueError, before anything is written, for a value the file cannot hold.
// Throws SettingsWriteError when the file cannot be written, and SettingsReadError when it cannot be read
// (its other keys are kept, so a save reads it first), leaving the old one untouched.
void SaveSettings(const SyncModel& model, SettingsFile& file, const std::string& todayShortDate);

} // namespace quelvano
