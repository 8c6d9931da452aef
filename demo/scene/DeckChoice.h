#pragma once
// Which of the scene's cloud decks are made. All of them unless a list of
// names says otherwise (HALVANE_DECKS): tests name the few they look at, and
// the scene starts and draws without the others, as without a kind the sky
// cannot make. A name stands for the tour's deck and the interactive deck of
// that kind alike.
#include <string>

struct DeckChoice {
    bool cumulus = true;       // the tour's cumulus; the interactive deck of the Cumulus dialog
    bool cumulonimbus = true;  // the tour's thunderhead
    bool stratus = true;       // the tour's stratus; the interactive deck of the Stratus dialog
    bool stratocumulus = true; // the tour's volumetric stratocumulus
    bool overcast = true;      // the tour's two overcast decks
    bool cirrus = true;        // the cirrus deck of the tour and of the Cirrus dialog

    // Names separated by commas ("cumulus,cirrus"); an empty list chooses
    // none. False, with the message, for a name that is none of the above.
    static bool Parse(const std::string& names, DeckChoice& choice, std::string& error);
};
