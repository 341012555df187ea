/*
 * Files mesh renderers into hashed x/z cells and puts off all placing until Refresh. Add,
 * MeshChanged, TransformMoved and Look queue an entry; Refresh runs Place on what is queued, which
 * switches cells through Leave and Enter, and then recomputes the boxes of stale cells. Removal
 * from the vectors swaps the last element into the gap, so `at`, `queuedAt` and `listedAt` must
 * change together with the lists they index. Walk the cells after a Refresh, or they show old
 * placements.
 */
#include "platform/render/RendererGrid.h"

#include "platform/core/Transform.h"
#include "platform/geometry/Mesh.h"
#include "platform/render/MeshRenderer.h"

#include <cmath>

namespace platform {
namespace {
const BuiltInSystemMaker gridMaker(BuiltInSystem::Renderers,
                                   [] { return std::unique_ptr<EngineSystem>(new RendererGrid()); });
} // namespace

RendererGrid::RendererGrid() : cells(CELLS) {
    // Without an engine the bit stays -1, and Refresh then queues every entry each time.
    if (Engine* engine = Engine::CurrentOrNull()) watchBit = engine->AddTransformWatcher(*this);
}

RendererGrid::~RendererGrid() {
    if (Engine* engine = Engine::CurrentOrNull()) engine->RemoveTransformWatcher(*this);
    // A renderer that outlives the grid must not keep a handle that a later grid could take for
    // its own.
    entries.ForEach([](Handle, Entry& entry) { entry.renderer->gridSlot = {}; });
}

RendererGrid* RendererGrid::Current() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->BuiltIn<RendererGrid>() : nullptr;
}

uint32_t RendererGrid::CellOf(const Vector3& point) {
    // Far-off points fold onto the same cells as near ones; that costs only a larger cell box.
    const auto x = static_cast<uint32_t>(static_cast<int32_t>(std::floor(point.x / CELL_SIZE)));
    // Floor keeps cells equally wide across zero: x = 20 and z = -5 give 1 and -1, where
    // truncation would put -5 in cell 0. The unsigned products wrap, and this pair lands in bucket
    // 828.
    const auto z = static_cast<uint32_t>(static_cast<int32_t>(std::floor(point.z / CELL_SIZE)));
    return (x * 73856093u ^ z * 19349663u) % CELLS;
}

void RendererGrid::Add(MeshRenderer& renderer) {
    if (entries.Get(renderer.gridSlot)) return;
    const Handle index = entries.Add();
    Entry& entry = *entries.Get(index);
    entry.renderer = &renderer;
    entry.creationIndex = renderer.CreationIndex();
    renderer.gridSlot = index;

    Transform& transform = renderer.GetTransform();
    const ObjectId id = transform.Id();
    if (id.index >= links.size()) links.resize(id.index + 1);
    Link& link = links[id.index];
    // A differing generation means the object index was reused, so the old list is dropped. The
    // watch is switched on just for the first entry of a transform; later ones join the list at
    // its head.
    if (link.generation != id.generation || !link.first) {
        link = {id.generation, {}};
        transform.Watch(watchBit);
    }
    entry.transformId = id;
    entry.nextOnTransform = link.first;
    link.first = index;
    Queue(index); // placed at the next refresh, once its fields are set
}

void RendererGrid::Unlink(Handle index) {
    Entry& entry = *entries.Get(index);
    if (entry.transformId.index >= links.size()) return;
    Link& link = links[entry.transformId.index];
    if (link.generation != entry.transformId.generation) return;
    // Walks the addresses of the links rather than the entries, so the head and a middle entry are
    // unhooked by the same assignment.
    for (Handle* at = &link.first; *at; at = &entries.Get(*at)->nextOnTransform)
        if (*at == index) {
            *at = entry.nextOnTransform;
            break;
        }
    // Other renderers on this transform still need its reports.
    if (link.first) return;
    link = {};
    entry.renderer->GetTransform().Watch(watchBit, false);
}

void RendererGrid::Remove(MeshRenderer& renderer) {
    const Handle index = renderer.gridSlot;
    Entry* entry = entries.Get(index);
    if (!entry || entry->renderer != &renderer) return;
    // Unlink and Leave both look entries up by handle, so they must run before the entry is
    // removed from the pool.
    Unlink(index);
    Leave(*entry);
    if (entry->queuedAt != NONE) { // nothing is left to place
        const Handle last = changed.back();
        changed[entry->queuedAt] = last;
        entries.Get(last)->queuedAt = entry->queuedAt;
        changed.pop_back();
    }
    entries.Remove(index);
    renderer.gridSlot = {};
}

void RendererGrid::MeshChanged(MeshRenderer& renderer) {
    if (entries.Get(renderer.gridSlot)) Queue(renderer.gridSlot);
}

void RendererGrid::TransformMoved(Transform& transform) {
    const ObjectId id = transform.Id();
    // The generation check keeps a report from reaching entries of an earlier object with the same
    // index.
    if (id.index >= links.size() || links[id.index].generation != id.generation) return;
    for (Handle i = links[id.index].first; i; i = entries.Get(i)->nextOnTransform)
        Queue(i);
}

void RendererGrid::Queue(Handle index) {
    Entry& entry = *entries.Get(index);
    // `queuedAt` is both the duplicate guard and the position that Remove needs to drop the entry
    // without a search.
    if (entry.queuedAt != NONE) return;
    entry.queuedAt = static_cast<uint32_t>(changed.size());
    changed.push_back(index);
}

void RendererGrid::Leave(Entry& entry) {
    if (entry.cell == NONE) return;
    Cell& cell = cells[entry.cell];
    const Handle last = cell.entries.back();
    cell.entries[entry.at] = last;
    entries.Get(last)->at = entry.at;
    cell.entries.pop_back();
    // A box cannot be shrunk by taking one entry out, so the cell is listed once for Refresh to
    // rebuild.
    if (!cell.stale) {
        cell.stale = true;
        staleCells.push_back(entry.cell);
    }
    entry.cell = NONE;
}

void RendererGrid::Enter(Handle index, uint32_t cellIndex) {
    Entry& entry = *entries.Get(index);
    Cell& cell = cells[cellIndex];
    entry.cell = cellIndex;
    entry.at = static_cast<uint32_t>(cell.entries.size());
    cell.entries.push_back(index);
    if (cell.listedAt == NONE) {
        cell.listedAt = static_cast<uint32_t>(occupied.size());
        occupied.push_back(cellIndex);
        // A newly listed cell starts from this entry's box, since the old one may be left over
        // from earlier entries.
        cell.bounds = entry.bounds;
    } else {
        cell.bounds.Encapsulate(entry.bounds);
    }
}

void RendererGrid::Place(Handle index) {
    Entry* found = entries.Get(index);
    if (!found) return;
    Entry& entry = *found;
    entry.queuedAt = NONE;
    const MeshRenderer& renderer = *entry.renderer;
    entry.mesh = renderer.GetMesh().get();
    entry.meshVersion = entry.mesh ? entry.mesh->Version() : 0;
    entry.bounds = renderer.WorldBounds(); // reads the placement, which re-arms the transform's report
    const uint32_t cell = CellOf(entry.bounds.center);
    // A new entry has cell NONE, which no bucket number equals, so it falls through to Leave,
    // which does nothing, and Enter.
    if (cell == entry.cell) {
        Cell& home = cells[cell];
        home.bounds.Encapsulate(entry.bounds);
        if (!home.stale) { // it may have shrunk or moved inside the cell
            home.stale = true;
            staleCells.push_back(cell);
        }
        return;
    }
    Leave(entry);
    Enter(index, cell);
}

void RendererGrid::Refresh() {
    if (watchBit < 0) // no reports come: everything counts as moved
        entries.ForEach([this](Handle i, Entry&) { Queue(i); });
    // By index: placing never queues, but keep it safe should a bounds read ever report.
    for (size_t i = 0; i < changed.size(); ++i)
        Place(changed[i]);
    changed.clear();
    // Runs after all placing, so a cell that several entries left or moved within is rebuilt once,
    // and one that was emptied and refilled stays listed.
    for (uint32_t index : staleCells) {
        Cell& cell = cells[index];
        cell.stale = false;
        if (cell.entries.empty()) {
            if (cell.listedAt == NONE) continue;
            const uint32_t moved = occupied.back();
            occupied[cell.listedAt] = moved;
            cells[moved].listedAt = cell.listedAt;
            occupied.pop_back();
            cell.listedAt = NONE;
            continue;
        }
        cell.bounds = entries.Get(cell.entries.front())->bounds;
        for (Handle e : cell.entries)
            cell.bounds.Encapsulate(entries.Get(e)->bounds);
    }
    staleCells.clear();
}

const RendererGrid::Entry& RendererGrid::Look(Handle index) {
    Entry& entry = *entries.Get(index);
    if (entry.mesh && entry.mesh->Version() != entry.meshVersion) {
        entry.meshVersion = entry.mesh->Version();
        entry.bounds = entry.renderer->WorldBounds();
        // Its cell's box must hold it from now on; the next refresh moves it to the right cell.
        if (entry.cell != NONE) cells[entry.cell].bounds.Encapsulate(entry.bounds);
        // The entry stays in its cell for now, so a caller may look at entries while walking
        // CellEntries.
        Queue(index);
    }
    return entry;
}

} // namespace platform
