// A test world for explosions: small physics scenes written as JSON, with the session record and
// the shared camera shake back at their initial values.
#pragma once

#include <string>
#include <vector>

#include "destructibles/CameraShaker.h"
#include "engine/math.h"
#include "engine/world.h"
#include "state/Constants.h"
#include "support/test_world.h"

namespace destructibles_test {

inline std::string Num(float v) {
    return eng::FormatNumber(v);
}

inline std::string Vec(eng::Vec3 v) {
    return "[" + Num(v.x) + ", " + Num(v.y) + ", " + Num(v.z) + "]";
}

// One scene object: name, position, layer and its components (a JSON array's contents).
inline std::string Obj(const std::string& name, eng::Vec3 position, const std::string& components,
                       int layer = 0, const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "layer": )" + std::to_string(layer) +
           R"(, "transform": {"position": )" + Vec(position) + R"(}, "components": [)" +
           components + "]" + extra + "}";
}

// A blast victim that keeps what it takes: a character with plenty of hit points.
inline std::string Character(float hitPoints = 1000) {
    return R"({"type": "SphereCollider", "radius": 0.1},
              {"type": "CharacterDamage", "hitPoints": )" +
           Num(hitPoints) + R"(, "removeDelay": -1})";
}

// A rigid body that only blasts move.
inline std::string Body(float mass = 1) {
    return R"({"type": "Rigidbody", "mass": )" + Num(mass) + R"(, "useGravity": false})";
}

// A drum that blasts at once when its hit points run out, seeing every layer.
inline std::string Drum(float hitPoints = 10, float delay = 0, const std::string& more = "",
                        int mask = -1) {
    return R"({"type": "Renderer"}, {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]},
              {"type": "AudioSource", "clip": "explosion"},
              {"type": "ExplosiveObject", "hitPoints": )" +
           Num(hitPoints) + R"(, "damageDelay": )" + Num(delay) + R"(, "blastMask": )" +
           std::to_string(mask) + more + "}";
}

// A mission target that blasts at once, seeing every layer. Its "more" fields follow the others.
inline std::string Target(float hitPoints = 10, float delay = 0, const std::string& more = "") {
    return R"({"type": "Renderer"}, {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]},
              {"type": "ExplodeableObject", "hitPoints": )" +
           Num(hitPoints) + R"(, "damageDelay": )" + Num(delay) + R"(, "blastMask": -1)" + more +
           "}";
}

class DestructiblesWorld : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        Constants::ResetToInitial();
        CameraShaker::shake = 0;
    }
    void TearDown() override {
        CameraShaker::shake = 0;
        TestWorld::TearDown();
    }

    // Builds the objects as one scene and runs its first frame.
    void Build(const std::vector<std::string>& objects) {
        std::string json = R"({"objects": [)";
        for (size_t i = 0; i < objects.size(); ++i)
            json += (i ? ",\n" : "") + objects[i];
        BuildScene(json + "]}");
        Step();
    }

    eng::GameObject* Named(const std::string& name) {
        eng::GameObject* o = world().FindIncludingInactive(name);
        EXPECT_NE(o, nullptr) << "no object " << name;
        return o;
    }
    template <class T>
    T* On(const std::string& name) {
        eng::GameObject* o = Named(name);
        return o ? o->GetComponent<T>() : nullptr;
    }
};

}  // namespace destructibles_test
