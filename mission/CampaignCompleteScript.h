// The screen after the campaign's last level ("Menus/CampaignComplete", root tagged
// "CampaignComplete"), opened by the clear screen's next button where there is no next level: it
// says the campaign is won, shows the cash earned, and leads on to survival or back to the menus.
#pragma once

#include "engine/ui.h"
#include "mission/detail/EndScreen.h"

class CampaignCompleteScript : public mission::detail::EndScreen {
public:
    CampaignCompleteScript() : EndScreen("CampaignComplete") {}
    eng::Ref<eng::Text> cashText;

    BRASTION_DERIVED_FIELDS(CampaignCompleteScript, mission::detail::EndScreen, cashText)
    BRASTION_DERIVED_HANDLERS(CampaignCompleteScript, mission::detail::EndScreen, Survival)
    void FirstFrame() override;

    // On to the survival scene, as the selection screen starts it.
    void Survival();
};
