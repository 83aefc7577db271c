// A ladder: a trigger volume with a marker at its foot and one at its head. While the player's
// body stays inside, it tells the player's controller that it is on a ladder, which way the
// ladder runs, the point of the ladder's line at the body's height (the controller pulls the
// body there), the way the climber faces and the ladder's rotation. Leaving the volume clears
// the flag; the climbing itself is the controller's.
//
// The head marker must sit above the foot marker.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

class LadderFps : public eng::Component {
private:
    eng::Quat myrotation;
    eng::Vec3 direction;

public:
    eng::Ref<eng::GameObject> ladderTop;
    eng::Ref<eng::GameObject> ladderBottom;

private:
    eng::Vec3 wantedLadderposition;
    float ControllerY = 0;
    float lengthDiagonal = 0;
    eng::Vec3 delta;
    float lengthB = 0;
    float wantedZ = 0;
    float wantedX = 0;

public:
    BRASTION_FIELDS(LadderFps, ladderTop, ladderBottom)
    void FirstFrame() override;
    void TriggerStay(eng::Collider& other) override;
    void TriggerExit(eng::Collider& other) override;

    // The latest pull point: the point of the line through the markers at the body's height,
    // not clamped to the stretch between them.
    eng::Vec3 pullPoint() const { return wantedLadderposition; }
};
