/*
 * Checks the conversion of folder and program paths into the form rsync is given, and back into
 * one the system can open. Tables hold a path with its expected text for the Cygwin style, which
 * rewrites drive letters and backslashes under /cygdrive, and for the native style, which changes
 * little but the closing slash. The variant decides that slash: a destination ends in one, a
 * source or program does not unless it is a root.
 */
#include "model/PathForm.h"

#include <gtest/gtest.h>

namespace quelvano {
namespace {

// Source and program share a column because both must give the same text.
struct CygwinCase {
    const char* windows;
    const char* sourceOrProgram;
    const char* destination;
};

// In the last row runs of 1, 2, 3 and 4 backslashes become 1, 1, 2 and 2 slashes. The letter's
// case is kept, as c:\x shows.
constexpr CygwinCase kCygwinCases[] = {
    {R"(C:\Dados\Fotos)", "/cygdrive/C/Dados/Fotos", "/cygdrive/C/Dados/Fotos/"},
    {R"(E:\Copia)", "/cygdrive/E/Copia", "/cygdrive/E/Copia/"},
    {R"(D:\)", "/cygdrive/D/", "/cygdrive/D/"},
    {R"(c:\x)", "/cygdrive/c/x", "/cygdrive/c/x/"},
    {R"(C:\cygwin\bin\rsync.exe)", "/cygdrive/C/cygwin/bin/rsync.exe", "/cygdrive/C/cygwin/bin/rsync.exe/"},
    {R"(\\servidor\pasta\sub)", "/cygdrive//servidor/pasta/sub", "/cygdrive//servidor/pasta/sub/"},
    {R"(C:\Meus Documentos\Ação)", "/cygdrive/C/Meus Documentos/Ação", "/cygdrive/C/Meus Documentos/Ação/"},
    // Runs of n slashes become n/2 rounded up, in one pass.
    {R"(C:\a\\b\\\c\\\\d)", "/cygdrive/C/a/b//c//d", "/cygdrive/C/a/b//c//d/"},
};

TEST(ToCygwinPath, FollowsTheTableForEveryVariant) {
    for (const auto& c : kCygwinCases) {
        SCOPED_TRACE(c.windows);
        EXPECT_EQ(ToCygwinPath(c.windows, PathVariant::Source), c.sourceOrProgram);
        EXPECT_EQ(ToCygwinPath(c.windows, PathVariant::Program), c.sourceOrProgram);
        EXPECT_EQ(ToCygwinPath(c.windows, PathVariant::Destination), c.destination);
    }
}

// addJob compares these texts, so this difference decides which pairs it refuses: a drive root
// copied onto itself is caught, a folder is not.
TEST(ToCygwinPath, SameFolderDiffersButSameDriveRootDoesNot) {
    EXPECT_NE(ToCygwinPath(R"(C:\Dados)", PathVariant::Source),
              ToCygwinPath(R"(C:\Dados)", PathVariant::Destination));
    EXPECT_EQ(ToCygwinPath(R"(D:\)", PathVariant::Source), ToCygwinPath(R"(D:\)", PathVariant::Destination));
}

struct NativeCase {
    const char* path;
    PathVariant variant;
    const char* expected;
};

// The root must survive the removal of a source's closing slash, or it would become an empty path.
// Backslashes and apostrophes are ordinary characters in Linux names and stay.
constexpr NativeCase kNativeCases[] = {
    {"/home/ana/Fotos", PathVariant::Source, "/home/ana/Fotos"},
    {"/home/ana/Fotos/", PathVariant::Source, "/home/ana/Fotos"},
    {"/", PathVariant::Source, "/"},
    {"/media/copia", PathVariant::Destination, "/media/copia/"},
    {"/media/copia/", PathVariant::Destination, "/media/copia/"},
    {"/", PathVariant::Destination, "/"},
    {"/usr/bin/rsync", PathVariant::Program, "/usr/bin/rsync"},
    {"/home/ana/it's a\\dir", PathVariant::Source, "/home/ana/it's a\\dir"},
};

TEST(NativeRsyncPath, TrailingSlashFollowsTheVariant) {
    for (const auto& c : kNativeCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ToNativeRsyncPath(c.path, c.variant), c.expected);
        EXPECT_EQ(rsyncPathForm(c.path, c.variant, PathStyle::Native), c.expected);
    }
    EXPECT_EQ(rsyncPathForm(R"(E:\Copia)", PathVariant::Destination, PathStyle::Cygwin),
              "/cygdrive/E/Copia/");
}

TEST(NativeRsyncPath, LineBreaksAreDetected) {
    EXPECT_TRUE(holdsLineBreak("/tmp/a\nb"));
    EXPECT_TRUE(holdsLineBreak("/tmp/a\rb"));
    EXPECT_FALSE(holdsLineBreak("/tmp/a\tb c"));
}

// A bare /cygdrive/D gains a slash because Windows reads "D:" as the current folder of that drive.
// The placeholder passes through unchanged, and in native style /cygdrive is a folder like any
// other.
TEST(SystemPath, GivesTheFolderTheSystemOpensForRsyncsForm) {
    const struct {
        const char* rsync;
        PathStyle style;
        const char* system;
    } cases[] = {
        {"/cygdrive/C/Dados", PathStyle::Cygwin, "C:/Dados"},
        {"/cygdrive/E/Copia/", PathStyle::Cygwin, "E:/Copia/"},
        {"/cygdrive/D/", PathStyle::Cygwin, "D:/"},
        {"/cygdrive/D", PathStyle::Cygwin, "D:/"},
        {"/cygdrive/c/Meus Documentos/Ação", PathStyle::Cygwin, "c:/Meus Documentos/Ação"},
        {"/cygdrive//servidor/pasta/sub/", PathStyle::Cygwin, "//servidor/pasta/sub/"},
        {"/cygdrive/C/cygwin/bin/rsync.exe", PathStyle::Cygwin, "C:/cygwin/bin/rsync.exe"},
        {"[...]", PathStyle::Cygwin, "[...]"},
        {"/home/ana/Dados", PathStyle::Native, "/home/ana/Dados"},
        {"/cygdrive/C/x", PathStyle::Native, "/cygdrive/C/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(systemPath(c.rsync, c.style), c.system) << c.rsync;
}

} // namespace
} // namespace quelvano
