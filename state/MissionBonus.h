// The cash bonus of each mission level: the briefing shows it and the clear screen pays it. The
// briefing panel publishes its table when it is created; the clear screen pays from the last
// table published in this process, so a process that never opened a briefing pays nothing.
#pragma once

#include <optional>
#include <vector>

class MissionBonus {
public:
    // `table`: the bonus of level n at entry n - 1.
    static void Publish(std::vector<int> table);
    // The bonus of `level` in the last published table; none when no table was published or
    // the level has no entry.
    static std::optional<int> ForLevel(int level);
    // Back to a process in which no table was published (tests).
    static void Forget();

private:
    static inline std::vector<int> published_;
};
