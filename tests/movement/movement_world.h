// A small yard for the character controller: a floor, a player rig (capsule body, controller,
// view rotation, weapon hiding, footstep and voice sources, two animators, a camera with its
// recoil), a health text and a pain flash. Tests add what else they need (walls, ladders).
#pragma once

#include <string>

#include "engine/audio.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "movement/LadderFps.h"
#include "movement/camerarotate.h"
#include "movement/playercontroller.h"
#include "movement/playerrotate.h"
#include "movement/weaponselector.h"
#include "support/test_world.h"

namespace movement_test {

class MovementWorld : public testing_support::TestWorld {
protected:
    // `extra` are more objects of the scene, `controller` more fields of the controller (both
    // JSON, each starting with a comma), `at` the player's start.
    void Build(const std::string& extra = "", const std::string& controller = "",
               const std::string& at = "[0, 0, 0]") {
        BuildScene(std::string(R"({"objects": [
            {"name": "Floor", "transform": {"position": [0, -0.5, 0]},
             "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
            {"name": "Health", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
            {"name": "Flash", "components": [{"type": "RectTransform"},
                {"type": "Image", "color": [1, 0, 0, 1], "raycastTarget": false}]},
            {"name": "Player", "tag": "Player", "layer": 11, "transform": {"position": )") +
                   at + R"(},
             "components": [
                {"type": "CharacterBody", "height": )" +
                   std::to_string(bodyHeight) + R"(, "center": [0, )" +
                   std::to_string(bodyHeight / 2) + R"(, 0], "radius": 0.4},
                {"type": "playerrotate", "viewCamera": "@Player/Camera"},
                {"type": "weaponselector", "weapons": "@Player/Camera/Weapons"},
                {"type": "playercontroller", "mycamera": "@Player/Camera", "recoilCamera": "@Player/Camera",
                 "healthtext": "@Health", "painflashtexture": "@Flash",
                 "hurtsounds": ["hurt1", "hurt2", "hurt3"],
                 "myAudioSource": "@Player/Steps", "myAudioSource2": "@Player/Voice",
                 "walkloop": "walkloop", "runloop": "runloop", "crouchloop": "crouchloop",
                 "climbloop": "climbloop", "jumpclip": "jump", "landclip": "land",
                 "weaponroot": "@Player/Camera/Weapons", "head": "@Player/Camera", "mask": 1,
                 "Deadplayer": "Characters/DeadPlayer")" +
                   controller + R"(}],
             "children": [
                {"name": "Steps", "components": [{"type": "AudioSource"}]},
                {"name": "Voice", "components": [{"type": "AudioSource"}]},
                {"name": "Camera", "tag": "MainCamera", "transform": {"position": [0, 1.75, 0]},
                 "components": [{"type": "Camera"}, {"type": "camerarotate"},
                                {"type": "Animator"}],
                 "children": [{"name": "Weapons", "components": [{"type": "Animator"}]}]}]})" +
                   extra + "]}");
    }

    float bodyHeight = 2;  // of the capsule as the scene builds it

    eng::GameObject& player() { return *world().FindIncludingInactive("Player"); }
    eng::GameObject& camera() { return *world().FindIncludingInactive("Camera"); }
    playercontroller& pc() { return *player().GetComponent<playercontroller>(); }
    eng::CharacterBody& body() { return *player().GetComponent<eng::CharacterBody>(); }
    eng::Vec3 feet() { return player().transform.position(); }
    eng::AudioSource& steps() {
        return *world().FindIncludingInactive("Steps")->GetComponent<eng::AudioSource>();
    }
    eng::AudioSource& voice() {
        return *world().FindIncludingInactive("Voice")->GetComponent<eng::AudioSource>();
    }

    // Holds the movement axes; buttons through the console's forms.
    void Stick(float h, float v) {
        eng::Input::SetAxis("Horizontal", h);
        eng::Input::SetAxis("Vertical", v);
    }
    // Runs frames until the body stands on the ground (at most `seconds`).
    void Settle(double seconds = 2) {
        for (int i = 0; i < seconds * kFps && !(body().isGrounded() && pc().prevGrounded); ++i)
            Step();
    }
};

}  // namespace movement_test
