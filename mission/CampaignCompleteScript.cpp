/*
 * Fills the cash text on the first frame; the survival handler sets the session mode before it
 * requests the scene.
 */
#include "mission/CampaignCompleteScript.h"

#include <string>

#include "engine/progress_store.h"
#include "engine/registry.h"
#include "platform/SceneLoader.h"
#include "state/Cash.h"
#include "state/Constants.h"
#include "state/Names.h"

BRASTION_COMPONENT(CampaignCompleteScript)

void CampaignCompleteScript::FirstFrame() {
    Cash::Show(cashText.get());
}

void CampaignCompleteScript::Survival() {
    // While this is not 1, MissionReports skips mission enemy counts and the mission fail.
    Constants::sceneToLoad = 2;
    Constants::firstTime = false;
    plat::SceneLoader::LoadFrom(*this, "Survival");
}
