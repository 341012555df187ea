/*
 * Builds a small playable wave level in code and gives tests the means to drive and read it.
 * BuildWaves creates everything inside one scene batch, wires the parts together and runs a first
 * frame, so values a test puts in the store beforehand are the ones the level loads. Resting on
 * the pad runs its timer, which starts the wave; the spawners then place enemies under
 * spawnParent, where Alive finds them. The Ref members hold the objects whose texts, scales and
 * states tests read. Building a second time needs a new engine and an emptied spawner list,
 * because the list is only appended to.
 */
#pragma once
// The character's play scene (tests/game/player) with the waves around it: a walkable ground the
// navigation surface builds from, the wave pad under the character, three spawners 10 units ahead,
// the spawn parent, the bridge, the HUD's enemy counter and warnings, the timer and effect services,
// and the enemy and money templates as content builds them.
#include "tests/game/player/PlayerScene.h"

#include "game/economy/CompoundBase.h"
#include "game/services/ParticleManager.h"
#include "game/services/TimerManager.h"
#include "game/ui/EnemyCountPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "game/ui/WarningPanel.h"
#include "game/waves/Enemy.h"
#include "game/waves/EnemySpawner.h"
#include "game/waves/LevelContainer.h"
#include "game/waves/LevelStarter.h"
#include "game/waves/MainIsland.h"
#include "platform/core/Resources.h"
#include "platform/geometry/Mesh.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/NavSurface.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

namespace wavestest {

using namespace platform;

// The Run flag alone switches between moving and attacking: true leads to Run, false to Attack.
// Both transitions are needed, or an enemy that began to attack could never chase again.
inline std::shared_ptr<AnimatorController> EnemyGraph() {
    auto graph = std::make_shared<AnimatorController>("Enemy");
    graph->AddBool("Run");
    graph->AddState("Run", std::make_shared<AnimationClip>("run", 0.5f));
    auto attack = std::make_shared<AnimationClip>("attack", 1.0f);
    // Falls halfway through the one-second clip, so the blow lands in mid-swing. The receiver is
    // found by this name, so the two must stay the same.
    attack->Event(0.5f, "DamagePlayer");
    graph->AddState("Attack", attack);
    // No transition leads here or away, so the state is entered only when code plays it by name,
    // and Run has no say afterwards.
    graph->AddState("Die", std::make_shared<AnimationClip>("die", 1.0f), 1, false);
    graph->SetDefaultState("Run");
    graph->AddTransition("Run", "Attack").WhenBool("Run", false);
    graph->AddTransition("Attack", "Run").WhenBool("Run", true);
    return graph;
}

class WaveScene : public player_scene::PlayerScene {
public:
    static constexpr const char* ENEMY_TEMPLATE = "Enemy"; // this scene's own enemy

protected:
    // Neighbours stand 5 units apart, which lets tests tell by distance which spawner placed an
    // enemy.
    static inline const Vector3 SPAWN_AT[3] = {{-5, 0, 10}, {0, 0, 10}, {5, 0, 10}};

    Ref<LevelContainer> island;
    Ref<LevelStarter> pad;
    Ref<MainIsland> mainIsland;
    Ref<Transform> spawnParent, bridge, clock;
    Ref<SceneObject> bridgeCollider;
    Ref<TextMesh> waveText, timerText;
    Ref<MeshRenderer> clockRenderer;
    std::shared_ptr<Material> clockMaterial; // the authored one, shared with other clocks
    Ref<EnemyCountPanel> counter;
    Ref<Text> counterText;
    Ref<ParticleManager> particles;
    std::vector<Ref<EnemySpawner>> spawners;

    // The wave table; spawnerCount spawners (at most three) at SPAWN_AT.
    void BuildWaves(std::vector<LevelContainer::LevelInfo> table, size_t spawnerCount = 3, float radius = 1) {
        // The layers get their names first, because the lookup on the next line goes by name and
        // BuildPad later uses the number it returns.
        content::NameLayers();
        buildingLayer = LayerMask::NameToLayer("Building");
        BuildTemplates();
        Scene& scene = engine->GetScene();
        // Several references, such as the island's pad and the level's island, are filled long
        // after their component was added. The batch stays open until all of that wiring is done.
        scene.BeginBatch();
        BuildManagers();
        SceneObject::Create("Timers")->AddComponent<TimerManager>();
        BuildEffects();
        // The HUD goes on the canvas that BuildInput returns, so the input has to be built first.
        BuildHud(BuildInput());
        BuildCamera();

        SceneObject& ground = BuildGround();
        ground.AddComponent<NavMeshSource>()->mesh = Mesh::Box({60, 1, 60});
        auto* surface = ground.AddComponent<NavSurface>();

        BuildPlayer({0, 0, 0});
        level->pc = pc;

        SceneObject* islandObject = SceneObject::Create("Island");
        island = islandObject->AddComponent<LevelContainer>();
        island->navSurface = surface;
        island->levels = std::move(table);
        spawnParent = &SceneObject::Create("Enemies")->GetTransform();
        island->spawnParent = spawnParent;
        for (size_t j = 0; j < spawnerCount; ++j) {
            SceneObject* point = SceneObject::Create("SpawnPoint" + std::to_string(j));
            point->GetTransform().SetPosition(SPAWN_AT[j]);
            // Half a turn about the vertical axis makes each point face back along z, towards the
            // character at the origin.
            point->GetTransform().SetEulerAngles({0, 180, 0});
            auto* spawner = point->AddComponent<EnemySpawner>();
            spawner->enemyPath = ENEMY_TEMPLATE;
            spawner->spawnPoint = &point->GetTransform();
            spawner->spawnRadius = radius;
            spawners.push_back(spawner);
            // The order matters: the spawner at index j takes the amount at index j of the wave's
            // list.
            island->spawners.push_back(spawner);
        }
        // BuildPad fills the pad member that the next line hands to the island.
        BuildPad();
        island->levelStarter = pad;
        level->level = island;

        SceneObject* islandRoot = SceneObject::Create("MainIsland");
        mainIsland = islandRoot->AddComponent<MainIsland>();
        bridge = &SceneObject::Create("Bridge")->GetTransform();
        bridgeCollider = SceneObject::Create("BridgeBlocker");
        bridgeCollider->AddComponent<BoxCollider>()->SetSize({2, 2, 0.2f});
        // Starts switched off, so a test that finds it active knows that the wave did it.
        bridgeCollider->SetActive(false);
        mainIsland->bridge = bridge;
        mainIsland->bridgeCollider = bridgeCollider;
        scene.EndBatch();
        // Runs the starts, so that a test can read the texts and the loaded level right after this
        // call.
        Frame();
    }

    static void BuildTemplates() {
        SceneObject* enemy = Resources::CreateTemplate(ENEMY_TEMPLATE, "Enemy");
        // Spawned enemies are copies of this object, so a change here reaches each enemy made from
        // this template.
        enemy->tag = "Enemy";
        enemy->SetLayer(content::ENEMY_LAYER);
        enemy->AddComponent<Animator>()->SetController(EnemyGraph());
        auto* agent = enemy->AddComponent<NavAgent>();
        agent->speed = 3.5f;
        agent->radius = 0.5f;
        agent->stoppingDistance = 0.8f; // inside the two radii, so an arrived enemy touches
        // Kinematic, so gravity and collisions leave the movement to the agent.
        enemy->AddComponent<Rigidbody>()->SetKinematic(true);
        auto* capsule = enemy->AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.45f);
        capsule->SetHeight(1.8f);
        // Half the height of 1.8 puts the bottom of the capsule at the object's origin, level with
        // its feet.
        capsule->SetCenter({0, 0.9f, 0});
        enemy->AddComponent<Enemy>();

        // Registered under the path that the enemy class itself names, so that a lookup by that
        // path finds it.
        SceneObject* money = Resources::CreateTemplate(Enemy::MONEY_PATH, "money");
        money->AddComponent<CompoundBase>()->compoundType = CompoundBase::CompoundType::money;
        money->AddComponent<Rigidbody>();
        money->AddComponent<BoxCollider>()->SetSize({0.3f, 0.3f, 0.3f});
    }

    void BuildEffects() {
        particles = SceneObject::Create("Particles")->AddComponent<ParticleManager>();
        for (int i = 0; i < 5; ++i) {
            auto* system = SceneObject::Create("Effect" + std::to_string(i))->AddComponent<ParticleSystem>();
            // Neither looping nor playing on its own, an effect runs only when asked to and ends
            // after its second.
            system->looping = false;
            system->playOnAwake = false;
            system->duration = 1;
            particles->particless.push_back({});
            // The entry carries the same name as its scene object, Effect0 to Effect4, and must
            // match it for an effect to be asked for by name.
            particles->particless.back().particleName = "Effect" + std::to_string(i);
            particles->particless.back().particle = system;
        }
    }

    void BuildHud(SceneObject& canvas) {
        auto* ui = canvas.AddComponent<OrvoTemplate::UIManager>();
        SceneObject* gameObject = SceneObject::Create("GamePanel", &canvas.GetTransform());
        RectTransform::Ensure(*gameObject);
        gameObject->AddComponent<CanvasGroup>();
        auto* gamePanel = gameObject->AddComponent<GamePanel>();
        ui->gamePanel = gamePanel;
        SceneObject* counterObject = SceneObject::Create("EnemyCount", &gameObject->GetTransform());
        RectTransform::Ensure(*counterObject);
        // Starts transparent, and inactive a few lines below, so that both the fade and the
        // activation can be seen from outside.
        counterObject->AddComponent<CanvasGroup>()->alpha = 0;
        counter = counterObject->AddComponent<EnemyCountPanel>();
        SceneObject* label = SceneObject::Create("Counter", &counterObject->GetTransform());
        RectTransform::Ensure(*label);
        counterText = label->AddComponent<Text>();
        counter->counterText = counterText;
        // Switched off only once the label is attached and wired.
        counterObject->SetActive(false);
        gamePanel->enemyCountPanel = counter;
        SceneObject* warnings = SceneObject::Create("Warnings", &gameObject->GetTransform());
        RectTransform::Ensure(*warnings);
        gamePanel->warningPanel = warnings->AddComponent<WarningPanel>();
    }

    // A flat trigger under the character, so resting where it stands is resting on the pad.
    void BuildPad() {
        SceneObject* object = SceneObject::Create("WavePad");
        object->SetLayer(buildingLayer);
        auto* box = object->AddComponent<BoxCollider>();
        box->SetSize({2, 0.2f, 2});
        // As a trigger the box reports the character without pushing it off.
        box->SetTrigger(true);
        pad = object->AddComponent<LevelStarter>();
        waveText = SceneObject::Create("WaveText", &object->GetTransform())->AddComponent<TextMesh>();
        SceneObject* clockObject = SceneObject::Create("Clock", &object->GetTransform());
        // At zero scale the clock is invisible until the timer grows it, and a cancelled or
        // finished countdown has to bring it back to this.
        clockObject->GetTransform().SetLocalScale(Vector3::Zero());
        clock = &clockObject->GetTransform();
        clockRenderer = clockObject->AddComponent<MeshRenderer>();
        clockRenderer->SetMesh(Mesh::Box());
        clockMaterial = std::make_shared<Material>();
        // A full circle. The countdown has to draw its shrinking arc without writing to this
        // shared material, and tests read it back to make sure.
        clockMaterial->SetFloat(LevelStarter::ARC_PROPERTY, 360);
        clockRenderer->SetMaterial(clockMaterial);
        timerText = SceneObject::Create("TimerText", &clockObject->GetTransform())->AddComponent<TextMesh>();
        pad->waveText = waveText;
        pad->timerVisual = clock;
        pad->timerText = timerText;
        pad->clockSpriteRenderer = clockRenderer;
    }

    // Lifting the finger where the character stands: it rests on the pad.
    void Rest() {
        // The press comes first because a finger can only be lifted once it is down. A test that
        // calls Down alone makes the character leave its rest.
        Down();
        Up();
    }
    // Rounds to the nearest number of frames. Plain truncation would lose one whenever the
    // division lands just below a whole number.
    void Seconds(float s) { Frames(static_cast<int>(s / STEP + 0.5f)); }
    // Rests on the pad and waits until the timer has started the wave.
    void StartWave() {
        Rest();
        // The 0.06 s on top carries the wait safely past the timer's last frame. Nothing here
        // checks that a wave did start; with an empty table none does.
        Seconds(LevelStarter::TIME_LENGTH + 0.06f);
    }

    // Returns a snapshot, so a caller can kill enemies while looping over it even though the child
    // list shrinks underneath. The pointers are raw: fetch a new list after running frames instead
    // of keeping an old one.
    std::vector<Enemy*> Alive() const {
        std::vector<Enemy*> alive;
        for (size_t k = 0; k < spawnParent->ChildCount(); ++k)
            alive.push_back(spawnParent->GetChild(k)->GetSceneObject().GetComponent<Enemy>());
        return alive;
    }
    bool PadOn() const { return pad->GetComponent<BoxCollider>()->Enabled(); }
    // The default of -99 marks a key that was not saved, and differs from the values that tests
    // store, -1 included.
    std::string Saved() const { return std::to_string(store->GetInt(LevelContainer::CURRENT_LEVEL, -99)); }
    float CounterAlpha() const { return counter->GetComponent<CanvasGroup>()->alpha; }
    bool CounterShown() const { return counter->GetSceneObject().ActiveSelf(); }
};

} // namespace wavestest
