/*
 * Judges rsync runs and puts the result into words, a short line for the log and full details for
 * the history. A check run goes through judgeCheck, whose verdict feeds verdictLine,
 * verdictDetails and itemsLeft. A copy run comes as an RsyncOutcome, which outcomeLine and
 * outcomeDetails put into words. The two meet in the count of items not copied: outcomeLine takes
 * it from its caller, in the form itemsLeft gives, or falls back on counting error lines.
 */
#include "JobCheck.h"

#include "ItemizedLine.h"

#include <array>
#include <utility>

namespace quelvano {
namespace {

constexpr std::size_t kItemsShown = 3;

} // namespace

// A run that never started returns the verdict with its default kind, before any output is read.
// Pending items are gathered before the exit code is looked at, so a Failed verdict may hold some
// too, and itemsLeft relies on that.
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
    // Only Pending leaves the switch; its text is built below, where the other kinds have already
    // returned.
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
    // With five items the first three are named and "…" follows, while the count still says 5.
    for (std::size_t i = 0; i < count && i < kItemsShown; ++i)
        line += (i > 0 ? ", " : "") + itemName(verdict.pendingItems[i]);
    return line + (count > kItemsShown ? ", …)" : ")");
}

// Unlike the log line, nothing is shortened here: every pending item comes first, then every error
// line.
std::vector<std::string> verdictDetails(const CheckVerdict& verdict) {
    std::vector<std::string> details;
    for (const std::string& item : verdict.pendingItems)
        details.push_back("    pendente: " + item);
    for (const std::string& error : verdict.errorLines)
        details.push_back("    rsync: " + error);
    return details;
}

// Either sign is enough: the run never reached its end, or rsync itself reported that a signal
// stopped it.
bool wasCutShort(const RsyncOutcome& outcome) {
    constexpr int kSignalled = 20;
    return !outcome.ended || outcome.exitCode == kSignalled;
}

namespace {

std::string counted(std::uint64_t count, const char* one, const char* many) {
    return groupedCount(count) + " " + (count == 1 ? one : many);
}

// Each reason once, in the order first met, with the number of error lines that gave it. A broken pipe
// is only the sending side hearing that the receiving side gave up; it is named when nothing else is.
std::vector<std::pair<std::string, int>> reasonsOf(const std::vector<std::string>& errorLines) {
    std::vector<std::pair<std::string, int>> reasons;
    std::vector<std::pair<std::string, int>> pipes;
    for (const std::string& line : errorLines) {
        // Lines that name a cause start with "rsync: " and end with the system's error number in
        // brackets. The closing "rsync error: ..." summary fails the first test, so it is not
        // counted as one more item. A number of 0 gives no cause.
        if (!line.starts_with("rsync: ") || !line.ends_with(")") || line.ends_with("(0)"))
            continue;
        const bool pipe = line.ends_with("(32)");
        auto& list = pipe ? pipes : reasons;
        const std::string reason = errorReason(line);
        // A plain search through the list keeps the reasons in the order first met, which a sorted
        // map would lose. The lists hold distinct reasons, so they stay short.
        auto known = list.begin();
        while (known != list.end() && known->first != reason)
            ++known;
        if (known == list.end())
            list.emplace_back(reason, 1);
        else
            ++known->second;
    }
    return reasons.empty() ? pipes : reasons;
}

} // namespace

// No value means the number is not known, which differs from 0. A failed check that listed nothing
// may have stopped before it compared anything, so its empty list is no proof that all was copied.
std::optional<std::size_t> itemsLeft(const CheckVerdict& verdict) {
    if (verdict.kind == CheckVerdict::Kind::NotStarted ||
        (verdict.kind == CheckVerdict::Kind::Failed && verdict.pendingItems.empty()))
        return std::nullopt;
    return verdict.pendingItems.size();
}

std::string outcomeLine(int row, const RsyncOutcome& outcome, std::optional<std::size_t> notCopied) {
    const std::string job = " - Tarefa" + std::to_string(row);
    // Tested before the exit code, because a run that did not end has no result worth explaining
    // and a signal's code would otherwise read as a plain error.
    if (wasCutShort(outcome))
        return job + " interrompida";
    if (outcome.exitCode == 0) {
        if (outcome.copied == 0 && outcome.deleted == 0)
            return job + " conferida: nada a copiar";
        return job + " conferida: " + counted(outcome.copied, "copiado", "copiados") + ", " +
               counted(outcome.deleted, "apagado", "apagados") + ", " + sizeText(outcome.bytes);
    }
    std::string line = job + " com problema: código " + std::to_string(outcome.exitCode) + ", " +
                       rsyncExitMeaning(outcome.exitCode);
    const auto reasons = reasonsOf(outcome.errorLines);
    // Without a count from a check, each error line that gave a reason stands for one item: two
    // lines of one reason and one of another give 3.
    if (!notCopied) {
        std::size_t lines = 0;
        for (const auto& reason : reasons)
            lines += static_cast<std::size_t>(reason.second);
        notCopied = lines;
    }
    // A count of 0 is left out, but the reasons below are still named.
    if (*notCopied > 0)
        line += ", " + counted(*notCopied, "item não copiado", "itens não copiados");
    if (reasons.empty())
        return line;
    line += ": ";
    for (std::size_t i = 0; i < reasons.size(); ++i)
        line += (i > 0 ? ", " : "") + reasons[i].first + " (" + std::to_string(reasons[i].second) + ")";
    return line;
}

std::vector<std::string> outcomeDetails(const RsyncOutcome& outcome) {
    std::vector<std::string> details;
    details.reserve(outcome.errorLines.size());
    for (const std::string& error : outcome.errorLines)
        details.push_back("    rsync: " + error);
    return details;
}

std::string groupedCount(std::uint64_t count) {
    const std::string digits = std::to_string(count);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A dot goes in where the digits left are a multiple of three: 1234567 gets one before the
        // "2", with six left, and before the "5", with three left, giving "1.234.567". The test on
        // i keeps a dot from coming first in "123".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += '.';
        grouped += digits[i];
    }
    return grouped;
}

// Units are decimal. Adding half a unit before the division rounds to the nearest: 1499 bytes give
// "1 KB" and 1500 give "2 KB". The unit is chosen before rounding, so 999999 bytes read "1.000 KB"
// and not "1 MB".
std::string sizeText(std::uint64_t bytes) {
    constexpr std::uint64_t kKilo = 1000;
    if (bytes < kKilo)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    if (bytes < kKilo * kKilo)
        return groupedCount((bytes + kKilo / 2) / kKilo) + " KB";
    if (bytes < kKilo * kKilo * kKilo)
        return groupedCount((bytes + kKilo * kKilo / 2) / (kKilo * kKilo)) + " MB";
    // Counted in tenths to keep one decimal without floating point: 1250000000 bytes plus
    // 50000000, divided by 100000000, is 13, written "1,3 GB".
    const std::uint64_t tenths = (bytes + kKilo * kKilo * kKilo / 20) / (kKilo * kKilo * kKilo / 10);
    return groupedCount(tenths / 10) + "," + std::to_string(tenths % 10) + " GB";
}

std::string rsyncExitMeaning(int exitCode) {
    // The size must match the number of rows. A larger one would compile and fill the end with
    // code 0 and a null text, which an exit code of 0 would then find.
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
    // No row has a negative code, so those reach this line and read as an interrupted run.
    return exitCode < 0 ? "o rsync foi interrompido" : "erro desconhecido";
}

} // namespace quelvano
