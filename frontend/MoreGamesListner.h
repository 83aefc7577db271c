// The more-games panel ("Menus/MoreGamesPanel"): the store pages of the studio's two other titles.
#pragma once

#include "engine/component.h"

class MoreGamesListner : public eng::Component {
public:
    BRASTION_HANDLERS(MoreGamesListner, CloseMoreGames, MoreGameOne, MoreGameTwo)
    void CloseMoreGames();
    void MoreGameOne();
    void MoreGameTwo();
};
