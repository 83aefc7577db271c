// Marks one point of an enemy patrol route. Level files place these along the routes and the
// enemies' patrol settings name them; the node itself has no fields and no behaviour in play.
// The level editor's solid magenta sphere of radius 0.5 at the node is an editor-only drawing
// aid, so nothing of it runs here.
#pragma once

#include "engine/component.h"

class Patrol_Node : public eng::Component {};
