#pragma once

#include "model/DateTimeText.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quelvano {

// The seconds from one wall-clock moment to a later one, as the calendar counts them. A change to or from
// summer time between the two shifts it by that hour, which a catch-up measured in hours or days bears.
std::int64_t secondsBetween(const LocalDateTime& earlier, const LocalDateTime& later);

// "há 9 dias", "há 1 hora", "há 12 minutos", "há menos de um minuto".
std::string ageText(std::int64_t seconds);

// A duration typed on the command line: a whole number followed by "h" (hours) or "d" (days), such as
// "20h" or "2d"; nothing for any other text or for zero.
std::optional<std::int64_t> parseDuration(const std::string& text);

// The moment as a state file keeps it, "2026-12-17 02:30:05", and back.
std::string stampText(const LocalDateTime& moment);
std::optional<LocalDateTime> parseStamp(const std::string& text);

} // namespace quelvano
