/*
 * Builds the texts that the command line prints for help, the version and a refused line. The
 * option parts of the help come from the options' table, while the prose around them is fixed
 * here. Each text ends with its own line break, so a caller streams it as it is.
 */
#include "HelpText.h"

#include "cli/OptionsHelp.h"

namespace quelvano {

// The exit codes are written out by hand: a changed meaning in ExitStatus has to be changed here
// too.
std::string helpText() {
    return optionsUsage() +
           "\n"
           "Sem opções, abre a janela.\n"
           "\n" +
           optionsHelp() +
           "\n"
           "As linhas do registro vão para a saída padrão e para o histórico ao lado do arquivo de\n"
           "configurações. O computador nunca é desligado pela linha de comando.\n"
           "\n"
           "Código de saída:\n"
           "  0  todos os trabalhos foram conferidos (com --dry-run: simulados; com --restore: a\n"
           "     restauração foi conferida)\n"
           "  1  algum trabalho não foi conferido (com --dry-run: não pôde ser simulado; com --restore:\n"
           "     a restauração não foi feita ou teve problema)\n"
           "  2  argumentos inválidos, ou configurações inutilizáveis: arquivo ilegível, rsync não\n"
           "     configurado, nenhum trabalho, ou arquivo em uso por outro programa\n";
}

std::string versionText() {
    return std::string("quelvano ") + QUELVANO_VERSION + "\n";
}

std::string refusalText(const std::string& why) {
    return "quelvano: " + why + "\nUse quelvano --help para ver as opções.\n";
}

} // namespace quelvano
