// Marks a decorative loading panel; it has no behaviour of its own.
#pragma once

#include "engine/component.h"

class FakeLoadingScript : public eng::Component {};
