// A watch-video button: plays a rewarded video of the second ad network and, when it was watched
// to the end, runs the reward bound in the scene (`RewadFunction`: `CashReward` in the menus,
// `HealthReward` on the HUD of the gameplay scenes).
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/sequence.h"
#include "engine/ui.h"

namespace plat {
class PlayerBody;
enum class ShowResult;
}  // namespace plat

class kv_WatchVideo : public eng::Component {
public:
    eng::Ref<eng::Button> WatchVideoButton;
    eng::Ref<eng::GameObject> _DialoguePanel;
    std::vector<eng::ButtonAction> RewadFunction;

    BRASTION_FIELDS(kv_WatchVideo, WatchVideoButton, _DialoguePanel, RewadFunction)
    BRASTION_HANDLERS(kv_WatchVideo, ShowWatchVideo, CashReward, HealthReward)

    void FirstFrame() override;
    void Frame() override;

    void ShowWatchVideo();
    void HandleShowResult(plat::ShowResult result);
    void CashReward();
    void HealthReward();
    eng::Sequence ShowDialogue(std::string msg);

    bool ready() const { return isReady; }

private:
    bool isReady = false;
    eng::Ref<plat::PlayerBody> playerBodyComponent;
};
