// `brastion play` as a player starts it: in a window on a virtual display (skipped where xvfb-run
// is missing), and without any display, where it says so and runs a console demo.
#include <gtest/gtest.h>

#include <unistd.h>

#include <stb_image.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a command line, returning its exit status and what it printed.
int RunCommand(const std::string& command, std::string& output) {
    output.clear();
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        output.append(buf, n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("brastion-window-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "assets/scenes");
        fs::create_directories(dir_ / "assets/templates");
        fs::create_directories(dir_ / "assets/sprites");
        fs::create_directories(dir_ / "assets/audio");
        std::ofstream(dir_ / "assets/scenes/index.json") << R"({"scenes": ["Shot"]})";
        // A camera looking at a red box in the middle; a green panel at the top left of the
        // reference screen (x 40..240, y 40..140).
        std::ofstream(dir_ / "assets/scenes/Shot.json") << R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 1, -6]},
   "components": [{"type": "Camera", "fieldOfView": 60}]},
  {"name": "Crate", "transform": {"position": [0, 1, 0]},
   "components": [{"type": "Renderer", "shape": "box", "size": [2, 2, 2],
                   "color": [1, 0, 0, 1]}]},
  {"name": "OwnBody", "transform": {"position": [0, 1, -4]},
   "components": [{"type": "Renderer", "shape": "capsule", "size": [1, 1, 1],
                   "color": [0, 0, 1, 1], "shadowOnly": true}]},
  {"name": "Panel", "components": [
    {"type": "RectTransform", "anchoredPosition": [-500, 270], "sizeDelta": [200, 100]},
    {"type": "Image", "color": [0, 1, 0, 1]}]},
  {"name": "Gap", "components": [
    {"type": "RectTransform", "anchoredPosition": [500, 270], "sizeDelta": [200, 100]},
    {"type": "Image", "sprite": "no_such_picture"}]},
  {"name": "Readout", "components": [{"type": "FPSDisplay"}]},
  {"name": "Cover", "components": [
    {"type": "RectTransform", "anchoredPosition": [-610, 342], "sizeDelta": [60, 36]},
    {"type": "Image", "color": [1, 1, 1, 1]}]}
]})";
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Play(const std::string& extra) {
        return "BRASTION_ASSETS=" + Quote((dir_ / "assets").string()) + " SDL_AUDIODRIVER=dummy " +
               extra + " " + Quote(BRASTION_BINARY) + " play --data " +
               Quote((dir_ / "data").string());
    }

    fs::path dir_;
};

// The window's two kinds of context: desktop OpenGL 3.3 core, and OpenGL ES 3.0 as on a phone.
class WindowContextTest : public WindowTest, public ::testing::WithParamInterface<const char*> {
protected:
    // What the window showed after five frames, and what the game printed.
    struct Shot {
        int w = 0, h = 0;
        std::vector<unsigned char> rgb;
        std::string output;
        std::array<int, 3> at(int x, int y) const {
            const unsigned char* p = rgb.data() + (static_cast<size_t>(y) * w + x) * 3;
            return {p[0], p[1], p[2]};
        }
    };
    // Plays the scene in a 1280 x 720 window on a virtual display, on this test's context.
    Shot TakeShot() {
        Shot s;
        fs::path file = dir_ / "shot.png";
        int code = RunCommand(Play("xvfb-run -a -s '-screen 0 1280x720x24'") + " " + GetParam() +
                                  " --screenshot " + Quote(file.string()) + " --frames 5",
                              s.output);
        EXPECT_EQ(code, 0) << s.output;
        int n = 0;
        if (unsigned char* px = stbi_load(file.string().c_str(), &s.w, &s.h, &n, 3)) {
            s.rgb.assign(px, px + static_cast<size_t>(s.w) * static_cast<size_t>(s.h) * 3);
            stbi_image_free(px);
        }
        return s;
    }
};

// Whether a colour is plainly of its channel `k` (0 red, 1 green, 2 blue).
bool Mostly(const std::array<int, 3>& c, int k) {
    return c[k] > 2 * std::max(c[(k + 1) % 3], c[(k + 2) % 3]) + 10;
}
INSTANTIATE_TEST_SUITE_P(Contexts, WindowContextTest, ::testing::Values("", "--gles"),
                         [](const auto& info) { return *info.param ? "Es3" : "Core"; });

TEST_P(WindowContextTest, DrawsTheSceneAndTheUiInAWindow) {
    std::string out;
    if (RunCommand("command -v xvfb-run", out) != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const Shot shot = TakeShot();
    out = shot.output;
    EXPECT_NE(out.find("scene: 0 Shot"), std::string::npos) << out;
    ASSERT_EQ(shot.w, 1280) << "no screenshot";
    ASSERT_EQ(shot.h, 720);
    auto at = [&shot](int x, int y) { return shot.at(x, y); };
    auto centre = at(640, 400), panel = at(140, 90), sky = at(640, 40);
    // The frame-rate readout draws its line along the top from the left corner; the white panel
    // over that corner hides its start, as a menu hides the view's overlays (crosshair, minimap,
    // readout), and the rest of the line shows beside it.
    int uncovered = 0, readout = 0;
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 60; ++x)
            if (at(x, y) != std::array<int, 3>{255, 255, 255}) ++uncovered;
        for (int x = 60; x < 300; ++x)
            if (at(x, y)[0] < 40 && at(x, y)[1] < 40) ++readout;
    }
    // A picture that is not there: the magenta marker fills its place (x 1040..1240, y 40..140).
    int marker = 0;
    for (int y = 40; y < 140; ++y)
        for (int x = 1040; x < 1240; ++x) {
            auto c = at(x, y);
            if (c[0] > 200 && c[1] < 90 && c[2] > 150) ++marker;
        }
    EXPECT_GT(marker, 500) << "no missing-picture marker";
    EXPECT_EQ(uncovered, 0) << "the readout drew over the panel";
    EXPECT_GT(readout, 20) << "no frame-rate readout";
    EXPECT_NE(out.find("log warning: sprite 'no_such_picture' has no picture"), std::string::npos)
        << out;
    // The lit box: red only (the blue body in front of the camera casts a shadow only).
    EXPECT_GT(centre[0], 60);
    EXPECT_LT(centre[1], 20);
    EXPECT_LT(centre[2], 20);
    EXPECT_EQ(panel, (std::array<int, 3>{0, 255, 0}));
    // Above the box: the sky, bluish.
    EXPECT_GT(sky[2], sky[0]);
    EXPECT_GT(sky[2], 100);
}

// The gun in the player's hands reaches through a wall the player stands against: it is drawn
// whole in front of the wall, and the wall still hides the crate behind it.
TEST_P(WindowContextTest, TheHeldGunNeverEntersAWall) {
    std::string out;
    if (RunCommand("command -v xvfb-run", out) != 0) GTEST_SKIP() << "xvfb-run is not installed";
    // The camera looks along +z from z = -6; the gun, a blue bar under the camera, runs from 0.3
    // to 1.3 m ahead of it, and a red wall stands 0.8 m ahead, across the gun's far half.
    std::ofstream(dir_ / "assets/scenes/Shot.json") << R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 1, -6]},
   "components": [{"type": "Camera", "fieldOfView": 60}],
   "children": [{"name": "Gun", "transform": {"position": [0.3, -0.2, 0.8]},
     "components": [{"type": "Renderer", "shape": "box", "size": [0.1, 0.1, 1],
                     "color": [0, 0, 1, 1]}]}]},
  {"name": "Wall", "transform": {"position": [0, 1, -5.2]},
   "components": [{"type": "Renderer", "shape": "box", "size": [8, 8, 0.1],
                   "color": [1, 0, 0, 1]}]},
  {"name": "Crate", "transform": {"position": [0, 1, 0]},
   "components": [{"type": "Renderer", "shape": "box", "size": [2, 2, 2],
                   "color": [0, 1, 0, 1]}]}
]})";
    const Shot shot = TakeShot();
    ASSERT_EQ(shot.w, 1280) << "no screenshot";
    // Where the gun's far end lands (1.2 m ahead): x = 640 + 640 * (0.3 / 1.2) / (tan 30 * 16 / 9),
    // y = 360 + 360 * (0.2 / 1.2) / tan 30. The wall is behind it there, in front of it as depth
    // goes; the gun shows all the same.
    EXPECT_TRUE(Mostly(shot.at(796, 464), 2)) << "the gun's far end";
    EXPECT_TRUE(Mostly(shot.at(1014, 609), 2)) << "the gun's near end";
    EXPECT_TRUE(Mostly(shot.at(300, 200), 0)) << "the wall";
    EXPECT_TRUE(Mostly(shot.at(640, 360), 0)) << "the crate shows through";
}

// A closed shape hides what is inside it, whether it is scaled as it is or mirrored: the faces
// left out are the ones turned away from the eye.
TEST_P(WindowContextTest, ASolidShapeHidesWhatIsInsideIt) {
    std::string out;
    if (RunCommand("command -v xvfb-run", out) != 0) GTEST_SKIP() << "xvfb-run is not installed";
    std::ofstream(dir_ / "assets/scenes/Shot.json") << R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 1, -6]},
   "components": [{"type": "Camera", "fieldOfView": 60}]},
  {"name": "Plain", "transform": {"position": [-1.2, 1, 0]},
   "components": [{"type": "Renderer", "shape": "box", "size": [1.4, 1.4, 1.4],
                   "color": [1, 0, 0, 1]}]},
  {"name": "Mirrored", "transform": {"position": [1.2, 1, 0]},
   "components": [{"type": "Renderer", "shape": "box", "size": [-1.4, 1.4, 1.4],
                   "color": [1, 0, 0, 1]}]},
  {"name": "InsidePlain", "transform": {"position": [-1.2, 1, 0]},
   "components": [{"type": "Renderer", "shape": "sphere", "size": [0.8, 0.8, 0.8],
                   "color": [0, 1, 0, 1]}]},
  {"name": "InsideMirrored", "transform": {"position": [1.2, 1, 0]},
   "components": [{"type": "Renderer", "shape": "sphere", "size": [0.8, 0.8, 0.8],
                   "color": [0, 1, 0, 1]}]}
]})";
    const Shot shot = TakeShot();
    ASSERT_EQ(shot.w, 1280) << "no screenshot";
    // The boxes' centres: x = 640 -+ 640 * (1.2 / 6) / (tan 30 * 16 / 9), at the eye's height.
    for (int x : {515, 765})
        EXPECT_TRUE(Mostly(shot.at(x, 360), 0)) << "what is inside shows at x " << x;
}

TEST_F(WindowTest, PicturesOfModelsAreDrawnOffscreenOnAClearBackground) {
    std::string out;
    if (RunCommand("command -v xvfb-run", out) != 0) GTEST_SKIP() << "xvfb-run is not installed";
    std::ofstream(dir_ / "assets/templates/Rod.json") << R"({"name": "Rod", "children": [
  {"name": "Bar", "components": [{"type": "Renderer", "shape": "cylinder",
     "size": [0.2, 2, 0.2], "color": [0.9, 0.2, 0.1, 1]}], "transform": {"rotation": [0, 0, 90]}}
]})";
    fs::path pic = dir_ / "rod.png";
    std::string env = "BRASTION_ASSETS=" + Quote((dir_ / "assets").string()) +
                      " xvfb-run -a -s '-screen 0 1280x720x24' " + Quote(BRASTION_BINARY);
    ASSERT_EQ(
        RunCommand(env + " picture Rod " + Quote(pic.string()) + " --size 200x100 --yaw 0", out), 0)
        << out;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(pic.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    auto at = [&](int x, int y) { return px + (static_cast<size_t>(y) * w + x) * 4; };
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);
    // The rod lies across the middle, red and opaque; above and below it nothing.
    EXPECT_EQ(at(100, 50)[3], 255);
    EXPECT_GT(at(100, 50)[0], 2 * at(100, 50)[1]);
    EXPECT_EQ(at(100, 5)[3], 0);
    EXPECT_EQ(at(5, 95)[3], 0);
    // Fitted: it reaches near both sides.
    EXPECT_GT(at(20, 50)[3], 0);
    EXPECT_GT(at(180, 50)[3], 0);
    stbi_image_free(px);

    // Without xvfb-run, whose own exit code (a temporary folder it fails to clean up under
    // load) would stand in for the program's: a picture needs no display.
    const std::string bare = "env -u DISPLAY -u WAYLAND_DISPLAY BRASTION_ASSETS=" +
                             Quote((dir_ / "assets").string()) + " " + Quote(BRASTION_BINARY);
    EXPECT_EQ(RunCommand(bare + " picture NoSuchModel " + Quote(pic.string()), out), 1);
    EXPECT_NE(out.find("error: "), std::string::npos) << out;
}

TEST_F(WindowTest, WithoutADisplaySaysSoAndRunsAConsoleDemo) {
    // No display named, or one named that nobody serves.
    for (const char* env :
         {"env -u DISPLAY -u WAYLAND_DISPLAY", "env -u WAYLAND_DISPLAY DISPLAY=:987"}) {
        std::string out;
        int code = RunCommand(Play(env), out);
        ASSERT_EQ(code, 0) << env << "\n" << out;
        EXPECT_NE(out.find("no display"), std::string::npos) << env << "\n" << out;
        EXPECT_NE(out.find("scene 0 Shot"), std::string::npos) << env << "\n" << out;
    }
}

// A screen of another shape: the reference screen fits in whole and centred, and a panel that
// keeps to the top left edge sits in the screen's real corner.
TEST_F(WindowTest, AnchoredUiKeepsToTheEdgesOfAnyScreenShape) {
    std::string out;
    if (RunCommand("command -v xvfb-run", out) != 0) GTEST_SKIP() << "xvfb-run is not installed";
    std::ofstream(dir_ / "assets/scenes/Shot.json") << R"({"objects": [
  {"name": "Corner", "components": [
    {"type": "RectTransform", "anchoredPosition": [-500, 270], "sizeDelta": [200, 100],
     "anchor": [-1, 1]},
    {"type": "Image", "color": [0, 1, 0, 1]}]}
]})";
    struct Shape {
        int w, h;
        int inX, inY;    // inside the panel where it keeps to the corner
        int outX, outY;  // where it would be, centred with the reference screen
    };
    // 20:9: 160 reference pixels each side; 4:3: 120 above and below.
    for (Shape s : {Shape{2400, 1080, 100, 135, 450, 135}, Shape{960, 720, 105, 40, 105, 160}}) {
        fs::path shot = dir_ / "shape.png";
        std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
        int code = RunCommand(Play("xvfb-run -a -s '-screen 0 " + size + "x24'") + " --size " +
                                  size + " --screenshot " + Quote(shot.string()) + " --frames 5",
                              out);
        ASSERT_EQ(code, 0) << out;
        int w = 0, h = 0, n = 0;
        unsigned char* px = stbi_load(shot.string().c_str(), &w, &h, &n, 3);
        ASSERT_NE(px, nullptr) << "no screenshot";
        ASSERT_EQ(w, s.w);
        ASSERT_EQ(h, s.h);
        auto green = [&](int x, int y) {
            const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 3;
            return p[0] == 0 && p[1] == 255 && p[2] == 0;
        };
        EXPECT_TRUE(green(s.inX, s.inY)) << size;
        EXPECT_FALSE(green(s.outX, s.outY)) << size;
        stbi_image_free(px);
    }
}

// The window hidden and shown again, as a phone's app goes to the background and comes back.
TEST_F(WindowTest, AHiddenWindowSendsTheAppToTheBackgroundAndBack) {
    std::string out;
    if (RunCommand("command -v xvfb-run && command -v xdotool", out) != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    fs::path log = dir_ / "play.log";
    // The game in the background of a shell on the virtual display; xdotool finds its window,
    // unmaps it, maps it again, and the game is asked to close.
    std::string script =
        Play("") + " > " + Quote(log.string()) + " 2>&1 & pid=$!; " +
        "for i in $(seq 100); do w=$(xdotool search --name '^Brastion' 2>/dev/null | head -1); "
        "[ -n \"$w\" ] && break; sleep 0.1; done; sleep 0.5; "
        "xdotool windowunmap \"$w\"; sleep 0.5; xdotool windowmap \"$w\"; sleep 0.5; "
        "kill $pid; wait $pid";
    int code = RunCommand("xvfb-run -a -s '-screen 0 1280x720x24' sh -c " + Quote(script), out);
    std::ifstream f(log);
    std::string played((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_EQ(code, 0) << out << played;
    size_t away = played.find("log info: app: to the background");
    size_t back = played.find("log info: app: back in the foreground");
    ASSERT_NE(away, std::string::npos) << played;
    ASSERT_NE(back, std::string::npos) << played;
    EXPECT_LT(away, back);
}

}  // namespace
