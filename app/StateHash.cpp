/*
 * Folds the running game's state into one 64-bit number, or into a list of named parts that folds
 * to the same number. HashGame feeds a Collector in a fixed order: time, money, the carried
 * column, the stored preferences, then the scene tree. Each part is hashed by its own Fnv, and
 * only the part's final value enters the total. Current and Parts run this same walk and differ
 * only in whether the Collector has a list to fill, so a change to the order or set of parts
 * changes both results.
 */
#include "app/StateHash.h"

#include "game/economy/CompoundBase.h"
#include "game/economy/Stacker.h"
#include "game/economy/Tree.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/player/PlayerController.h"
#include "game/waves/Enemy.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/navigation/NavAgent.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/RectTransform.h"

#include <cmath>
#include <cstring>
#include <string_view>

using OrvoTemplate::GameManager;
using OrvoTemplate::LevelManager;
using platform::Component;
using platform::ComponentCast;
using platform::SceneObject;
using platform::Transform;

namespace {

// A 64-bit word at a time, as FNV-1a does bytes (bytes cost too much when every frame of a long run is
// hashed): xor, multiply by an odd constant, fold the high half down. Each step is one-to-one, so two
// states that differ in one word never meet within it. Floats go in by their bits.
class Fnv {
public:
    void U64(uint64_t v) {
        value = (value ^ v) * MULTIPLIER;
        // Multiplication carries a difference only towards higher bits. Without this fold, two
        // words that differ in the top bit alone would leave a difference in the top bit alone,
        // however many words follow.
        value ^= value >> 32;
    }
    void Bytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (; size >= 8; bytes += 8, size -= 8) {
            uint64_t word;
            std::memcpy(&word, bytes, 8);
            U64(word);
        }
        // The tail word goes in even when no bytes are left, so 11 bytes make two words: one of 8
        // bytes and one of 3 bytes padded with zeros. The padding hides how long the tail was,
        // which is why Text hashes the length first.
        uint64_t tail = 0;
        std::memcpy(&tail, bytes, size);
        U64(tail);
    }
    void Int(int64_t v) { U64(static_cast<uint64_t>(v)); }
    void Bool(bool v) { U64(v ? 1 : 0); }
    // -0 and 0 compare equal and are one state; every NaN is one state too.
    void Float(float v) {
        uint32_t bits = 0;
        // NaN has to be tested first: it also compares unequal to 0, so the branch below would
        // copy its payload bits. For -0 and 0 both tests fail and bits stays 0.
        if (std::isnan(v))
            bits = 0x7fc00000u;
        else if (v != 0)
            std::memcpy(&bits, &v, sizeof bits);
        U64(bits);
    }
    void Double(double v) {
        uint64_t bits = 0;
        if (std::isnan(v))
            bits = 0x7ff8000000000000ull;
        else if (v != 0)
            std::memcpy(&bits, &v, sizeof bits);
        U64(bits);
    }
    void Vec2(platform::Vector2 v) {
        Float(v.x);
        Float(v.y);
    }
    void Vec3(const platform::Vector3& v) {
        Float(v.x);
        Float(v.y);
        Float(v.z);
    }
    void Quat(const platform::Quaternion& q) {
        Float(q.x);
        Float(q.y);
        Float(q.z);
        Float(q.w);
    }
    // The length first, so "ab","c" and "a","bc" differ.
    void Text(std::string_view text) {
        // The hash of a text therefore takes at least two words: an empty one adds its length 0
        // and then a zero tail.
        U64(text.size());
        Bytes(text.data(), text.size());
    }
    uint64_t Value() const { return value; }

private:
    static constexpr uint64_t MULTIPLIER = 0x9e3779b97f4a7c15ull;
    uint64_t value = 0xcbf29ce484222325ull;
};

// Hashes part by part into one total; names the parts only when someone asked for them.
class Collector {
public:
    explicit Collector(std::vector<StateHash::Part>* named) : named(named) {}

    bool Named() const { return named != nullptr; }
    void Add(std::string name, const Fnv& part) {
        // The name stays out of the total. That is why Current, which passes empty names, and
        // Parts, which passes full ones, reach the same number.
        total.U64(part.Value());
        if (named) named->push_back({std::move(name), part.Value()});
    }
    uint64_t Total() const { return total.Value(); }

private:
    // Not owned; null means that only the total is wanted. The list must outlive the collector.
    std::vector<StateHash::Part>* named;
    Fnv total;
};

void HashComponent(Fnv& h, Component& component) {
    // The type name goes in for each component, so adding, removing or reordering components shows
    // even for a type without a branch below. The branches are separate tests, not a chain: a
    // component that passes several adds its values for each, in this order.
    h.Text(component.Type().name);
    if (const auto* behaviour = ComponentCast<platform::Behaviour>::From(&component))
        h.Bool(behaviour->Enabled());
    if (const auto* rect = ComponentCast<platform::RectTransform>::From(&component)) {
        h.Vec2(rect->AnchoredPosition());
        h.Vec2(rect->SizeDelta());
        h.Vec2(rect->anchorMin);
        h.Vec2(rect->anchorMax);
        h.Vec2(rect->pivot);
    }
    if (const auto* body = ComponentCast<platform::Rigidbody>::From(&component)) {
        h.Vec3(body->Velocity());
        h.Vec3(body->AngularVelocity());
        h.Bool(body->IsKinematic());
    }
    if (const auto* agent = ComponentCast<platform::NavAgent>::From(&component)) {
        h.Vec3(agent->Velocity());
        h.Vec3(agent->Destination());
        h.Bool(agent->HasPath());
        h.Bool(agent->isStopped);
    }
    if (const auto* pc = ComponentCast<PlayerController>::From(&component)) {
        h.Float(pc->health);
        h.Vec3(pc->velocity);
    }
    if (const auto* enemy = ComponentCast<Enemy>::From(&component)) h.Float(enemy->health);
    if (const auto* tree = ComponentCast<Tree>::From(&component)) h.Int(tree->health);
    if (const auto* piece = ComponentCast<CompoundBase>::From(&component))
        h.Int(static_cast<int64_t>(piece->compoundType));
}

void HashObject(Fnv& h, const SceneObject& object) {
    h.Text(object.name);
    h.Text(object.tag);
    h.Int(object.Layer());
    h.Bool(object.ActiveSelf());
    const Transform& transform = object.GetTransform();
    h.Vec3(transform.LocalPosition());
    h.Quat(transform.LocalRotation());
    h.Vec3(transform.LocalScale());
    // Children are hashed as parts of their own, in one flat sequence. The count ties that
    // sequence to a shape: a parent with two children and a parent, child and grandchild in a row
    // both give three parts, but with counts 2, 0, 0 and 1, 1, 0.
    h.U64(transform.ChildCount());
    for (size_t i = 0; i < object.ComponentCount(); ++i)
        if (Component* component = object.ComponentAt(i)) HashComponent(h, *component);
}

// Depth first from each root in creation order: the hierarchy's order, the same in every run.
void VisitTree(Collector& out, const SceneObject& object, std::string& path) {
    // One path buffer serves the whole walk. Each level appends its child's name and cuts back to
    // this length afterwards: "Island[1]" has length 9, grows to "Island[1]/Trees[0]" for the
    // child, and is cut to 9 again before the next one. Without names it stays empty and the cut
    // does nothing.
    const size_t length = path.size();
    Fnv h;
    HashObject(h, object);
    out.Add(out.Named() ? "object " + path : std::string(), h);
    const Transform& transform = object.GetTransform();
    for (size_t i = 0; i < transform.ChildCount(); ++i) {
        const SceneObject& child = transform.GetChild(i)->GetSceneObject();
        if (out.Named()) path += "/" + child.name + "[" + std::to_string(i) + "]";
        VisitTree(out, child, path);
        path.resize(length);
    }
}

void HashScene(Collector& out) {
    std::vector<SceneObject*> roots;
    platform::Engine::Current().GetScene().RootObjects(roots);
    std::string path;
    for (size_t i = 0; i < roots.size(); ++i) {
        // The index keeps siblings with the same name apart. Assigning, rather than appending,
        // drops the previous root's path.
        if (out.Named()) path = roots[i]->name + "[" + std::to_string(i) + "]";
        VisitTree(out, *roots[i], path);
    }
}

void HashGame(Collector& out) {
    Fnv time;
    time.Int(platform::Time::FrameCount());
    time.Double(platform::Time::Now());
    out.Add("time", time);

    Fnv money;
    if (const GameManager* manager = GameManager::instance.Get()) {
        money.Int(manager->money);
        money.Int(manager->level);
    } else {
        // The part is added with or without a manager, so the parts after it keep their place in
        // the list.
        money.Int(-1);
    }
    out.Add("money", money);

    // The column by kind, bottom to top, and what is still flying to it.
    Fnv stack;
    const LevelManager* level = LevelManager::instance.Get();
    // Each link is looked up only if the one before it exists. If the chain breaks, the stack part
    // is still added, holding just the hash's start value.
    const PlayerController* pc = level ? level->pc.Get() : nullptr;
    const Stacker* stacker = pc ? pc->stacker.Get() : nullptr;
    if (const Transform* column = stacker ? stacker->stackParent.Get() : nullptr) {
        // An empty column adds a 0 here while a missing one adds nothing, so the two states hash
        // differently.
        stack.U64(column->ChildCount());
        for (size_t i = 0; i < column->ChildCount(); ++i) {
            const auto* piece = column->GetChild(i)->GetSceneObject().GetComponent<CompoundBase>();
            // A child without a CompoundBase still takes its place in the sequence, marked 99, so
            // that the pieces above it do not appear to move down.
            stack.Int(piece ? static_cast<int64_t>(piece->compoundType) : 99);
        }
    }
    if (const Transform* flight = stacker ? stacker->globalParent.Get() : nullptr)
        stack.U64(flight->ChildCount());
    out.Add("stack", stack);

    // Sorted by key: the store's order is its map's, never the order of writes.
    if (const platform::PrefStore* store = platform::Prefs::Current())
        for (const platform::PrefStore::Entry& entry : store->List()) {
            Fnv h;
            h.Text(entry.key);
            // The kind goes in before the value, so a number and a text under the same key start
            // from different states.
            h.Int(static_cast<int64_t>(entry.kind));
            if (entry.kind == platform::PrefStore::Kind::Int)
                h.Int(entry.intValue);
            else
                h.Text(entry.stringValue);
            out.Add(out.Named() ? "prefs " + entry.key : std::string(), h);
        }

    HashScene(out);
}

} // namespace

uint64_t StateHash::Current() {
    // Without a list, Named() is false and the walk skips building paths and part names.
    Collector out(nullptr);
    HashGame(out);
    return out.Total();
}

std::vector<StateHash::Part> StateHash::Parts() {
    std::vector<Part> parts;
    Collector out(&parts);
    HashGame(out);
    return parts;
}

uint64_t StateHash::Of(const std::vector<Part>& parts) {
    // Repeats what Collector does to its total: a fresh Fnv takes the values in list order.
    // Reordering the parts therefore changes the result, and an empty list gives the start value.
    Fnv total;
    for (const Part& part : parts)
        total.U64(part.value);
    return total.Value();
}

std::string StateHash::Hex(uint64_t value) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text(16, '0');
    // Fills from the right and always runs 16 times, so leading zeros stay: 0x2f puts f at index
    // 15, 2 at index 14 and 0 in the rest.
    for (int i = 15; i >= 0; --i, value >>= 4)
        text[static_cast<size_t>(i)] = DIGITS[value & 0xf];
    return text;
}
