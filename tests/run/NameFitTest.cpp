#include "run/NameFit.h"

#include <gtest/gtest.h>

namespace quelvano {
namespace {

using Names = std::vector<std::string>;

struct NameCase {
    std::string name;
    bool symlink;
    bool fitsFat;
    bool fitsExfat;
    bool fitsNtfs;
};

TEST(NameFit, EachFamilyRefusesTheNamesItCannotHold) {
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
        const std::vector<SourceEntry> entries{{c.name, c.symlink}};
        EXPECT_EQ(namesThatDoNotFit(FilesystemFamily::Fat, entries).empty(), c.fitsFat) << c.name;
        EXPECT_EQ(namesThatDoNotFit(FilesystemFamily::Exfat, entries).empty(), c.fitsExfat) << c.name;
        EXPECT_EQ(namesThatDoNotFit(FilesystemFamily::Ntfs, entries).empty(), c.fitsNtfs) << c.name;
        EXPECT_TRUE(namesThatDoNotFit(FilesystemFamily::Posix, entries).empty()) << c.name;
    }
}

TEST(NameFit, NamesDifferingOnlyByCaseClashInOneFolderOnly) {
    const std::vector<SourceEntry> entries{
        {"Fotos", false},           {"Fotos/praia.jpg", false},  {"Fotos/PRAIA.jpg", false},
        {"fotos", false},           {"fotos/dentro.txt", false}, {"Outra", false},
        {"Outra/praia.jpg", false},
    };
    EXPECT_EQ(namesThatDoNotFit(FilesystemFamily::Exfat, entries), (Names{"Fotos/PRAIA.jpg", "fotos"}));
}

TEST(NameFit, WhatIsInsideAFolderThatDoesNotFitIsLeftOutWithIt) {
    const std::vector<SourceEntry> entries{
        {"pasta?", false}, {"pasta?/a.txt", false}, {"pasta?/b:c.txt", false},
        {"boa", false},    {"boa/x:y", false},
    };
    EXPECT_EQ(namesThatDoNotFit(FilesystemFamily::Ntfs, entries), (Names{"pasta?", "boa/x:y"}));
}

TEST(NameFit, EachLeftOutEntryIsExcludedByItsOwnAnchoredPattern) {
    // rsync gets /Documentos/colon: name\?.txt, /Documentos/sub/a\[1]\*\\.txt and, holding no wildcard,
    // /Documentos/plain\name as it is.
    EXPECT_EQ(
        excludeOptionsFor({"colon: name?.txt", "sub/a[1]*\\.txt", "plain\\name"}, "/home/ana/Documentos"),
        (Names{"--exclude", "/Documentos/colon: name\\?.txt", "--exclude",
               "/Documentos/sub/a\\[1]\\*\\\\.txt", "--exclude", "/Documentos/plain\\name"}));
    EXPECT_EQ(excludeOptionsFor({"x:y"}, "/cygdrive/D/"), (Names{"--exclude", "/x:y"}));
    EXPECT_EQ(excludeOptionsFor({}, "/a"), Names{});
}

} // namespace
} // namespace quelvano
