#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quelvano {

enum class PathVariant { Source, Destination, Program };

// How a picked path is handed to rsync: Cygwin form where rsync runs under Cygwin, else the native path.
enum class PathStyle { Cygwin, Native };

// rsync runs under Cygwin on Windows and wants /cygdrive paths there; elsewhere it takes native paths.
extern const PathStyle kPickerPathStyle;

// C:\Dados -> /cygdrive/C/Dados; the destination variant ends in "/".
std::string ToCygwinPath(std::string_view windowsPath, PathVariant variant);

// A native path as rsync wants it: a source without trailing "/" (so rsync copies the folder by name),
// a destination with one, a program unchanged.
std::string ToNativeRsyncPath(std::string_view path, PathVariant variant);

std::string rsyncPathForm(std::string_view pickedPath, PathVariant variant, PathStyle style);

// The path the system itself opens for a path in rsync's form: /cygdrive/C/Dados -> C:/Dados,
// /cygdrive//servidor/pasta -> //servidor/pasta. A native path is already one.
std::string systemPath(std::string_view rsyncPath, PathStyle style);

// The settings file stores one value a line, so such a path could not be kept.
bool holdsLineBreak(std::string_view path);

// Windows' reading of the settings file gives at most 2047 characters of a value, and cannot tell a value
// of that length from a longer one it cut: only shorter values come back whole.
inline constexpr std::size_t kLongestStoredValue = 2046;
bool fitsSettingsFile(std::string_view value);

// "tem N caracteres, mais do que os 2046 que o arquivo de configurações guarda", after what the value is.
std::string tooLongForSettingsFile(std::string_view value);

} // namespace quelvano
