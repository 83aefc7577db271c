// The more-games panel ("Menus/MoreGamesPanel"): the store pages of the studio's two other titles.
#pragma once

#include "engine/component.h"

class MoreGamesListner : public eng::Component {
public:
    void Handlers(eng::HandlerMap& h) override {
        h("CloseMoreGames", &MoreGamesListner::CloseMoreGames);
        h("MoreGameOne", &MoreGamesListner::MoreGameOne);
        h("MoreGameTwo", &MoreGamesListner::MoreGameTwo);
    }
    void CloseMoreGames();
    void MoreGameOne();
    void MoreGameTwo();
};
