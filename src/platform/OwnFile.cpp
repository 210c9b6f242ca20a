/*
 * Builds the Portuguese notices for a link found in a file's place, one for a link replaced and
 * one for a link that stayed.
 */
#include "OwnFile.h"

namespace quelvano {
namespace {

// An empty target leaves out the "para" part.
std::string pointingTo(const std::string& target) {
    return target.empty() ? " um link" : " um link para " + target;
}

} // namespace

std::string linkReplacedLine(const std::string& what, const std::string& path, const std::string& target) {
    return " - " + what + " " + path + " era" + pointingTo(target) + "; foi substituído por um arquivo novo";
}

std::string linkRefusedLine(const std::string& what, const std::string& path, const std::string& target) {
    return " - " + what + " " + path + " é" + pointingTo(target) +
           " e não pôde ser substituído; nada foi gravado nele";
}

} // namespace quelvano
