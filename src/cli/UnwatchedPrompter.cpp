#include "UnwatchedPrompter.h"

namespace quelvano {

void UnwatchedPrompter::showMessage(const std::string& text) {
    m_out << "quelvano: " << text << std::endl;
}

void UnwatchedPrompter::showError(const std::string& text) {
    m_out << "quelvano: " << errorBoxText(text) << std::endl;
}

bool UnwatchedPrompter::ask(const std::string& question) {
    m_out << "quelvano: " << question << " Não" << std::endl;
    return false;
}

bool UnwatchedPrompter::countDown(int seconds, const std::function<std::string(int secondsLeft)>& text) {
    m_out << "quelvano: " << text(seconds) << ": cancelado" << std::endl;
    return false;
}

} // namespace quelvano
