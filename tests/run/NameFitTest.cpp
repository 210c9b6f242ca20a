/*
 * Checks which entries of a source a destination drive cannot hold, and how those become exclude
 * options for rsync. The rules come from the family of the filesystem, from what a drive answered
 * when asked, or from both put together by joined. namesThatDoNotFit applies them to a list of
 * entries and returns the names to leave out, sorted by bytes, with a folder standing for what it
 * contains. excludeOptionsFor then turns such names into anchored patterns. The tests hand over
 * lists, rules and answers directly and ask no real drive.
 */
#include "run/disk/NameFit.h"

#include "run/disk/NameProbe.h"
#include "run/words/RsyncWords.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace quelvano {
namespace {

using Names = std::vector<std::string>;

// Sets the folding and leaves the other rules at their defaults, which refuse nothing, so a name
// left out can only be a case twin.
NameRules foldingBy(CaseFolding folding) {
    NameRules rules;
    rules.folding = folding;
    return rules;
}

NameRules refusingDeviceNames() {
    NameRules rules;
    rules.refusesReservedNames = true;
    return rules;
}

// Sets just the two answers that decide between the Posix, exFAT and FAT words.
DriveAnswers keeping(bool permissions, bool oddSeconds) {
    DriveAnswers answers;
    answers.keepsPermissions = permissions;
    answers.keepsOddSeconds = oddSeconds;
    return answers;
}

// One entry and whether each family can hold it. Posix has no column because it is expected to
// take each of these names.
struct NameCase {
    std::string name;
    bool symlink;
    bool fitsFat;
    bool fitsExfat;
    bool fitsNtfs;
};

TEST(NameFit, EachFamilyRefusesTheNamesItCannotHold) {
    // The last row is about the kind of entry, not its name: FAT and exFAT have no symbolic links,
    // while NTFS can hold them. The rows with a dot or a blank at the end fail for their last
    // character only; the same characters inside a name, as in the second row, do no harm.
    const std::vector<NameCase> cases{
        {"carta.txt", false, true, true, true},
        {"relatório final.txt", false, true, true, true},
        {"colon: name?.txt", false, false, false, false},
        {"a*b", false, false, false, false},
        {"say \"hi\"", false, false, false, false},
        {"a<b>c", false, false, false, false},
        {"pipe|", false, false, false, false},
        {"back\\slash", false, false, false, false},
        {"tab\there", false, false, false, false},
        {"ends in a dot.", false, false, false, false},
        {"ends in a blank ", false, false, false, false},
#ifndef _WIN32
        // Not UTF-8: on Linux, bytes the drivers cannot take; Windows reads them in its own code page.
        {"rela\xe7\xe3o.txt", false, false, false, false}, // Latin-1, not UTF-8
        {"over\xc0\xaflong", false, false, false, false},
#endif
        {"ligacao", true, false, false, true},
    };
    for (const NameCase& c : cases) {
        // Each entry is judged in a list of its own, so a clash with another name can never be the
        // reason it is left out.
        const std::vector<SourceEntry> entries{{c.name, c.symlink}};
        EXPECT_EQ(namesThatDoNotFit(FilesystemFamily::Fat, entries).empty(), c.fitsFat) << c.name;
        EXPECT_EQ(namesThatDoNotFit(FilesystemFamily::Exfat, entries).empty(), c.fitsExfat) << c.name;
        EXPECT_EQ(namesThatDoNotFit(FilesystemFamily::Ntfs, entries).empty(), c.fitsNtfs) << c.name;
        EXPECT_TRUE(namesThatDoNotFit(FilesystemFamily::Posix, entries).empty()) << c.name;
    }
}

TEST(NameFit, NamesDifferingOnlyByCaseClashInOneFolderOnly) {
    // Listed as a folder may list them: the one kept is the first by bytes, as rsync orders them.
    const std::vector<SourceEntry> entries{
        {"fotos", false},           {"fotos/dentro.txt", false}, {"Fotos", false},
        {"Fotos/praia.jpg", false}, {"Fotos/PRAIA.jpg", false},  {"Outra", false},
        {"Outra/praia.jpg", false},
    };
    // Capitals have lower byte values, so Fotos stays and fotos goes, and within Fotos PRAIA.jpg
    // stays and praia.jpg goes. Outra/praia.jpg has no twin in its own folder. fotos/dentro.txt is
    // not listed because leaving out its folder already covers it.
    EXPECT_EQ(namesThatDoNotFit(FilesystemFamily::Exfat, entries), (Names{"Fotos/praia.jpg", "fotos"}));
}

TEST(NameFit, TwinsInEveryAlphabetClashOnExfatAndNtfsAndNowhereElse) {
    struct TwinCase {
        std::string first;
        std::string second;
        bool twins;
    };
    const std::vector<TwinCase> cases{
#ifdef _WIN32
        // Names come in the system's code page, Windows-1252 here.
        {"\311vora.txt", "\351vora.txt", true}, // Évora, évora
        {"\307ASA", "\347asa", true},           // ÇASA, çasa
        {"\351vora.txt", "evora.txt", false},
        {"stra\337e", "STRASSE", false},
#else
        {"Évora.txt", "évora.txt", true},  {"ÇASA", "çasa", true},
        {"ΣΟΦΊΑ", "σοφία", true},          {"МИР", "мир", true},
        {"évora.txt", "evora.txt", false}, // an accent is no case
        {"straße", "STRASSE", false},      // nor is a letter's spelling in capitals, to these drives
#endif
        {"README", "readme", true},
    };
    for (const TwinCase& c : cases) {
        // The second name is handed over first, so a result that merely kept the first entry it
        // met would fail for README and readme.
        const std::vector<SourceEntry> entries{{c.second, false}, {c.first, false}};
        // Of two twins the greater by bytes is left out, and std::max on strings compares the same
        // way: of README and readme it gives readme.
        const Names expected = c.twins ? Names{std::max(c.first, c.second)} : Names{};
        EXPECT_EQ(namesThatDoNotFit(FilesystemFamily::Exfat, entries), expected) << c.first;
        EXPECT_EQ(namesThatDoNotFit(FilesystemFamily::Ntfs, entries), expected) << c.first;
        EXPECT_EQ(namesThatDoNotFit(FilesystemFamily::Posix, entries), Names{}) << c.first;
        // ASCII folding pairs only A to Z with a to z. ÇASA and çasa differ in a letter outside
        // that range, so the README pair is the one clash left.
        EXPECT_EQ(namesThatDoNotFit(foldingBy(CaseFolding::Ascii), entries),
                  (c.first == "README" ? Names{"readme"} : Names{}))
            << c.first;
    }
}

TEST(NameFit, WindowsDeviceNamesAreLeftOutOnlyWhereTheDriveRefusesThem) {
    // Case is ignored and only the part before the first dot counts: lpt1.tar.gz is a device name,
    // x.con is not. The digit is a single one from 1 up, so com0 and lpt10 are ordinary names.
    const std::vector<std::pair<std::string, bool>> cases{
        {"CON", true},      {"con", true},    {"aux.txt", true},     {"nul", true},
        {"com1.txt", true}, {"COM9", true},   {"lpt1.tar.gz", true}, {"Prn.doc", true},
        {"com0", false},    {"lpt10", false}, {"CONx", false},       {"console.txt", false},
        {"com.txt", false}, {"nulo", false},  {"x.con", false},      {"", false},
    };
    const NameRules windowsNames = refusingDeviceNames();
    for (const auto& [name, reserved] : cases) {
        EXPECT_EQ(isReservedWindowsName(name), reserved) << name;
        // The empty name is a question for isReservedWindowsName only; as an entry it would make
        // the path "pasta/", which names no file.
        if (name.empty())
            continue;
        // The name sits inside a folder, so the rule has to look at the last part of the path and
        // not at its start.
        const std::vector<SourceEntry> entries{{"pasta", false}, {"pasta/" + name, false}};
        EXPECT_EQ(namesThatDoNotFit(windowsNames, entries), reserved ? Names{"pasta/" + name} : Names{})
            << name;
        // NTFS as Linux mounts it by default holds them: only a drive seen refusing them leaves them out.
        EXPECT_EQ(namesThatDoNotFit(FilesystemFamily::Ntfs, entries), Names{}) << name;
        // The family's rules alone let these names pass; joining them with the drive's refusal is
        // what leaves them out.
        EXPECT_EQ(namesThatDoNotFit(joined(nameRulesOf(FilesystemFamily::Ntfs), windowsNames), entries),
                  reserved ? Names{"pasta/" + name} : Names{})
            << name;
    }
}

TEST(NameFit, RulesAskedOfADriveLeaveOutEachNameItRefused) {
    // A drive that refused ":" and names ending in a dot, and held everything else.
    const NameRules asked{.refusedCharacters = ":", .refusesTrailingDot = true};
    const std::vector<SourceEntry> entries{
        {"a:b", false},  {"a?b", false},    {"fim.", false},
        {"fim ", false}, {"ligacao", true}, {"rela\xe7\xe3o", false},
    };
    // Only what the drive refused counts. The question mark, the blank at the end, the link and
    // the bytes that are not UTF-8 would each be left out for FAT, yet they stay here because no
    // rule asked of this drive names them.
    EXPECT_EQ(namesThatDoNotFit(asked, entries), (Names{"a:b", "fim."}));
    EXPECT_EQ(namesThatDoNotFit(NameRules{}, entries), Names{});
}

TEST(NameFit, JoinedRulesRefuseWhatEitherRefuses) {
    const NameRules one{.refusedCharacters = ":?", .refusesTrailingDot = true, .folding = CaseFolding::Ascii};
    const NameRules other{.refusedCharacters = "?|",
                          .refusesReservedNames = true,
                          .refusesSymlinks = true,
                          .folding = CaseFolding::Unicode};
    // Refused characters are united without repeats: ":?" and "?|" give ":?|". A flag is on when
    // either side sets it, and one that neither sets stays off. Of two foldings the wider wins,
    // since Unicode folding covers the ASCII pairs too.
    const NameRules both = joined(one, other);
    EXPECT_EQ(both.refusedCharacters, ":?|");
    EXPECT_TRUE(both.refusesTrailingDot);
    EXPECT_TRUE(both.refusesReservedNames);
    EXPECT_TRUE(both.refusesSymlinks);
    EXPECT_FALSE(both.refusesTrailingBlank);
    EXPECT_FALSE(both.wantsUtf8);
    EXPECT_EQ(both.folding, CaseFolding::Unicode);
    EXPECT_EQ(joined(NameRules{}, NameRules{}), NameRules{});
}

TEST(NameFit, OnlyDrivesWhoseTypeSaysTooLittleAreAsked) {
    // A network or FUSE type names the way to the drive and not what lies behind it, so it says
    // little about the names it takes. ntfs is asked in capitals as well, and so is an empty type.
    const std::vector<std::pair<std::string, bool>> cases{
        {"ext4", false},  {"btrfs", false},     {"xfs", false},  {"tmpfs", false}, {"vfat", false},
        {"exfat", false}, {"ntfs", true},       {"ntfs3", true}, {"NTFS", true},   {"fuseblk", true},
        {"fuse", true},   {"fuse.sshfs", true}, {"nfs4", true},  {"cifs", true},   {"", true},
    };
    for (const auto& [type, asked] : cases)
        EXPECT_EQ(filesystemIsAsked(type), asked) << type;
}

TEST(NameFit, ADriveOfUnknownTypeGetsTheWordsOfWhatItKeeps) {
    struct WordsCase {
        FilesystemFamily known;
        DriveAnswers answers;
        FilesystemFamily words;
    };
    // Only a drive that comes in as Posix is judged by its answers. Keeping permissions leaves it
    // Posix; keeping none but holding odd seconds makes it exFAT; losing odd seconds too makes it
    // FAT, which stores modification times in steps of two seconds.
    const std::vector<WordsCase> cases{
        {FilesystemFamily::Posix, keeping(true, true), FilesystemFamily::Posix},
        {FilesystemFamily::Posix, keeping(false, true), FilesystemFamily::Exfat},
        {FilesystemFamily::Posix, keeping(false, false), FilesystemFamily::Fat},
        // A known type keeps its own words.
        {FilesystemFamily::Ntfs, keeping(false, true), FilesystemFamily::Ntfs},
        {FilesystemFamily::Ntfs, keeping(true, true), FilesystemFamily::Ntfs},
    };
    for (const WordsCase& c : cases)
        EXPECT_EQ(familyForWords(c.known, c.answers), c.words) << familyName(c.known);
    // The family decides what rsync is told: for exFAT it must not try to carry over permissions,
    // owner and group.
    EXPECT_EQ(filesystemOptions(FilesystemFamily::Exfat), (Names{"--no-perms", "--no-owner", "--no-group"}));
}

TEST(NameFit, WhatIsInsideAFolderThatDoesNotFitIsLeftOutWithIt) {
    const std::vector<SourceEntry> entries{
        {"pasta?", false}, {"pasta?/a.txt", false}, {"pasta?/b:c.txt", false},
        {"boa", false},    {"boa/x:y", false},
    };
    // pasta?/b:c.txt would be refused for its own colon too, but its folder already stands for it.
    // boa fits, so only the file in it is named.
    EXPECT_EQ(namesThatDoNotFit(FilesystemFamily::Ntfs, entries), (Names{"boa/x:y", "pasta?"}));
}

// rsync reads a backslash as an escape only in a pattern that holds a wildcard. It is therefore
// doubled beside the escaped [, * and ?, and left single in plain\name, where a doubled one would
// match a different name.
TEST(NameFit, EachLeftOutEntryIsExcludedByItsOwnAnchoredPattern) {
    // rsync gets /Documentos/colon: name\?.txt, /Documentos/sub/a\[1]\*\\.txt and, holding no wildcard,
    // /Documentos/plain\name as it is.
    EXPECT_EQ(
        excludeOptionsFor({"colon: name?.txt", "sub/a[1]*\\.txt", "plain\\name"}, "/home/ana/Documentos"),
        (Names{"--exclude", "/Documentos/colon: name\\?.txt", "--exclude",
               "/Documentos/sub/a\\[1]\\*\\\\.txt", "--exclude", "/Documentos/plain\\name"}));
    // With a slash at its end the source's contents are the root of the transfer, so the pattern
    // starts with the entry itself; without it, the folder's name comes first, as in /Documentos/
    // above.
    EXPECT_EQ(excludeOptionsFor({"x:y"}, "/cygdrive/D/"), (Names{"--exclude", "/x:y"}));
    EXPECT_EQ(excludeOptionsFor({}, "/a"), Names{});
}

} // namespace
} // namespace quelvano
