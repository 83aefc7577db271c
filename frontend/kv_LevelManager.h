// Marks the level manager object of the menu scenes; it has no behaviour of its own.
#pragma once

#include "engine/component.h"

class kv_LevelManager : public eng::Component {};
