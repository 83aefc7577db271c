// The legacy vehicle selection ("Menu/VahicleSelectionSky", root tagged "VahicleSelection"). Its
// buttons carry this component, which wires its own button: "play" goes on to the level wheel,
// "back" to the legacy mode selection, "left" and "right" step through the vehicle displays.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"

class VahicleSelectionListenerSky : public eng::Component {
public:
    // The vehicle displays; one shows at a time.
    std::vector<eng::Ref<eng::GameObject>> BikeArray;

    void FirstFrame() override;

    void OnClick(const std::string& name);
    void Play();
    void Back();

    BRASTION_FIELDS(VahicleSelectionListenerSky, BikeArray)
    BRASTION_HANDLERS(VahicleSelectionListenerSky, OnClick, Play, Back)
private:
    // Shows the display `step` places on from the one showing now, wrapping round.
    void Browse(int step);
};
