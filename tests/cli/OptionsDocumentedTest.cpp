/*
 * Checks that the program's option table agrees with the man page and with the user documentation.
 * Each document is read as text, a regular expression picks its option names out into a set, and
 * that set is compared in both directions with the names from commandLineOptions(). An option
 * added to the table without documentation fails, and so does one still documented after its
 * removal.
 */
#include "cli/Options.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>

namespace quelvano {
namespace {

std::string fileText(const char* path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened fails the test here but still gives empty text, so the
    // comparison then lists every option as undocumented too.
    EXPECT_TRUE(file) << path;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Every option the man page's OPÇÕES section tags: the line after each ".TP", with roff's "\-" read as "-",
// such as ".BI \-\-settings " ARQUIVO\fR, " \-\-settings= ARQUIVO" or ".BR \-\-help ", " \-h".
std::set<std::string> manPageOptions(const std::string& page) {
    // The character before the dashes may not be a letter, a digit or a dash, so the dash inside a
    // word such as "man-page" starts no option. The name itself is group 2 and ends before a "="
    // or a space.
    static const std::regex kOption(R"((^|[^A-Za-z0-9-])(--?[a-z][a-z-]*))");
    std::set<std::string> options;
    std::istringstream lines(page);
    bool inOptions = false;
    bool tagNext = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(".SH"))
            inOptions = line == ".SH OPÇÕES";
        else if (inOptions && line == ".TP")
            tagNext = true;
        else if (tagNext) {
            // Just the one line after .TP is a tag; options mentioned in the description below it
            // are not collected.
            tagNext = false;
            line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
            for (auto m = std::sregex_iterator(line.begin(), line.end(), kOption);
                 m != std::sregex_iterator(); ++m)
                options.insert((*m)[2]);
        }
    }
    return options;
}

// The options the user documentation describes: each list item that begins with one, such as
// "- `--settings ARQUIVO`: …".
std::set<std::string> documentedOptions(const std::string& markdown) {
    static const std::regex kItem(R"(^\s*(?:[-*+]|\d+[.)])\s+[`*_]*(--?[a-z][a-z-]*))");
    std::set<std::string> options;
    std::istringstream lines(markdown);
    for (std::string line; std::getline(lines, line);)
        if (std::smatch m; std::regex_search(line, m, kItem))
            options.insert(m[1]);
    return options;
}

std::string listed(const std::set<std::string>& options) {
    std::string text;
    for (const std::string& option : options)
        text += " " + option;
    return text;
}

// Works one way: it lists what is in `of` and missing from `less`. The tests call it twice with
// the sets swapped, and an empty string means that nothing is left over.
std::string difference(const std::set<std::string>& of, const std::set<std::string>& less) {
    std::set<std::string> left;
    for (const std::string& option : of)
        if (!less.contains(option))
            left.insert(option);
    return listed(left);
}

// The man page tags every spelling the parser takes, short ones included.
TEST(OptionsDocumented, TheManPageTagsEveryOptionTheProgramTakes) {
    std::set<std::string> taken;
    for (const Option& option : commandLineOptions()) {
        taken.insert(std::string(option.name));
        if (!option.alias.empty())
            taken.insert(std::string(option.alias));
    }
    const std::set<std::string> tagged = manPageOptions(fileText(QUELVANO_MAN_PAGE));
    EXPECT_EQ(difference(taken, tagged), "") << "taken but not in " << QUELVANO_MAN_PAGE;
    EXPECT_EQ(difference(tagged, taken), "") << "in " << QUELVANO_MAN_PAGE << " but not taken";
}

// Aliases are left out of this set, so a list item that begins with one, such as -h, would be
// reported as not taken.
TEST(OptionsDocumented, TheUserDocumentationListsEveryOptionTheProgramTakes) {
    std::set<std::string> taken;
    for (const Option& option : commandLineOptions())
        taken.insert(std::string(option.name));
    const std::set<std::string> listedThere = documentedOptions(fileText(QUELVANO_OPTIONS_DOC));
    EXPECT_EQ(difference(taken, listedThere), "") << "taken but not listed in " << QUELVANO_OPTIONS_DOC;
    EXPECT_EQ(difference(listedThere, taken), "") << "listed in " << QUELVANO_OPTIONS_DOC << " but not taken";
}

} // namespace
} // namespace quelvano
