// The shooter framework's camera control on the main camera: knows the player object and the
// weapon root, and turns the view with the "Mouse X" / "Mouse Y" axes.
#pragma once

#include "engine/component.h"

namespace plat {

class PlayerBody;

class CameraControl : public eng::Component {
public:
    eng::Ref<eng::GameObject> playerObj;
    eng::Ref<eng::GameObject> weaponRoot;
    float sensitivity = 2;  // degrees per unit of axis
    // Turns the view from the mouse axes; off by default, since the game's own view rotation
    // usually does it.
    bool look = false;

    BRASTION_FIELDS(CameraControl, playerObj, weaponRoot, sensitivity, look)
    void LateFrame() override;

    // The player body of `playerObj`, or nullptr.
    PlayerBody* playerBody() const;

    // The camera control on the main camera (first active object tagged "MainCamera").
    static CameraControl* OfMainCamera();

private:
    float pitch_ = 0;
};

}  // namespace plat
