// The quit dialogue ("Menus/QuitMenu"): Yes ends the application, No closes this dialogue only.
#pragma once

#include "engine/component.h"

class QuitMenuListiner : public eng::Component {
public:
    void Handlers(eng::HandlerMap& h) override {
        h("Yes", &QuitMenuListiner::Yes);
        h("No", &QuitMenuListiner::No);
    }
    void Yes();
    void No();
};
