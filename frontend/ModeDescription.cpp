/*
 * Holds the texts of the three modes and, whenever the panel is enabled, lets the base class do
 * its part and then shows either the play button or the note, depending on whether the selected
 * mode can be started.
 */
#include "frontend/ModeDescription.h"

#include "engine/registry.h"
#include "state/Constants.h"

BRASTION_COMPONENT(ModeDescription)

// Texts of modes 1 to 3.
const std::vector<std::string> ModeDescription::kDescription = {
    "Mission Mode! In the mission mode you get to test your skills in a constantly increasing "
    "difficulty settings. Keep your focus at all times in order to combat enemies that get nastier "
    "with every mission. From killing to saving hostages and to destroying military assets, you "
    "will be thrilled by the lifelike comeback from enemys’ as you advance in missions.",
    "Challenge yourself inside the enemy’s territory after the war against enemy! Train your gun "
    "shooter skills as a survivor in frontline fighting for your survival. Enhance your arsenal of "
    "ammunition and weapons by killing your enemy with knife. Be the sniper hunter by making "
    "headshots from far away from enemy. Use the best guns and rifles to survive through this "
    "territory full of enemy.",
    "Supply yourself with a huge real arsenal. you are going for the rouge mission and equpied "
    "with highly advance weaponry, visionary technology. Face the battlefield from different "
    "perspectives. Alternate among your mercenaries in no time possible, find the ultimate "
    "combination to win this mission of getting back ATOMIC BOMB trigger from enemy in an ultimate "
    "killing battle. You are all alone.",
};

void ModeDescription::Enabled() {
    DescriptionPanel::Enabled();
    // Both objects are set on every enable, because the mode may have changed since the last one:
    // mode 3 hides the button and shows the note, and going back to mode 1 must undo both. Each
    // reference is tested by itself, so a layout lacking one still switches the other.
    const bool startable = Startable(Constants::selectedMode);
    if (eng::GameObject* play = playButton.get()) play->SetActive(startable);
    if (eng::GameObject* note = closedNote.get()) note->SetActive(!startable);
}
