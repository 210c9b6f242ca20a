#include "CaughtError.h"

#include "model/Prompter.h"

#include <exception>
#include <string>

namespace quelvano {

void showCaughtError(Prompter& prompter) {
    std::string text = "Erro inesperado";
    try {
        throw;
    } catch (const std::exception& error) {
        text = error.what();
    } catch (...) {
    }
    prompter.showError(errorBoxText(text));
}

} // namespace quelvano
