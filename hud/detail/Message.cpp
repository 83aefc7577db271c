/*
 * Runs a message as one sequence: show, wait on the chosen clock, hide, continue.
 */
#include "hud/detail/Message.h"

#include "engine/ui.h"

namespace hud_detail {

eng::Sequence ShowMessage(eng::Ref<eng::GameObject> panel, std::string msg, double seconds,
                          Clock clock, std::function<void()> then) {
    if (eng::GameObject* p = panel.get()) {
        p->SetActive(true);
        if (eng::Text* text = eng::FirstTextInHierarchy(*p)) text->text = msg;
    }
    if (clock == Clock::Real)
        co_await eng::RealSeconds(seconds);
    else
        co_await eng::Seconds(seconds);
    // Looked up again because the panel may have been destroyed during the wait; `then` runs even
    // so.
    if (eng::GameObject* p = panel.get()) p->SetActive(false);
    if (then) then();
}

}  // namespace hud_detail
