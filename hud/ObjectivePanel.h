// The HUD's objective panel in mission play: a row for each objective the level asks for
// (enemies, targets, hostages, intel) with what is still to do, or "done", and a message line that
// announces each intel pickup, hostage rescue, destroyed target and completed objective with a
// sound. The objectives a level does not ask for (its chapter presets them met) get no row.
//
// It watches the session record that the objective reports count down, so every path that counts
// an objective (the platform's events, a destroyed target, the console) shows here alike; the
// objective flags themselves are still only set by the reports. Each message is also written to
// the log ("message: ..."), so a console run sees it in its trace.
//
// A mode without mission objectives (survival) shows two rows of its own instead, a heading and a
// count, through ShowRows, and its messages through Announce.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/ui.h"

class ObjectivePanel : public eng::Component {
public:
    // The rows' texts in the order enemies, targets, hostages, intel; each sits on a row object of
    // its own, which the panel shows, hides and stacks from the top.
    std::vector<eng::Ref<eng::Text>> rowTexts;
    // The heading row of a mode without mission objectives (survival's wave), shown above the
    // enemies row, which then carries that mode's count.
    eng::Ref<eng::Text> headingText;
    // The message line; empty while no message shows.
    eng::Ref<eng::Text> messageText;
    // Seconds a message stays (game time), and the rows' spacing in reference pixels.
    float messageSeconds = 3;
    float rowHeight = 26;

    // Named sounds of a step forward and of a completed objective.
    static constexpr const char* kProgressSound = "objective";
    static constexpr const char* kCompleteSound = "objectivecomplete";

    void Frame() override;

    BRASTION_FIELDS(ObjectivePanel, rowTexts, headingText, messageText, messageSeconds, rowHeight)

    // Outside mission play: the heading row and, below it, the enemies row with these texts,
    // and no other row.
    void ShowRows(const std::string& heading, const std::string& count);
    // `msg` on the message line for `messageSeconds`, and in the log ("message: ...").
    void Announce(const std::string& msg);

private:
    struct Row {
        bool required = false;
        int left = 0;
        bool done = false;
    };
    enum Kind { kEnemies, kTargets, kHostages, kIntel, kKinds };

    // The record's count and flag of one kind now.
    static int CountNow(Kind k);
    static bool DoneNow(Kind k);
    eng::Text* TextOf(Kind k) const;
    void Begin();
    void Layout();

    std::array<Row, kKinds> rows_{};
    bool started_ = false;
    bool heading_ = false;  // the heading row shows
    bool allDone_ = false;
    double messageUntil_ = 0;
};
