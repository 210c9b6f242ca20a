#include "JobCheck.h"

#include "ItemizedLine.h"

#include <array>
#include <utility>

namespace quelvano {
namespace {

constexpr std::size_t kItemsShown = 3;

} // namespace

CheckVerdict judgeCheck(const CapturedRun& run) {
    CheckVerdict verdict;
    if (!run.started)
        return verdict;
    verdict.exitCode = run.exitCode;
    verdict.errorLines = outputLines(run.errors);
    for (std::string& line : outputLines(run.output))
        if (isPendingItem(line))
            verdict.pendingItems.push_back(std::move(line));
    if (run.exitCode != 0)
        verdict.kind = CheckVerdict::Kind::Failed;
    else
        verdict.kind =
            verdict.pendingItems.empty() ? CheckVerdict::Kind::Matches : CheckVerdict::Kind::Pending;
    return verdict;
}

std::string verdictLine(int row, const CheckVerdict& verdict) {
    const std::string job = " - Tarefa" + std::to_string(row);
    switch (verdict.kind) {
    case CheckVerdict::Kind::Matches:
        return job + " conferida";
    case CheckVerdict::Kind::NotStarted:
        return job + " com problema: o rsync não pôde ser iniciado para conferir a cópia";
    case CheckVerdict::Kind::Failed: {
        std::string line = job + " com problema: código " + std::to_string(verdict.exitCode) + ", " +
                           rsyncExitMeaning(verdict.exitCode);
        if (!verdict.errorLines.empty())
            line += ": " + verdict.errorLines.front();
        return line;
    }
    case CheckVerdict::Kind::Pending:
        break;
    }
    const std::size_t count = verdict.pendingItems.size();
    std::string line = job + " com problema: " + std::to_string(count) +
                       (count == 1 ? " item pendente (" : " itens pendentes (");
    for (std::size_t i = 0; i < count && i < kItemsShown; ++i)
        line += (i > 0 ? ", " : "") + itemName(verdict.pendingItems[i]);
    return line + (count > kItemsShown ? ", …)" : ")");
}

std::vector<std::string> verdictDetails(const CheckVerdict& verdict) {
    std::vector<std::string> details;
    for (const std::string& item : verdict.pendingItems)
        details.push_back("    pendente: " + item);
    for (const std::string& error : verdict.errorLines)
        details.push_back("    rsync: " + error);
    return details;
}

std::string rsyncExitMeaning(int exitCode) {
    static constexpr std::array<std::pair<int, const char*>, 21> kMeanings{{
        {1, "erro de sintaxe ou de uso"},
        {2, "protocolo incompatível"},
        {3, "erro ao escolher os arquivos e pastas de entrada e saída"},
        {4, "ação não suportada"},
        {5, "erro ao iniciar o protocolo cliente-servidor"},
        {6, "o serviço não conseguiu gravar no seu arquivo de registro"},
        {10, "erro de entrada e saída na conexão"},
        {11, "erro de entrada e saída em arquivo"},
        {12, "erro no fluxo de dados do protocolo"},
        {13, "erro nos diagnósticos do programa"},
        {14, "erro na comunicação entre processos"},
        {20, "interrompido por um sinal"},
        {21, "erro ao aguardar um processo filho"},
        {22, "memória insuficiente"},
        {23, "transferência parcial por causa de erro"},
        {24, "transferência parcial: arquivos da origem sumiram"},
        {25, "o limite de exclusões impediu parte delas"},
        {30, "tempo esgotado ao enviar ou receber dados"},
        {35, "tempo esgotado aguardando a conexão"},
        {126, "o programa não pôde ser executado"},
        {127, "programa não encontrado"},
    }};
    for (const auto& [code, meaning] : kMeanings)
        if (code == exitCode)
            return meaning;
    return exitCode < 0 ? "o rsync foi interrompido" : "erro desconhecido";
}

} // namespace quelvano
