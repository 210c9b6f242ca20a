/*
 * Turns what a look at a destination drive found into Portuguese text: a question for the user, or
 * a refusal saying what to do next. driveQuestion also decides, since no question means the job
 * may write. unansweredDriveRefusal therefore calls it first, drops its words and returns
 * driveRefusal's text instead.
 */
#include "DriveCheck.h"

#include "model/JoinedText.h"

namespace quelvano {
namespace {

std::string task(int row) {
    return "Tarefa" + std::to_string(row);
}

// Stops at one character, so "/" stays "/" while "/mnt/usb//" becomes "/mnt/usb".
std::string withoutEndSlash(std::string path) {
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    return path;
}

} // namespace

std::optional<std::string> driveQuestion(const DriveLook& look, int row, const std::string& destination) {
    const std::string job = task(row);
    const std::string folder = withoutEndSlash(destination);
    switch (look.kind) {
    case DriveLook::Kind::New:
    case DriveLook::Kind::Known:
        return std::nullopt;
    case DriveLook::Kind::Other:
        return joinedText({"O destino da ", job, " está em outro disco (", look.found,
                           "; esperado: ", look.expected, "). Usar este disco a partir de agora?"});
    case DriveLook::Kind::Emptied:
        return joinedText(
            {"A pasta de destino da ", job, " (", folder,
             ") foi recriada ou esvaziada desde a última cópia. Copiar nela a partir de agora?"});
    case DriveLook::Kind::NoDrive:
        // Leaves the switch for the return below it, which thus also ends the function for a kind
        // that has no case.
        break;
    }
    return joinedText({"Nenhum disco está montado em ", folder, ", o destino da ", job,
                       ", e a pasta está vazia. Copiar no disco do sistema (", look.found, ") mesmo assim?"});
}

std::string driveRefusal(const DriveLook& look, int row, const std::string& destination) {
    const std::string folder = withoutEndSlash(destination);
    switch (look.kind) {
    case DriveLook::Kind::Emptied:
        return joinedText(
            {"a pasta de destino da ", task(row),
             " foi recriada ou esvaziada, ou outro disco igual ao esperado está no lugar (", folder,
             ", no disco ", look.found,
             "); para copiar nela de novo, escolha a pasta de destino outra vez na aba Trabalhos e "
             "adicione a tarefa de novo, ou execute pela janela e responda Sim"});
    case DriveLook::Kind::NoDrive:
        return joinedText(
            {"nenhum disco está montado em ", folder,
             " e a pasta está vazia; conecte o disco de destino e execute de novo (para copiar no "
             "disco do sistema, execute pela janela e responda Sim)"});
    // A drive other than the expected one gets the text below. New and Known would get it too,
    // although they need no refusal, so a caller must first learn from driveQuestion that there is
    // something to refuse.
    default:
        break;
    }
    return joinedText({"o disco de destino não está presente (esperado: ", look.expected,
                       "; encontrado: ", look.found, "); conecte o disco esperado e execute de novo"});
}

std::optional<std::string> unansweredDriveRefusal(DestinationDrives& drives, int row, const Job& stored,
                                                  PathStyle style) {
    // The drive is looked up by the path in the system's form, while both texts are given the
    // destination as the row stores it.
    const DriveLook look = drives.look(systemPath(stored.destination, style));
    if (!driveQuestion(look, row, stored.destination))
        return std::nullopt;
    return driveRefusal(look, row, stored.destination);
}

} // namespace quelvano
