/*
 * Compares the complete help text with a literal copy, so that a change of wording, order, spacing
 * or line break fails the single test here. A deliberate change to an option or its description
 * therefore has to be made in this literal as well. Neighbouring literals are joined into one
 * string, so each line break is a written \n, and leaving one out would run two lines together.
 */
#include "cli/HelpText.h"

#include <gtest/gtest.h>

namespace quelvano {
namespace {

// The whole text, as users and their notes know it: each option with its value in the first column, its runs
// and help in the second, a label too wide for the first column on a line of its own, and "DURAÇÃO" taking
// as many columns as "ARQUIVO" though it takes more bytes.
TEST(HelpText, ListsEveryOptionInTwoColumns) {
    // Descriptions start after 22 columns: two spaces, a label of up to 18 characters, and two
    // spaces more. "--schedule HORÁRIO" has 10 + 1 + 7 = 18 characters and just fits;
    // "--if-older-than DURAÇÃO" has 15 + 1 + 7 = 23, so its description starts on the next line.
    // Lengths must be counted in characters: in UTF-8 bytes "--schedule HORÁRIO" would be 19 and
    // lose its place in the column. --dry-run is listed twice because its description differs
    // between --run and --restore.
    EXPECT_EQ(
        helpText(),
        "Uso: quelvano [--run [--dry-run] [--if-older-than DURAÇÃO | --schedule HORÁRIO]\n"
        "               [--settings ARQUIVO]]\n"
        "     quelvano --restore N [--from EXECUÇÃO] [--dry-run] [--settings ARQUIVO]\n"
        "     quelvano --help | --version\n"
        "\n"
        "Sem opções, abre a janela.\n"
        "\n"
        "  --run               executa todos os trabalhos, sem janela, como \"Sincronizar Agora\",\n"
        "                      e termina; o rsync roda sem terminal e escreve na saída padrão\n"
        "  --dry-run           com --run: mostra, para cada trabalho, quantos itens seriam\n"
        "                      copiados e apagados e a lista deles, sem alterar nada\n"
        "  --if-older-than DURAÇÃO\n"
        "                      com --run: executa só os trabalhos cuja última cópia conferida\n"
        "                      foi há DURAÇÃO ou mais (horas ou dias inteiros: 20h, 2d), ou que\n"
        "                      nunca foram conferidos; os outros são pulados\n"
        "  --schedule HORÁRIO  com --run: executa só os trabalhos não conferidos desde a última\n"
        "                      hora marcada do HORÁRIO (a forma do systemd: \"Mon,Fri *-*-* 02:30:00\");\n"
        "                      é o que o agendamento da janela usa, a cada hora\n"
        "  --restore N         copia de volta para a origem o que a cópia do trabalho N guarda,\n"
        "                      sem apagar nada na origem nem substituir item mais novo que a cópia\n"
        "                      ou de outro tipo (arquivo, pasta, link); só do disco da cópia\n"
        "  --from EXECUÇÃO     com --restore: traz o que essa execução apagou ou substituiu, guardado\n"
        "                      na lixeira do destino, em vez da cópia: AAAA-MM-DD_HHMMSS, como a\n"
        "                      pasta da execução se chama, ou AAAA-MM-DD para a última execução do dia\n"
        "  --dry-run           com --restore: diz quantos itens seriam restaurados, sem alterar nada\n"
        "  --settings ARQUIVO  com --run ou --restore: usa este arquivo de configurações em vez do\n"
        "                      da janela\n"
        "  --help              mostra esta ajuda\n"
        "  --version           mostra a versão\n"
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
        "     configurado, nenhum trabalho, ou arquivo em uso por outro programa\n");
}

} // namespace
} // namespace quelvano
