#include "platform/BulletMark.h"

#include <algorithm>
#include <deque>

#include "engine/gameobject.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/world.h"

namespace plat {

BRASTION_COMPONENT(BulletMark)

namespace {

// Every mark made so far that still exists, oldest (least recently placed) first.
std::deque<eng::Ref<BulletMark>>& Marks() {
    static std::deque<eng::Ref<BulletMark>> marks;
    return marks;
}

void Prune() {
    auto& m = Marks();
    m.erase(std::remove_if(m.begin(), m.end(),
                           [](const eng::Ref<BulletMark>& r) {
                               return !r || r->gameObject().isBeingDestroyed();
                           }),
            m.end());
}

// Lifts the mark off the surface so that it is drawn in front of it.
constexpr float kLift = 0.005f;

}  // namespace

void BulletMark::Created() {
    if (!holder) holder = &gameObject();
}

int BulletMark::count() {
    Prune();
    return static_cast<int>(Marks().size());
}

BulletMark* BulletMark::Leave(const eng::TemplateRef& markTemplate, eng::GameObject& target,
                              eng::Vec3 point, eng::Vec3 normal) {
    if (target.isBeingDestroyed()) return nullptr;
    Prune();
    auto& marks = Marks();
    BulletMark* mark = nullptr;
    // A mark whose carrier was destroyed (its holder put away, inactive) is the first to reuse;
    // then a new one while there is room; then the oldest.
    auto freed = std::find_if(marks.begin(), marks.end(), [](const eng::Ref<BulletMark>& r) {
        return !r->holderObject().activeSelf();
    });
    if (freed != marks.end()) {
        mark = freed->get();
        marks.erase(freed);
    } else if (static_cast<int>(marks.size()) < kMaxMarks) {
        if (markTemplate.empty()) return nullptr;
        eng::GameObject* o = eng::World::Get().Instantiate(markTemplate);
        if (!o) return nullptr;
        mark = o->GetComponentInChildren<BulletMark>(true);
        if (!mark) {
            eng::World::Get().Destroy(o);
            return nullptr;
        }
    } else {
        mark = marks.front().get();
        marks.pop_front();
    }
    marks.emplace_back(mark);

    eng::Vec3 n = normal.SqrLength() > 0 ? normal.Normalized() : eng::Vec3::Up();
    eng::GameObject& h = mark->holderObject();
    h.transform.SetParent(&target.transform, true);
    h.transform.SetPosition(point + n * kLift);
    h.transform.SetRotation(eng::Quat::LookRotation(n));
    // A reused mark may have been put away or hidden along with its last carrier.
    h.SetActive(true);
    mark->gameObject().SetActive(true);
    mark->SetEnabled(true);
    for (eng::Renderer* r : h.GetComponentsInChildren<eng::Renderer>(true))
        r->SetEnabled(true);
    return mark;
}

}  // namespace plat
