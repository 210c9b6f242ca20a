/*
 * Looks up controls and menu items by name, and turns their places in the constant tables into
 * window identifiers and back. An unknown name throws std::logic_error, while an unknown
 * identifier gives an empty result.
 */
#include "ControlTable.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace quelvano {
namespace {

constexpr int kFirstControlId = 100;
// Control identifiers must stay below this, so the control table can hold at most 400 entries
// before the two ranges overlap.
constexpr int kFirstMenuItemId = 500;

template <typename Table> int placeIn(const Table& table, std::string_view name) {
    const auto found =
        std::find_if(table.begin(), table.end(), [name](const auto& entry) { return entry.name == name; });
    if (found == table.end())
        throw std::logic_error("no such control in the control table: " + std::string(name));
    return static_cast<int>(found - table.begin());
}

template <typename Table> std::optional<std::string_view> nameAt(const Table& table, int place) {
    if (place < 0 || place >= static_cast<int>(table.size()))
        return std::nullopt;
    return table[static_cast<std::size_t>(place)].name;
}

} // namespace

const ControlDesign& controlDesign(std::string_view name) {
    return kControlTable.at(static_cast<std::size_t>(placeIn(kControlTable, name)));
}

int controlId(std::string_view name) {
    // An identifier follows table order: "Image1", at place 2, gets 102. Inserting an entry shifts
    // those after it.
    return kFirstControlId + placeIn(kControlTable, name);
}

int menuItemId(std::string_view name) {
    return kFirstMenuItemId + placeIn(kMenuTable, name);
}

std::optional<std::string_view> controlNameOfId(int id) {
    return nameAt(kControlTable, id - kFirstControlId);
}

std::optional<std::string_view> menuItemNameOfId(int id) {
    return nameAt(kMenuTable, id - kFirstMenuItemId);
}

} // namespace quelvano
