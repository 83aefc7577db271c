/*
 * Carries the side of an enemy shot from the hit hook to the damage hook through the session
 * record's flags. The shot is marked before the damage is taken, so the damage report finds its
 * flags set; damage with no marked side shows nothing.
 */
#include "state/HitDirectionReports.h"

#include "engine/runtime.h"
#include "platform/PlayerBody.h"
#include "platform/hooks.h"
#include "state/Constants.h"

namespace {
[[maybe_unused]] const bool kRegistered =
    eng::Runtime::AddStartHook(&HitDirectionReports::Register);
}

void HitDirectionReports::Register() {
    auto& hooks = plat::Hooks();
    hooks.enemyHitSide.Set("hit direction", [](eng::Vec3 forward, eng::Vec3 up, eng::Vec3 shot) {
        MarkHitDirection(forward, up, shot);
    });
    hooks.playerDamaged.Set("hit direction",
                            [](plat::PlayerBody& body, float) { ShowMarkedSides(body); });
}

void HitDirectionReports::ShowMarkedSides(plat::PlayerBody& body) {
    struct Side {
        bool* flag;
        plat::HitSide side;
    };
    const Side order[] = {{&Constants::frontDamage, plat::HitSide::Front},
                          {&Constants::backDamage, plat::HitSide::Back},
                          {&Constants::leftDamage, plat::HitSide::Left},
                          {&Constants::rightDamage, plat::HitSide::Right}};
    for (const Side& s : order) {
        if (!*s.flag) continue;
        *s.flag = false;
        body.ShowHitSide(s.side);
    }
}
