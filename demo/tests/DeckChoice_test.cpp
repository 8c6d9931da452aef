// The list of cloud decks a run makes: names in any order, empty for none,
// and an unknown name refused with the names there are, leaving the choice
// as it was.
#include "scene/DeckChoice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Chosen(const DeckChoice& choice)
{
    std::string letters;
    for (bool chosen : {choice.cumulus, choice.cumulonimbus, choice.stratus, choice.stratocumulus, choice.overcast,
             choice.cirrus})
        letters += chosen ? 'x' : '-';
    return letters;
}

TEST(DeckChoice, NamesChooseTheirDecksAndNoOthers)
{
    EXPECT_EQ(Chosen(DeckChoice{}), "xxxxxx");
    const struct {
        const char* names;
        const char* chosen;
    } cases[] = {
        {"", "------"},
        {"cirrus", "-----x"},
        {"cumulus,cirrus", "x----x"},
        {"overcast,stratus,,cumulonimbus", "-xx-x-"},
        {"stratocumulus,cumulus,cumulonimbus,stratus,overcast,cirrus", "xxxxxx"},
    };
    for (const auto& test : cases) {
        DeckChoice choice;
        std::string error;
        EXPECT_TRUE(DeckChoice::Parse(test.names, choice, error)) << test.names;
        EXPECT_EQ(Chosen(choice), test.chosen) << test.names;
        EXPECT_EQ(error, "");
    }
}

TEST(DeckChoice, AnUnknownNameIsRefused)
{
    for (const char* names : {"cumulus,cirus", "Cumulus", "cumulus, cirrus"}) {
        DeckChoice choice;
        choice.stratus = false;
        std::string error;
        EXPECT_FALSE(DeckChoice::Parse(names, choice, error)) << names;
        EXPECT_EQ(Chosen(choice), "xx-xxx") << names;
        EXPECT_NE(error.find("stratocumulus, overcast and cirrus"), std::string::npos) << error;
    }
}

} // namespace
