#pragma once

#include "run/seams/OutputSink.h"

namespace quelvano {

// A program of the GUI subsystem gets no console. Its standard output and error that were redirected (to
// a file or pipe by Task Scheduler or a script) stay as they are; those that go nowhere, or to a console,
// are pointed at the console of the program that started it, when there is one. The text there is shown
// from the ANSI code page, whatever code page the console uses.
void writeToStartingConsole();

// The program's standard output and error, wherever writeToStartingConsole left them.
OutputSink& standardOutput();
OutputSink& standardErrors();

} // namespace quelvano
