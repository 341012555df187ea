#pragma once
// RendererGrid: where the enabled mesh renderers are, so a frame looks only at what is near the view.
// Each renderer sits in a cell of a grid on x/z by the centre of its world bounds, and each cell keeps
// the box around what it holds, so the render system skips a cell whole. The grid never re-reads
// renderers to stay current; it is told: OnEnable/OnDisable for membership, the transform watcher for
// moves (its own or a parent's), SetMesh for the mesh, and a mesh edited in place shows in its version
// when its entry is looked at. Cells are buckets of a fixed table, so a frame allocates nothing. The
// change queue holds each live entry at most once and drops an entry removed before a refresh, so it
// stays as small as the grid when no frame is drawn (headless runs never refresh).
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/SlotPool.h"
#include "platform/math/Bounds.h"

#include <cstdint>
#include <vector>

namespace platform {

class Mesh;
class MeshRenderer;
class Transform;

class RendererGrid final : public EngineSystem, public TransformWatcher {
public:
    static constexpr BuiltInSystem BUILT_IN = BuiltInSystem::Renderers;
    static constexpr uint32_t NONE = UINT32_MAX;
    static constexpr float CELL_SIZE = 16; // world units on x and z

    struct Entry {
        MeshRenderer* renderer = nullptr;
        const Mesh* mesh = nullptr; // as of the last look
        uint64_t meshVersion = 0;
        uint64_t creationIndex = 0;
        Bounds bounds; // in the world, as of the last look
        uint32_t cell = NONE, at = 0;
        Handle nextOnTransform; // the next entry on the same transform
        ObjectId transformId;
        uint32_t queuedAt = NONE; // in the change queue
    };

    RendererGrid();
    ~RendererGrid() override;
    RendererGrid(const RendererGrid&) = delete;
    RendererGrid& operator=(const RendererGrid&) = delete;

    static RendererGrid* Current(); // the running engine's, if any

    // Told by MeshRenderer.
    void Add(MeshRenderer& renderer);
    void Remove(MeshRenderer& renderer);
    void MeshChanged(MeshRenderer& renderer);
    void TransformMoved(Transform& transform) override;

    // Re-places whatever moved or changed since the last call; cell boxes are exact afterwards.
    void Refresh();

    // The cells that hold something and the box around what each holds.
    size_t CellCount() const { return occupied.size(); }
    const Bounds& CellBounds(size_t i) const { return cells[occupied[i]].bounds; }
    const std::vector<Handle>& CellEntries(size_t i) const { return cells[occupied[i]].entries; }
    // A listed entry, its bounds brought up to date first if its mesh was edited in place since.
    const Entry& Look(Handle entry);
    size_t Count() const { return entries.Size(); }
    size_t QueuedCount() const { return changed.size(); } // changes waiting for the next refresh

private:
    struct Cell {
        std::vector<Handle> entries;
        Bounds bounds;
        uint32_t listedAt = NONE; // in `occupied`
        bool stale = false;       // bounds may be larger than what it holds
    };
    struct Link { // the entries of one transform, by the transform's object index
        uint32_t generation = 0;
        Handle first;
    };
    static constexpr uint32_t CELLS = 1024;

    void Queue(Handle entry);
    void Place(Handle entry);
    void Leave(Entry& entry);
    void Enter(Handle entry, uint32_t cell);
    void Unlink(Handle entry);
    static uint32_t CellOf(const Vector3& point);

    SlotPool<Entry> entries;
    std::vector<Handle> changed; // what to place at the next refresh
    std::vector<uint32_t> staleCells, occupied;
    std::vector<Cell> cells;
    std::vector<Link> links;
    int watchBit = -1;
};

} // namespace platform
