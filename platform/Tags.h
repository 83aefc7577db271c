// The object tags the outside systems look for, and the game with them.
#pragma once

namespace plat::tags {

constexpr const char* kMainCamera = "MainCamera";    // the view; its parent is the camera rig
constexpr const char* kPlayer = "Player";            // the player's body
constexpr const char* kExplodeable = "Explodeable";  // a standing mission target

}  // namespace plat::tags
