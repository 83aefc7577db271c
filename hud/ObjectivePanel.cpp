#include "hud/ObjectivePanel.h"

#include <algorithm>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/time.h"
#include "state/AudioManager.h"
#include "state/Constants.h"

BRASTION_COMPONENT(ObjectivePanel)

namespace {

constexpr float kPadding = 6;

// What the panel knows of each kind, in the order of `Kind`: its texts, and where the session
// record keeps its count and flag.
struct KindInfo {
    const char* row;       // the row's label
    const char* progress;  // one more done (none for enemies)
    const char* complete;  // the objective met
    const int* left;       // what is still to do; none for intel, which the level's table gives
    const bool* done;
};

constexpr KindInfo kKindInfo[] = {
    {"Enemies", nullptr, "All enemies down", &Constants::enemiesLeft, &Constants::allEnemiesDead},
    {"Targets", "Target destroyed", "All targets destroyed", &Constants::targetsToDestroy,
     &Constants::allTargetsDestroyed},
    {"Hostages", "Hostage rescued", "All hostages rescued", &Constants::hostagesLeft,
     &Constants::allHostagesSaved},
    {"Intel", "Intel collected", "All intel collected", nullptr, &Constants::allPickupsCollected},
};

}  // namespace

int ObjectivePanel::CountNow(Kind k) {
    if (const int* left = kKindInfo[k].left) return *left;
    const int level = Constants::selectedLevel;
    if (level < 1 || level > static_cast<int>(Constants::pickableItems.size())) return 0;
    return Constants::pickableItems[static_cast<size_t>(level - 1)];
}

bool ObjectivePanel::DoneNow(Kind k) {
    return *kKindInfo[k].done;
}

eng::Text* ObjectivePanel::TextOf(Kind k) const {
    return static_cast<size_t>(k) < rowTexts.size() ? rowTexts[static_cast<size_t>(k)].get()
                                                    : nullptr;
}

// The objectives open once the mission controller has counted the level and applied its
// chapter's presets: that happens on the controller's first frame, which runs before any
// component's first Frame of the scene.
void ObjectivePanel::Begin() {
    started_ = true;
    for (int i = 0; i < kKinds; ++i) {
        const Kind k = static_cast<Kind>(i);
        rows_[i] = {!DoneNow(k), CountNow(k), DoneNow(k)};
    }
    Layout();
}

// Stacks the rows of the required objectives from the top of the panel and fits the panel's
// height to them, its top edge staying where the template put it; with no row it hides.
void ObjectivePanel::Layout() {
    int shown = heading_ ? 1 : 0;
    for (const Row& r : rows_)
        shown += r.required ? 1 : 0;
    eng::RectTransform* panel = gameObject().GetComponent<eng::RectTransform>();
    float half = 0;
    if (panel) {
        const float top = panel->anchoredPosition.y + panel->sizeDelta.y / 2;
        panel->sizeDelta.y = shown * rowHeight + kPadding * 2;
        half = panel->sizeDelta.y / 2;
        panel->anchoredPosition.y = top - half;
    }
    float y = half - kPadding - rowHeight / 2;
    if (eng::Text* text = headingText.get()) {
        eng::GameObject& row = text->gameObject();
        row.SetActive(heading_);
        if (heading_) {
            if (auto* rect = row.GetComponent<eng::RectTransform>()) rect->anchoredPosition.y = y;
            y -= rowHeight;
        }
    }
    for (int i = 0; i < kKinds; ++i) {
        eng::Text* text = TextOf(static_cast<Kind>(i));
        if (!text) continue;
        eng::GameObject& row = text->gameObject();
        row.SetActive(rows_[i].required);
        if (!rows_[i].required) continue;
        if (auto* rect = row.GetComponent<eng::RectTransform>()) rect->anchoredPosition.y = y;
        y -= rowHeight;
    }
    if (auto* backdrop = gameObject().GetComponent<eng::Image>()) backdrop->SetEnabled(shown > 0);
}

void ObjectivePanel::ShowRows(const std::string& heading, const std::string& count) {
    if (!started_ || !heading_) {
        started_ = heading_ = true;
        rows_ = {};
        rows_[kEnemies].required = true;
        Layout();
    }
    if (eng::Text* t = headingText.get()) t->text = heading;
    if (eng::Text* t = TextOf(kEnemies)) t->text = count;
}

void ObjectivePanel::Announce(const std::string& msg) {
    eng::Log::Info("message: " + msg);
    if (eng::Text* t = messageText.get()) t->text = msg;
    messageUntil_ = eng::Time::time() + messageSeconds;
}

void ObjectivePanel::Frame() {
    // Only mission play has objectives; another mode's own rows come through ShowRows.
    if (Constants::sceneToLoad != 1) {
        if (!started_) {
            started_ = true;
            Layout();
        }
        eng::Text* line = messageText.get();
        if (line && !line->text.empty() && eng::Time::time() >= messageUntil_) line->text.clear();
        return;
    }
    if (!started_) Begin();

    // Every step of this frame is said and logged; the line keeps the last, the most complete.
    bool progressed = false, completed = false;
    bool anyRequired = false, allDone = true;
    for (int i = 0; i < kKinds; ++i) {
        const Kind k = static_cast<Kind>(i);
        Row& row = rows_[i];
        const int left = CountNow(k);
        if (!row.required) {
            // A kind the chapter does not ask for (intel picked up in chapter 3, a target
            // blown up in chapter 4) has no row, but the player still hears that it counted.
            if (left < row.left && kKindInfo[i].progress) {
                Announce(kKindInfo[i].progress);
                progressed = true;
            }
            row.left = left;
            continue;
        }
        anyRequired = true;
        const bool done = DoneNow(k);
        allDone = allDone && done;
        if (left < row.left && kKindInfo[i].progress && !done) {
            Announce(std::string(kKindInfo[i].progress) + ": " + std::to_string(std::max(left, 0)) +
                     " left");
            progressed = true;
        }
        if (done && !row.done) {
            Announce(kKindInfo[i].complete);
            completed = true;
        }
        row.left = left;
        row.done = done;
        if (eng::Text* t = TextOf(k))
            t->text = done ? std::string(kKindInfo[i].row) + ": done"
                           : std::string(kKindInfo[i].row) +
                                 " left: " + std::to_string(std::max(left, 0));
    }
    if (anyRequired && allDone && !allDone_) {
        allDone_ = true;
        Announce("Mission complete");
        completed = true;
    }
    if (completed)
        AudioManager::PlayNamed(kCompleteSound);
    else if (progressed)
        AudioManager::PlayNamed(kProgressSound);
    eng::Text* line = messageText.get();
    if (line && !line->text.empty() && eng::Time::time() >= messageUntil_) line->text.clear();
}
