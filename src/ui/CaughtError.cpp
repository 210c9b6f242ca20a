/*
 * Turns the exception being handled into text by rethrowing it and catching it by type, with a
 * fixed text for one not derived from std::exception.
 */
#include "CaughtError.h"

#include "model/Prompter.h"

#include <exception>
#include <string>

namespace quelvano {

std::string caughtErrorText() {
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
    }
    return "Erro inesperado";
}

void showCaughtError(Prompter& prompter) {
    prompter.showError(errorBoxText(caughtErrorText()));
}

} // namespace quelvano
