// Every sprite name that the scenes and templates use has a picture under assets/sprites/.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/assets.h"
#include "support/test_world.h"

namespace {

namespace fs = std::filesystem;

// A PNG file with a picture of at least one pixel: the signature and the header's size.
bool IsPicture(const fs::path& file) {
    // Binary mode keeps the bytes as they are, since the signature itself contains line-end
    // characters that a text mode could change.
    std::ifstream in(file, std::ios::binary);
    unsigned char head[24] = {};
    // A missing file and one shorter than 24 bytes both fail here. The 24 bytes are the signature
    // (8), the first chunk's length and type (4 + 4), and the width and height (4 + 4).
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(kSignature, kSignature + 8, head)) return false;
    auto be32 = [&](int at) {
        // PNG stores numbers with the highest byte first: 00 00 01 00 is 256. The casts come
        // before the shifts because a byte of 0x80 or more, promoted to int, does not fit when
        // shifted by 24.
        return uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 |
               uint32_t(head[at + 2]) << 8 | head[at + 3];
    };
    return be32(16) > 0 && be32(20) > 0;
}

std::vector<std::string> WithoutPicture(const std::vector<std::string>& names) {
    std::vector<std::string> missing;
    for (const std::string& n : names)
        if (!IsPicture(eng::SpriteFile(n))) missing.push_back(n);
    return missing;
}

class SpritePictures : public testing_support::TestWorld {};

TEST_F(SpritePictures, EverySpriteNameOfTheScenesAndTemplatesHasAPicture) {
    std::vector<std::string> scenes;
    std::string error;
    ASSERT_TRUE(eng::SceneBuilder::LoadSceneList(scenes, &error)) << error;
    for (const std::string& scene : scenes) {
        // Each scene is built in an empty world. The sprite names must outlast this clearing, as
        // they are read only after the last one.
        world().Clear();
        ASSERT_TRUE(eng::SceneBuilder::BuildScene(scene, &error)) << error;
    }
    const fs::path templates = eng::AssetsDir() / "templates";
    int templateCount = 0;
    for (const auto& entry : fs::recursive_directory_iterator(templates)) {
        if (entry.path().extension() != ".json") continue;
        std::string path = fs::relative(entry.path(), templates).replace_extension().string();
        world().Clear();
        ASSERT_TRUE(eng::SceneBuilder::BuildTemplate(path, nullptr, &error)) << error;
        ++templateCount;
    }
    world().Clear();
    std::vector<std::string> names = eng::SpriteNamesSeen();
    // Without these lower limits an empty folder or an empty name list would pass unnoticed.
    ASSERT_GT(templateCount, 10);
    // The inventory alone names a picture and an icon for each gun.
    ASSERT_GE(names.size(), 22u);
    std::vector<std::string> missing = WithoutPicture(names);
    std::string list;
    for (const std::string& n : missing)
        list += " " + n;
    EXPECT_TRUE(missing.empty()) << "sprites without a picture:" << list;
}

TEST_F(SpritePictures, ANameWithoutAFileOrWithAFileThatIsNoPictureIsReported) {
    // The process id keeps test runs going on at the same time out of each other's folders.
    const fs::path dir =
        fs::temp_directory_path() / ("brastion-sprites-" + std::to_string(getpid()));
    fs::create_directories(dir / "sprites");
    // The unnamed stream closes at the end of this statement, so the text is on disk before it is
    // read back.
    std::ofstream(dir / "sprites" / "broken.png") << "not a picture";
    const fs::path previous = eng::AssetsDir();
    eng::SetAssetsDir(dir);
    std::vector<std::string> missing = WithoutPicture({"broken", "never_drawn"});
    // The assets folder is a global setting, put back before the checks because the last one needs
    // the real picture of lock.
    eng::SetAssetsDir(previous);
    fs::remove_all(dir);
    EXPECT_EQ(missing, (std::vector<std::string>{"broken", "never_drawn"}));
    EXPECT_TRUE(WithoutPicture({"lock"}).empty()) << "a real picture passes";
}

}  // namespace
