// The quit dialogue ("Menus/QuitMenu"): Yes ends the application, No closes this dialogue only.
#pragma once

#include "engine/component.h"

class QuitMenuListiner : public eng::Component {
public:
    BRASTION_HANDLERS(QuitMenuListiner, Yes, No)
    void Yes();
    void No();
};
