// A game ended by exit() in the middle of a mission, as when the display server goes away.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/audio.h"
#include "mission/mission_world.h"

namespace {

class ShutdownTest : public mission_test::MissionWorld {};

TEST_F(ShutdownTest, ExitMidMissionEndsCleanlyAndKeepsTheLastFrame) {
    StartMission(1, 1);
    Step(30);
    Console("fire 2");  // gunshots: sound sources playing
    ASSERT_FALSE(eng::AudioSource::Playing().empty()) << "the mission plays no sound to tear down";
    store().SetInt("TotalCash", 4321);
    Step();  // committed at the end of this frame
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) std::exit(7);  // no Runtime::Stop: static destructors run with the world live
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the process died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 7);

    eng::ProgressStore reopened;
    eng::Runtime::Stop();  // releases the lock this process holds
    ASSERT_TRUE(reopened.Open(dataDir()));
    EXPECT_EQ(reopened.GetInt("TotalCash"), 4321);
}

}  // namespace
