#pragma once
// Base of everything a Ref<T> can point at: scene objects and components.
// Each object owns a slot in the program's object table (a SlotPool); the slot's generation changes when
// the object is retired, so a stale id reads as none instead of dangling.
#include "platform/core/SlotPool.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

class Component;
class SceneObject;

using ObjectId = Handle; // index 0 is never a live object

class Object {
public:
    Object();
    Object(const Object& other); // a copy is a new object with a new id
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    ObjectId Id() const { return id; }
    virtual std::string_view ObjectName() const = 0;
    // What kind of object this is, without asking the type system.
    virtual Component* AsComponent() { return nullptr; }
    virtual SceneObject* AsSceneObject() { return nullptr; }

    static Object* Find(ObjectId id); // none when the id is stale
    static size_t LiveCount();

protected:
    // Ends the object's life as far as handles can tell, before its memory is freed.
    void Retire();
    bool Retired() const { return retired; }

private:
    bool retired = false;
    ObjectId id;
};

// While an object tree is cloned, ids copied into the clone are tracked so that those pointing into
// the source tree can be redirected into the clone once every part of it exists.
class CloneContext {
public:
    CloneContext();
    ~CloneContext();
    CloneContext(const CloneContext&) = delete;
    CloneContext& operator=(const CloneContext&) = delete;

    static CloneContext* Active();
    static void Track(ObjectId* id);   // called by copies of Ref and Delegate
    static void Untrack(ObjectId* id); // called when such a copy dies mid-clone

    void Map(ObjectId source, ObjectId clone);
    void Remap(); // redirects every tracked id that points into the source tree

private:
    std::vector<std::pair<ObjectId, ObjectId>> mapping;
    std::vector<ObjectId*> tracked;
    CloneContext* previous = nullptr;
    friend class Object;
};

} // namespace platform
