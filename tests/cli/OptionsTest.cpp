#include "cli/Options.h"

#include <gtest/gtest.h>

namespace quelvano {
namespace {

// The parser reads an option's first row for how it takes its value, so rows of one option that told it
// differently would make the help and the parser disagree.
TEST(Options, RowsOfOneOptionDifferOnlyInTheirRunsAndHelp) {
    const std::span<const Option> options = commandLineOptions();
    for (const Option& row : options)
        for (const Option& other : options) {
            if (&row == &other || row.name != other.name)
                continue;
            SCOPED_TRACE(std::string(row.name));
            EXPECT_EQ(row.alias, other.alias);
            EXPECT_EQ(row.value, other.value);
            EXPECT_EQ(row.form, other.form);
            EXPECT_EQ(row.missing, other.missing);
            EXPECT_EQ(row.asks, other.asks);
            EXPECT_EQ(row.read, other.read);
            EXPECT_EQ(row.runs & other.runs, 0u) << "two help lines for the same run";
        }
}

TEST(Options, EveryValueIsNamedInTheHelpAndWhenMissing) {
    for (const Option& row : commandLineOptions()) {
        SCOPED_TRACE(std::string(row.name));
        EXPECT_EQ(row.value.empty(), row.form == ValueForm::None);
        EXPECT_EQ(row.missing.empty(), row.form == ValueForm::None);
        EXPECT_NE(row.runs, 0u);
        EXPECT_FALSE(row.help.empty());
    }
}

} // namespace
} // namespace quelvano
