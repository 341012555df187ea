/*
 * Moves a picked-up piece through two parents: AddToTheStack puts it under globalParent, and
 * OnFrame flies it to the next slot and hands it to stackParent. The child order of stackParent is
 * the column itself; counting, taking and saving all read it, and no separate list exists. The
 * on-screen counter changes at pick-up and at taking, while the save covers landed pieces only.
 * Takers must detach the returned piece first and call Save afterwards. Load rebuilds the column
 * directly, without a flight.
 */
#include "game/economy/Stacker.h"

#include "game/economy/CompoundChecker.h"
#include "game/flow/GameManager.h"
#include "game/ui/GamePanel.h"
#include "game/ui/StackerPanel.h"
#include "game/ui/UIManager.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/Prefs.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

using Kind = CompoundBase::CompoundType;

namespace {

// Compared with a squared length, so a piece snaps into its slot from about 0.32 units away.
constexpr float LANDING_SQR_DISTANCE = 0.1f;

// Looked up at each use; null while any link of the UI chain is absent, and callers then skip the
// counter.
StackerPanel* Counter() {
    const OrvoTemplate::UIManager* ui = OrvoTemplate::UIManager::instance.Get();
    const GamePanel* game = ui ? ui->gamePanel.Get() : nullptr;
    return game ? game->stackerPanel.Get() : nullptr;
}

const CompoundBase* PieceOf(const platform::Transform& t) {
    return t.GetSceneObject().GetComponent<CompoundBase>();
}

// Carried pieces neither fall nor set off a second pick-up.
void Hold(platform::SceneObject& piece) {
    auto* body = piece.GetComponent<platform::Rigidbody>();
    if (!body) return;
    body->SetKinematic(true);
    if (auto* collider = piece.GetComponent<platform::Collider>()) collider->SetEnabled(false);
}

} // namespace

void Stacker::OnStart() {
    if (CompoundChecker* checker = compoundChecker.Get())
        checker->onCompoundDetected.Add(
            platform::Delegate<CompoundBase&>::Of<&Stacker::CompoundDetected>(this));
    else
        platform::Log::Error("Stacker has no pick-up trigger (compoundChecker)", this);
}

void Stacker::CompoundDetected(CompoundBase& cb) {
    AddToTheStack(cb.GetSceneObject());
}

void Stacker::AddToTheStack(platform::SceneObject& stack) {
    const CompoundBase* piece = stack.GetComponent<CompoundBase>();
    // An object already destroyed must be neither credited nor stacked by a further contact.
    if (!piece || stack.IsDestroyed()) return;

    if (piece->compoundType == Kind::money) {
        // Credited whatever room the column has.
        const OrvoTemplate::UIManager* ui = OrvoTemplate::UIManager::instance.Get();
        // One of the two is credited, never both: the panel comes first, and the manager stands in
        // when there is no panel.
        if (GamePanel* panel = ui ? ui->gamePanel.Get() : nullptr)
            panel->AddMoney(1);
        else if (OrvoTemplate::GameManager* game = OrvoTemplate::GameManager::instance.Get())
            game->AddMoney(1);
        platform::Destroy(&stack);
        return;
    }

    platform::Transform* column = stackParent.Get();
    platform::Transform* flight = globalParent.Get();
    if (!column || !flight) {
        platform::Log::Error("Stacker needs stackParent and globalParent", this);
        return;
    }
    // Flying pieces already own a future slot. With maxStack 10, 7 stacked and 3 in flight refuse
    // the next one, which stays in the world untouched.
    if (static_cast<int>(column->ChildCount() + flight->ChildCount()) >= maxStack) {
        platform::Log::Warning("Stack reached max!", this);
        return;
    }
    Hold(stack);
    stack.GetTransform().SetParent(flight, true);
    // Counted at pick-up, before landing, so the counter can run ahead of GetCount and of the
    // saved column.
    if (StackerPanel* counter = Counter()) counter->Add(piece->compoundType);
}

void Stacker::OnFrame() {
    platform::Transform* column = stackParent.Get();
    platform::Transform* flight = globalParent.Get();
    if (!column || !flight || flight->ChildCount() == 0) return;

    // At stackSpeed 5 a 0.02 s frame closes a tenth of what remains. Frames of 0.2 s or more are
    // clamped to 1, which lands the piece at once instead of overshooting.
    const float fraction = platform::Mathf::Clamp01(platform::Time::DeltaTime() * stackSpeed);
    int n = static_cast<int>(column->ChildCount());
    bool landed = false;
    // All flying pieces aim for the same next slot until one lands. With 4 stacked and 2 flying,
    // both aim for slot 4; if the first lands, n becomes 5 and the second aims for slot 5 in the
    // same pass. A landing takes the piece out of this child list, so the next one moves to index
    // i and i must not advance.
    for (size_t i = 0; i < flight->ChildCount();) {
        platform::Transform& piece = *flight->GetChild(i);
        const platform::Vector3 slot = SlotPosition(n);
        // The arc about the world origin is the column's look: pieces swing in rather than slide.
        const platform::Vector3 next = platform::Vector3::Slerp(piece.Position(), slot, fraction);
        if ((next - slot).SqrMagnitude() < LANDING_SQR_DISTANCE) {
            piece.SetPosition(slot);
            piece.SetParent(column, true);
            // Rotation and scale are relative to the parent, so they are reset only after the
            // piece hangs under the column.
            piece.SetLocalRotation(platform::Quaternion::Identity());
            piece.SetLocalScale(platform::Vector3::One());
            ++n;
            landed = true;
        } else {
            piece.SetPosition(next);
            ++i;
        }
    }
    // One save per frame, however many pieces landed in it.
    if (landed) Save();
}

platform::Transform* Stacker::RemoveFromStack(Kind checkType) {
    platform::Transform* column = stackParent.Get();
    if (!column) return nullptr;
    const size_t count = column->ChildCount();
    // k == count stands for "not found".
    size_t k = count;
    for (size_t c = 0; c < count; ++c) {
        const CompoundBase* piece = PieceOf(*column->GetChild(c));
        if (piece && piece->compoundType == checkType) {
            k = c;
            break;
        }
    }
    if (k == count) return nullptr;

    // Those above drop one slot at once; those below are put back where they belong.
    for (size_t j = 0; j < count; ++j) {
        if (j == k) continue;
        // With wood, iron, wood and iron asked for, k is 1: child 0 goes to slot 0 and child 2 to
        // slot 1. Once the caller detaches the taken piece, child indices and slots agree again.
        column->GetChild(j)->SetPosition(SlotPosition(static_cast<int>(j > k ? j - 1 : j)));
    }
    if (StackerPanel* counter = Counter()) counter->Remove(checkType);
    return column->GetChild(k);
}

// Nothing has to move down, as the top piece leaves no gap. Each call lowers the counter, so this
// is no mere look at the top: call it only to take the piece.
platform::Transform* Stacker::GetLastCompound() {
    platform::Transform* column = stackParent.Get();
    if (!column || column->ChildCount() == 0) return nullptr;
    platform::Transform* top = column->GetChild(column->ChildCount() - 1);
    const CompoundBase* piece = PieceOf(*top);
    if (StackerPanel* counter = Counter(); counter && piece) counter->Remove(piece->compoundType);
    return top;
}

int Stacker::GetCount(Kind checkType) const {
    const platform::Transform* column = stackParent.Get();
    if (!column) return 0;
    int count = 0;
    for (size_t c = 0; c < column->ChildCount(); ++c) {
        const CompoundBase* piece = PieceOf(*column->GetChild(c));
        if (piece && piece->compoundType == checkType) ++count;
    }
    return count;
}

// Children without a CompoundBase are left out. An empty column writes an empty text, which Load
// takes as nothing to restore.
void Stacker::Save() const {
    const platform::Transform* column = stackParent.Get();
    if (!column) return;
    std::string text;
    for (size_t c = 0; c < column->ChildCount(); ++c) {
        const CompoundBase* piece = PieceOf(*column->GetChild(c));
        if (!piece) continue;
        if (!text.empty()) text += ',';
        text += std::to_string(static_cast<int>(piece->compoundType));
    }
    platform::Prefs::SetString(STACK_SAVE, text);
}

bool Stacker::ReadSaved(std::string_view saved, std::vector<Kind>& kinds) {
    kinds.clear();
    if (saved.empty()) return true;
    bool readable = true;
    std::string_view rest = saved;
    while (true) {
        const size_t comma = rest.find(',');
        const std::string_view part = rest.substr(0, comma);
        int value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // The whole part must be consumed: "1x" parses as 1 but stops before the x. An empty part,
        // a leading space or a number too large for int fails as well.
        const bool number = error == std::errc{} && end == part.data() + part.size();
        // For "0,x,-1,1" the result is wood and iron with the answer false, because of the x
        // alone; -1 is passed over without spoiling it.
        if (!number || (value >= 0 && !CompoundBase::IsKind(value)))
            readable = false;
        else if (value >= 0)
            kinds.push_back(static_cast<Kind>(value));
        // Without a comma, substr has taken all that was left, so this was the last part.
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return readable;
}

void Stacker::Load() {
    platform::Transform* column = stackParent.Get();
    if (!column) return;
    const std::string saved = platform::Prefs::GetString(STACK_SAVE, "");
    if (saved.empty()) return;

    std::vector<Kind> kinds;
    const bool readable = ReadSaved(saved, kinds);
    int n = static_cast<int>(column->ChildCount());
    // The difference is held at 0 before the cast, since a column already above maxStack would
    // otherwise give an enormous room.
    const size_t room = static_cast<size_t>(std::max(maxStack - n, 0));
    if (kinds.size() > room) {
        platform::Log::Warning("Stacker: the saved column holds " + std::to_string(kinds.size()) +
                                   " pieces, more than the " + std::to_string(room) +
                                   " it has room for; the rest is dropped",
                               this);
        // Cuts from the end, so the lowest pieces survive: 12 saved kinds with room for 10 lose
        // the top two.
        kinds.resize(room);
    }
    for (const Kind kind : kinds) {
        const std::string path = CompoundBase::TemplatePath(kind);
        const platform::SceneObject* original = platform::Resources::Load(path);
        if (!original) {
            platform::Log::Error("Stacker: no piece template at " + path, this);
            // n stays as it is, so a missing template leaves no gap in the column.
            continue;
        }
        platform::SceneObject* piece = platform::Instantiate(*original, column);
        platform::Transform& placed = piece->GetTransform();
        placed.SetPosition(SlotPosition(n));
        placed.SetLocalRotation(platform::Quaternion::Identity());
        placed.SetLocalScale(platform::Vector3::One());
        Hold(*piece);
        // These pieces bypass AddToTheStack, so they have to be counted here.
        if (StackerPanel* counter = Counter()) counter->Add(kind);
        ++n;
    }
    if (!readable)
        platform::Log::Warning("Stacker: skipped unreadable parts of the saved column \"" +
                                   platform::Log::Excerpt(saved) + "\"",
                               this);
}

// Slot 0 lies at the column's own position; at 0.3 units apart, slot 3 is 0.9 units along its up
// axis. The result follows the column as it moves or tilts, so it holds only for the current pose.
platform::Vector3 Stacker::SlotPosition(int n) const {
    const platform::Transform* column = stackParent.Get();
    if (!column) return {};
    return column->Position() + column->Up() * (distBetweenStacks * static_cast<float>(n));
}
