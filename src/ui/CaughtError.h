#pragma once

#include <string>

namespace quelvano {

class Prompter;

// Only from inside a catch block: the text of the error being handled.
std::string caughtErrorText();

// Only from inside a catch block: shows the error being handled in the error box.
void showCaughtError(Prompter& prompter);

} // namespace quelvano
