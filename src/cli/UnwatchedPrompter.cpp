#include "UnwatchedPrompter.h"

namespace quelvano {

void UnwatchedPrompter::showMessage(const std::string& text) {
    m_out << "quelvano: " << text << "\n";
}

void UnwatchedPrompter::showError(const std::string& text) {
    m_out << "quelvano: " << errorBoxText(text) << "\n";
}

bool UnwatchedPrompter::ask(const std::string& question) {
    m_out << "quelvano: " << question << " Não\n";
    return false;
}

bool UnwatchedPrompter::countDown(int seconds, const std::function<std::string(int secondsLeft)>& text) {
    m_out << "quelvano: " << text(seconds) << ": cancelado\n";
    return false;
}

} // namespace quelvano
