/*
 * Gives every object an id in a shared table, so a holder of an id can ask whether the object is
 * still there. While a CloneContext is active, copied objects record their old and new ids and
 * copied references register themselves; Remap then points references within the copied set at the
 * copies.
 */
#include "platform/core/Object.h"

#include <algorithm>

namespace platform {
namespace {

struct ObjectTable {
    SlotPool<Object*> slots;
};

ObjectTable& Table() {
    static ObjectTable table;
    return table;
}

CloneContext* activeContext = nullptr;

} // namespace

Object::Object() : id(Table().slots.Add(this)) {}

Object::Object(const Object& other) : id(Table().slots.Add(this)) {
    if (activeContext) activeContext->Map(other.id, id);
}

Object::~Object() {
    if (!retired) Table().slots.Remove(id);
}

void Object::Retire() {
    if (retired) return;
    // Find fails from here on although the memory is still there; the flag keeps the destructor
    // from removing the id again.
    retired = true;
    Table().slots.Remove(id);
}

Object* Object::Find(ObjectId id) {
    Object* const* object = Table().slots.Get(id);
    return object ? *object : nullptr;
}

size_t Object::LiveCount() {
    return Table().slots.Size();
}

CloneContext::CloneContext() : previous(activeContext) {
    activeContext = this;
}

CloneContext::~CloneContext() {
    activeContext = previous;
}

CloneContext* CloneContext::Active() {
    return activeContext;
}

void CloneContext::Track(ObjectId* id) {
    if (activeContext && *id) activeContext->tracked.push_back(id);
}

// A tracked reference that dies before Remap must leave the list, or Remap would write through a
// dangling pointer.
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

void CloneContext::Map(ObjectId source, ObjectId clone) {
    mapping.emplace_back(source, clone);
}

void CloneContext::Remap() {
    auto byIndex = [](const auto& a, const auto& b) { return a.first.index < b.first.index; };
    std::sort(mapping.begin(), mapping.end(), byIndex);
    for (ObjectId* id : tracked) {
        // The search goes by index alone, so the full id is compared afterwards. With 7 mapped to
        // 40, a reference to 7 becomes 40, while one to an object outside the set keeps its
        // target.
        auto it =
            std::lower_bound(mapping.begin(), mapping.end(), std::pair<ObjectId, ObjectId>{*id, {}}, byIndex);
        if (it != mapping.end() && it->first == *id) *id = it->second;
    }
    tracked.clear();
}

} // namespace platform
