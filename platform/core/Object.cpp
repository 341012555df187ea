#include "platform/core/Object.h"

#include <algorithm>

namespace platform {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;
};

struct ObjectTable {
    std::vector<Slot> slots{1}; // slot 0 stays empty
    uint32_t freeHead = 0;
    size_t live = 0;

    ObjectId Allocate(Object* object) {
        uint32_t index;
        if (freeHead != 0) {
            index = freeHead;
            freeHead = slots[index].nextFree;
        } else {
            index = static_cast<uint32_t>(slots.size());
            slots.emplace_back();
        }
        slots[index].object = object;
        ++live;
        return {index, slots[index].generation};
    }

    void Release(ObjectId id) {
        Slot& slot = slots[id.index];
        slot.object = nullptr;
        ++slot.generation;
        slot.nextFree = freeHead;
        freeHead = id.index;
        --live;
    }
};

ObjectTable& Table() {
    static ObjectTable table;
    return table;
}

CloneContext* activeContext = nullptr;

} // namespace

Object::Object() : id(Table().Allocate(this)) {}

Object::Object(const Object& other) : id(Table().Allocate(this)) {
    if (activeContext) activeContext->Map(other.id, id);
}

Object::~Object() {
    if (!retired) Table().Release(id);
}

void Object::Retire() {
    if (retired) return;
    retired = true;
    Table().Release(id);
}

Object* Object::Find(ObjectId id) {
    const ObjectTable& table = Table();
    if (id.index == 0 || id.index >= table.slots.size()) return nullptr;
    const Slot& slot = table.slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

size_t Object::LiveCount() { return Table().live; }

CloneContext::CloneContext() : previous(activeContext) { activeContext = this; }

CloneContext::~CloneContext() { activeContext = previous; }

CloneContext* CloneContext::Active() { return activeContext; }

void CloneContext::Track(ObjectId* id) {
    if (activeContext && *id) activeContext->tracked.push_back(id);
}

void CloneContext::Untrack(ObjectId* id) {
    if (!activeContext) return;
    auto& tracked = activeContext->tracked;
    // Temporaries die soon after they are made, so search from the back.
    for (size_t i = tracked.size(); i-- > 0;) {
        if (tracked[i] == id) {
            tracked.erase(tracked.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void CloneContext::Map(ObjectId source, ObjectId clone) { mapping.emplace_back(source, clone); }

void CloneContext::Remap() {
    auto byIndex = [](const auto& a, const auto& b) { return a.first.index < b.first.index; };
    std::sort(mapping.begin(), mapping.end(), byIndex);
    for (ObjectId* id : tracked) {
        auto it = std::lower_bound(mapping.begin(), mapping.end(), std::pair<ObjectId, ObjectId>{*id, {}},
                                   byIndex);
        if (it != mapping.end() && it->first == *id) *id = it->second;
    }
    tracked.clear();
}

} // namespace platform
