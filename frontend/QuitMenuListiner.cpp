/*
 * Yes asks the application to quit, while No destroys the game object carrying this component.
 */
#include "frontend/QuitMenuListiner.h"

#include "engine/application.h"
#include "engine/registry.h"
#include "engine/world.h"

BRASTION_COMPONENT(QuitMenuListiner)

void QuitMenuListiner::Yes() {
    eng::Application::Quit();
}

void QuitMenuListiner::No() {
    eng::Destroy(&gameObject());
}
