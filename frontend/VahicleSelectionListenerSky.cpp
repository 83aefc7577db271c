/*
 * Each button's object name decides its action: the first frame hooks the click, OnClick maps the
 * name, and Play or Back swaps the tagged menu for another while Browse changes the visible
 * display.
 */
#include "frontend/VahicleSelectionListenerSky.h"

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "engine/world.h"

BRASTION_COMPONENT(VahicleSelectionListenerSky)

void VahicleSelectionListenerSky::FirstFrame() {
    if (auto* button = gameObject().GetComponent<eng::Button>()) {
        // The listener can outlive the component, so it checks its Ref at each click.
        eng::Ref<VahicleSelectionListenerSky> self(this);
        button->listeners.push_back([self] {
            if (self) self->OnClick(self->gameObject().name);
        });
    }
}

void VahicleSelectionListenerSky::OnClick(const std::string& name) {
    if (name == "play")
        Play();
    else if (name == "back")
        Back();
    else if (name == "left")
        Browse(-1);
    else if (name == "right")
        Browse(1);
    else
        eng::Log::Warning("VahicleSelectionListenerSky: no action for button '" + name + "'");
}

void VahicleSelectionListenerSky::Play() {
    eng::Destroy(eng::FindWithTag("VahicleSelection"));
    eng::World::Get().ReleaseUnusedTemplates();
    eng::Instantiate("Menu/LevelSelectionSky");
}

void VahicleSelectionListenerSky::Back() {
    eng::Destroy(eng::FindWithTag("VahicleSelection"));
    eng::Instantiate("Menu/GameModeSelection");
}

void VahicleSelectionListenerSky::Browse(int step) {
    const int n = static_cast<int>(BikeArray.size());
    if (n == 0) return;
    // With no display active, browsing counts from index 0.
    int shown = 0;
    for (int i = 0; i < n; ++i)
        if (BikeArray[i] && BikeArray[i]->activeSelf()) {
            shown = i;
            break;
        }
    // % keeps the sign, hence the second + n: with 3 displays, -1 from index 0 gives -1, then 2.
    const int next = ((shown + step) % n + n) % n;
    for (int i = 0; i < n; ++i)
        if (BikeArray[i]) BikeArray[i]->SetActive(i == next);
}
