// An ammunition crate: the player who walks up to it while it is stocked has the guns they
// brought topped up (as at a survival wave's end); then it stands empty for `restockSeconds`
// before it can be used again, its stock (a child object) hidden meanwhile. A player whose
// guns are full leaves it stocked.
#pragma once

#include "engine/assets.h"
#include "engine/component.h"

namespace plat {

class AmmoCrate : public eng::Component {
public:
    // Seconds (scaled) from a use to the crate's next.
    float restockSeconds = 30;
    // Shown while the crate is stocked.
    eng::Ref<eng::GameObject> stock;
    eng::ClipRef resupplySound{"pickup", nullptr};

    BRASTION_FIELDS(AmmoCrate, restockSeconds, stock, resupplySound)
    void TriggerEnter(eng::Collider& other) override;
    // A player standing at the crate when it restocks takes from it then.
    void TriggerStay(eng::Collider& other) override;

    // The player takes from the crate: true when it was stocked and some gun was short.
    bool Use();
    bool stocked() const { return !empty_; }
    // Times it refilled the player's guns.
    int uses() const { return uses_; }

private:
    void Restock();
    bool empty_ = false;
    int uses_ = 0;
};

}  // namespace plat
