/*
 * Holds the one table of options from which the usage lines and the option list of the help are
 * built. Each row joins what an option accepts, the runs it belongs to, the function that stores
 * its value and its help text. Readers of the table go through it in order and pick rows by their
 * run bits, so a new option is mostly a new row here.
 */
#include "Options.h"

#include "cli/OptionValues.h"
#include "run/schedule/Schedule.h"

#include <array>

namespace quelvano {
namespace {

using Mode = CommandLine::Mode;

// The order counts. The first row that asks for a run opens the usage text with "Uso:", and an
// option with an exclusion must come after the one it names: --schedule joins the bracket that
// --if-older-than has already opened, and would get a bracket of its own if it came first. Run
// bits choose the rest: --from has only kRestore, so it is left out of the usage line of --run and
// its help begins "com --restore: ". Line breaks inside a help text are indented to the help
// column when shown, so the rows carry no padding.
constexpr std::array kOptions{
    Option{.name = "--run",
           .runs = kRun,
           .asks = Mode::Run,
           .help = "executa todos os trabalhos, sem janela, como \"Sincronizar Agora\",\n"
                   "e termina; o rsync roda sem terminal e escreve na saída padrão"},
    Option{.name = "--dry-run",
           .runs = kRun,
           .read = readDryRun,
           .help = "mostra, para cada trabalho, quantos itens seriam\n"
                   "copiados e apagados e a lista deles, sem alterar nada"},
    Option{.name = "--if-older-than",
           .value = "DURAÇÃO",
           .form = ValueForm::WordOrJoined,
           .missing = "a duração",
           .example = "por exemplo 20h ou 2d",
           .runs = kRun,
           .read = readOlderThan,
           .help = "executa só os trabalhos cuja última cópia conferida\n"
                   "foi há DURAÇÃO ou mais (horas ou dias inteiros: 20h, 2d), ou que\n"
                   "nunca foram conferidos; os outros são pulados"},
    Option{.name = kScheduleOption,
           .value = "HORÁRIO",
           .form = ValueForm::Word,
           .missing = "o horário",
           .example = "por exemplo \"Mon,Fri *-*-* 02:30:00\"",
           .runs = kRun,
           .excludes = "--if-older-than",
           .read = readSchedule,
           .help = "executa só os trabalhos não conferidos desde a última\n"
                   "hora marcada do HORÁRIO (a forma do systemd: \"Mon,Fri *-*-* 02:30:00\");\n"
                   "é o que o agendamento da janela usa, a cada hora"},
    Option{.name = "--restore",
           .value = "N",
           .form = ValueForm::Operand,
           .missing = "o número da tarefa",
           .runs = kRestore,
           .asks = Mode::Restore,
           .read = readRestoreJob,
           .help = "copia de volta para a origem o que a cópia do trabalho N guarda,\n"
                   "sem apagar nada na origem nem substituir item mais novo que a cópia\n"
                   "ou de outro tipo (arquivo, pasta, link); só do disco da cópia"},
    Option{.name = "--from",
           .value = "EXECUÇÃO",
           .form = ValueForm::Operand,
           .missing = "a data",
           .runs = kRestore,
           .read = readRestoreFrom,
           .help = "traz o que essa execução apagou ou substituiu, guardado\n"
                   "na lixeira do destino, em vez da cópia: AAAA-MM-DD_HHMMSS, como a\n"
                   "pasta da execução se chama, ou AAAA-MM-DD para a última execução do dia"},
    Option{.name = "--dry-run",
           .runs = kRestore,
           .read = readDryRun,
           .help = "diz quantos itens seriam restaurados, sem alterar nada"},
    Option{.name = "--settings",
           .value = "ARQUIVO",
           .form = ValueForm::WordOrJoined,
           .missing = "o arquivo",
           .runs = kAnyRun,
           .read = readSettings,
           .help = "usa este arquivo de configurações em vez do\n"
                   "da janela"},
    Option{.name = "--help", .alias = "-h", .runs = kAnyRun, .asks = Mode::Help, .help = "mostra esta ajuda"},
    Option{.name = "--version", .runs = kAnyRun, .asks = Mode::Version, .help = "mostra a versão"},
};

} // namespace

// The span looks into a constant with static storage, so it stays valid for the whole program.
std::span<const Option> commandLineOptions() {
    return kOptions;
}

// Narrower than testing that asks is not Invalid: --help and --version also set it, but they
// answer and start no run.
bool asksForRun(const Option& option) {
    return option.asks == Mode::Run || option.asks == Mode::Restore;
}

// The single space before the value matters beyond looks: the usage text finds an excluded option
// by its name followed by a space. An option with no value, such as --run, gets no trailing space.
std::string optionLabel(const Option& option) {
    return option.value.empty() ? std::string(option.name)
                                : std::string(option.name) + " " + std::string(option.value);
}

} // namespace quelvano
