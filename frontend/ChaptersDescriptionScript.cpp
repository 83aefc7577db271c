/*
 * Supplies the table of chapter texts that the constructor in the header hands to the shared
 * description panel, together with Constants::selectedChapter and the word "chapter". No logic
 * runs here: the panel base does the work, and Created in the header records the instance before
 * passing control to it. The table is a static built at program start, so a panel must not be
 * constructed during the initialisation of other statics. Entries are told apart by position
 * alone, so reordering them or inserting one in the middle shifts the text of the chapters after
 * it.
 */
#include "frontend/ChaptersDescriptionScript.h"

#include "engine/registry.h"
#include "state/Constants.h"

BRASTION_COMPONENT(ChaptersDescriptionScript)

// Texts of chapters 1 to 4.
const std::vector<std::string> ChaptersDescriptionScript::kDescription = {
    "MISSION 1.\nYou are hired by a private military organization. Previously you have worked with "
    "these terrorists so you know them better than anyone else. Now this military organization is "
    "offering you the opportunity to serve you country by defending military complexes and attack "
    "from enemies. You mission to eliminate the targets given on your screen.",
    "MISSION 2.\nMilitary organization has set up a plot against the enemy to take over their "
    "territory. One-man army’s mission to take down all enemy. Master challenging objectives in "
    "this mission, Snipers and rockets are given to assist this highly covert mission to clear "
    "war-torn streets from enemy. Become a special operations command to take down the deadliest, "
    "high profile enemy officers. This missions have further many join missions.",
    "MISSION 3.\nA mission of courage and dedication! New and highly advanced weapons are at your "
    "disposal to help you lead the impossible mission to victory for your army. Use your whole "
    "arsenal Sniper rifles, hand grenades and flamethrowers. Expert in selecting weapons of war "
    "and eliminate your targets.",
    "MISSION 4.\nAs the war has evolved so does your missions! As the one and only Vantrel, you "
    "will team up with the wide range of world’s ultimate weapon against the forces of terrorism "
    "and terror! As the part of this mission of Vantrel’s elite paramilitary team, you will work "
    "side by side to dismantle terrorists and their military assets.",
};
