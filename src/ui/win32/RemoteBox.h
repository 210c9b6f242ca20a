#pragma once

#include "ui/FormHandlers.h"

#include <windows.h>

namespace quelvano {

class Prompter;

// The identifiers of the box's controls, by which a test or a driver finds them.
namespace remoteBox {
inline constexpr WORD kSource = 200;
inline constexpr WORD kDestination = 201;
inline constexpr WORD kSsh = 202;
inline constexpr WORD kDaemon = 203;
inline constexpr WORD kFirstField = 210; // kRemoteBoxFields in order: machine, user, port, module, folder
} // namespace remoteBox

// "Remoto…": a folder on another machine, over ssh or on an rsync server, for the source or the
// destination field. OK writes the address into that field; the box stays open while the entry is
// refused. True when a field was written.
bool runRemoteBox(HWND owner, FormHandlers& handlers, Prompter& prompter);

} // namespace quelvano
