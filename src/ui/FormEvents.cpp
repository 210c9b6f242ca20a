/*
 * Finds the action bound to a control's event by searching the event table in order; the first
 * entry matching both name and event wins.
 */
#include "FormEvents.h"

#include <algorithm>

namespace quelvano {

std::optional<FormAction> boundAction(std::string_view control, FormEvent event) {
    const auto found = std::find_if(kEventTable.begin(), kEventTable.end(), [&](const EventBinding& binding) {
        return binding.control == control && binding.event == event;
    });
    if (found == kEventTable.end())
        return std::nullopt;
    return found->action;
}

} // namespace quelvano
