#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace quelvano {

class Prompter;
class SyncModel;

inline constexpr const char* kJobLimitReached = "Limite de Trabalho Atingido";
inline constexpr const char* kNoSourceChosen = "Fonte não selecionada";
inline constexpr const char* kNoDestinationChosen = "Destino não selecionada";
inline constexpr const char* kSourceIsDestination = "Ooooops uso incorreto de fonte e destino";

// Adds the pending source and destination as a new job row. A refused job shows why and changes nothing.
// Returns the new row, or nothing when refused.
std::optional<int> addJob(SyncModel& model, Prompter& prompter);

// Blanks the selected job row; the title row or no selection does nothing.
void removeJob(SyncModel& model, std::optional<int> selectedRow);

inline constexpr const char* kPatternHoldsLineBreak =
    "A expressão contém uma quebra de linha e não pode ser usada.";

// Appends the typed pattern unless it is empty. A pattern with a line break, or too long for the settings
// file to give back whole, could not be stored, so it is refused with a message; false then, and the caller
// keeps the typed text. Otherwise the caller empties its field.
bool addPattern(SyncModel& model, Prompter& prompter, const std::string& typed);

// Removes the selected pattern; no selection does nothing.
void removePattern(SyncModel& model, std::optional<std::size_t> selected);

} // namespace quelvano
