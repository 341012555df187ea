/*
 * Builds the interface as one tree of scene objects under a canvas. Small helpers create a placed
 * or stretched object and attach an image, text or button to it. The builders above them assemble
 * one screen or panel apiece and store raw pointers to its parts in the panel's component, which
 * BuildHud hands to the UIManager. Siblings created later lie over earlier ones, so the order of
 * the build calls decides both what covers what and which element takes a press. Once built, the
 * canvas and the in-game panel are found again by object name, not through stored pointers.
 */
#include "content/Hud.h"

#include "content/Shop.h"
#include "content/Sounds.h"
#include "content/Sprites.h"
#include "content/Tutorial.h"
#include "game/flow/LevelManager.h"
#include "game/shop/GunShopPanel.h"
#include "game/tutorial/TutorialPanel.h"
#include "game/ui/BlinkText.h"
#include "game/ui/EndPanel.h"
#include "game/ui/EnemyCountPanel.h"
#include "game/ui/FeedbackPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/MainPanel.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/StackerPanel.h"
#include "game/ui/UIManager.h"
#include "game/ui/WarningArrow.h"
#include "game/ui/WarningPanel.h"
#include "game/ui/WaveNumberPanel.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <string>

namespace content {
namespace {

using OrvoTemplate::EndPanel;
using OrvoTemplate::EndPanelContainer;
using OrvoTemplate::MainPanel;
using OrvoTemplate::SettingsPanel;
using OrvoTemplate::UIManager;
using platform::Button;
using platform::Callback;
using platform::Color;
using platform::Image;
using platform::RectTransform;
using platform::SceneObject;
using platform::Text;
using platform::TextAnchor;
using platform::Transform;
using platform::Vector2;

const Color PANEL_SHADE = {0, 0, 0, 0.45f};
const Color BUTTON_BLUE = Color::FromBytes(60, 130, 220);
const Color GO_GREEN = Color::FromBytes(70, 180, 90);
const Color STOP_RED = Color::FromBytes(215, 70, 60);

// Anchors and pivot in one, as the layout reads: a corner, an edge's middle or the centre of the parent.
struct Place {
    // A fraction of the parent's size from its lower-left corner, so {0, 1} is the top left. Box
    // uses it for both anchors, which keeps the size fixed when the parent's changes.
    Vector2 anchor;
    // The point of the object's own rectangle that is put at the anchor plus the position.
    Vector2 pivot;
};
constexpr Place CENTER{{0.5f, 0.5f}, {0.5f, 0.5f}};
constexpr Place TOP_LEFT{{0, 1}, {0, 1}};
// Positions from this corner are negative to go inwards: {-30, -30} leaves a margin of 30 at the
// right and at the top.
constexpr Place TOP_RIGHT{{1, 1}, {1, 1}};
constexpr Place TOP{{0.5f, 1}, {0.5f, 1}};
constexpr Place LEFT{{0, 0.5f}, {0, 0.5f}};
constexpr Place LOWER_LEFT{{0, 0}, {0.5f, 0.5f}}; // canvas-unit positions from the lower-left corner

// With both anchors at one point the size delta is the size itself. The coin panel, TOP_LEFT at
// {30, -30} and 110 high, thus ends 140 below the top, and the stacker panel at -170 starts 30
// under it.
SceneObject* Box(const char* name, Transform& parent, Place place, Vector2 position, Vector2 size) {
    SceneObject* object = SceneObject::Create(name, &parent);
    RectTransform& rect = RectTransform::Ensure(*object);
    rect.SetAnchors(place.anchor, place.anchor);
    rect.pivot = place.pivot;
    rect.SetAnchoredPosition(position);
    rect.SetSizeDelta(size);
    return object;
}

// Covers its parent, less `inset` on every side.
SceneObject* Fill(const char* name, Transform& parent, float inset = 0) {
    SceneObject* object = SceneObject::Create(name, &parent);
    RectTransform& rect = RectTransform::Ensure(*object);
    rect.Stretch();
    // Measured from the parent's lower-left corner, and the maximum from its upper-right one,
    // hence the opposite signs. An inset of 16 in a 110 button leaves a 78 icon.
    rect.SetOffsetMin({inset, inset});
    rect.SetOffsetMax({-inset, -inset});
    return object;
}

// Without a sprite the image is a plain rectangle of `color`. Touch is on by default, so anything
// only meant to be looked at must pass false or it takes presses from what lies beneath.
Image* AddImage(SceneObject& object, const char* sprite, Color color, bool touchTarget = true) {
    Image* image = object.AddComponent<Image>();
    if (sprite) image->sprite = GetSprite(sprite);
    image->color = color;
    image->raycastTarget = touchTarget;
    // The null test must come first, as a std::string cannot be made from null. Icons keep their
    // proportions; the rounded plate is stretched to whatever box it gets.
    image->preserveAspect = sprite && std::string(sprite) != SpriteNames::ROUNDED;
    return image;
}

Text* AddText(SceneObject& object, const char* text, int size,
              TextAnchor alignment = TextAnchor::MiddleCenter) {
    Text* label = object.AddComponent<Text>();
    label->text = text;
    label->fontSize = size;
    label->alignment = alignment;
    // A press on a caption has to reach the button face under it.
    label->raycastTarget = false;
    return label;
}

// The text gets a child object of its own that fills the parent, so a button's caption follows the
// button's size and stays centred on it.
Text* Label(const char* name, Transform& parent, const char* text, int size) {
    return AddText(*Fill(name, parent), text, size);
}

// A rounded, tinted button that plays the press sound, with `onClick` after it.
Button* AddButton(SceneObject& object, Color color, Callback onClick) {
    Image* face = AddImage(object, SpriteNames::ROUNDED, color);
    Button* button = object.AddComponent<Button>();
    button->targetGraphic = face;
    button->onClick.Add(PressSound());
    // An empty callback is skipped, which lets a caller pass {} and have a button that for now
    // only plays the sound.
    if (onClick) button->onClick.Add(onClick);
    return button;
}

// The CanvasGroup goes on before T, so T can find it on its own object from its first call on.
template <class T> T* AddPanel(SceneObject& object) {
    object.AddComponent<platform::CanvasGroup>();
    return object.AddComponent<T>();
}

MainPanel* BuildMainPanel(Transform& canvas) {
    SceneObject* root = Fill("MainPanel", canvas);
    auto* panel = AddPanel<MainPanel>(*root);
    // Covers the canvas and takes touch, so a press beside the start button stops here and does
    // not reach the joystick's area at the bottom of the canvas.
    AddImage(*root, nullptr, PANEL_SHADE);
    panel->levelText =
        AddText(*Box("LevelText", root->GetTransform(), CENTER, {0, 420}, {900, 160}), "LEVEL", 110);
    SceneObject* money = Box("Money", root->GetTransform(), CENTER, {0, 240}, {420, 120});
    AddImage(*Box("Icon", money->GetTransform(), LEFT, {0, 0}, {110, 110}), SpriteNames::MONEY,
             Color::White(), false);
    // The icon takes the first 110 of the row and the text runs from 130 to 420, the row's full
    // width.
    panel->moneyText = AddText(*Box("MoneyText", money->GetTransform(), LEFT, {130, 0}, {290, 120}), "0", 80,
                               TextAnchor::MiddleLeft);
    SceneObject* start = Box("StartButton", root->GetTransform(), CENTER, {0, -420}, {600, 180});
    // The callback holds the bare panel pointer. The button is a descendant of the panel's object,
    // so the two belong to one subtree.
    AddButton(*start, GO_GREEN, Callback::Of<&MainPanel::OnPressStart>(panel));
    Text* play = Label("Label", start->GetTransform(), "PLAY", 90);
    play->GetSceneObject().AddComponent<OrvoTemplate::BlinkText>();
    return panel;
}

// The coin panel: icon first, then a holder whose first child is the label the money counter reads.
SceneObject* BuildCoinPanel(Transform& gamePanel) {
    SceneObject* coin = Box("CoinPanel", gamePanel, TOP_LEFT, {30, -30}, {320, 110});
    AddImage(*coin, SpriteNames::ROUNDED, PANEL_SHADE, false); // read, not pressed: the joystick's
    AddImage(*Box("Icon", coin->GetTransform(), LEFT, {15, 0}, {84, 84}), SpriteNames::MONEY, Color::White(),
             false);
    // Starts 13 after the icon's right edge (15 + 84 = 99) and ends at 308, inside the panel's
    // 320.
    SceneObject* amount = Box("Amount", coin->GetTransform(), LEFT, {112, 0}, {196, 96});
    Text* money = AddText(*Fill("MoneyText", amount->GetTransform()), "0", 64, TextAnchor::MiddleLeft);
    money->resizeTextForBestFit = true; // a long balance shrinks rather than wrapping out of the panel
    money->resizeTextMinSize = 16;
    return coin;
}

SettingsPanel* BuildSettings(Transform& gamePanel) {
    constexpr float BUTTON = 110;
    // The root is only as large as the settings button; the open toggles hang below it, outside
    // its rectangle.
    SceneObject* root = Box("SettingsPanel", gamePanel, TOP_RIGHT, {-30, -160}, {BUTTON, BUTTON});
    auto* settings = root->AddComponent<SettingsPanel>();
    // The sprite for on comes first and the one for off second, in both lists.
    settings->soundSprites = {GetSprite(SpriteNames::SOUND_ON), GetSprite(SpriteNames::SOUND_OFF)};
    settings->vibrationSprites = {GetSprite(SpriteNames::VIBRATION_ON),
                                  GetSprite(SpriteNames::VIBRATION_OFF)};

    // The toggles come first so the settings button covers them where they hide; their authored places
    // are where they open to.
    SceneObject* sound = Box("SoundButton", root->GetTransform(), CENTER, {0, -140}, {BUTTON, BUTTON});
    AddButton(*sound, BUTTON_BLUE, Callback::Of<&SettingsPanel::OnPressSoundButton>(settings));
    SceneObject* vibration =
        Box("VibrationButton", root->GetTransform(), CENTER, {0, -270}, {BUTTON, BUTTON});
    AddButton(*vibration, BUTTON_BLUE, Callback::Of<&SettingsPanel::OnPressVibrationButton>(settings));
    SceneObject* button = Box("SettingsButton", root->GetTransform(), CENTER, {0, 0}, {BUTTON, BUTTON});
    AddButton(*button, PANEL_SHADE, Callback::Of<&SettingsPanel::OnPressSettingsButton>(settings));

    // Box has already given these objects their RectTransform; Ensure is used here to get at it.
    settings->soundButton = &RectTransform::Ensure(*sound);
    settings->vibrationButton = &RectTransform::Ensure(*vibration);
    settings->settingsButton = &RectTransform::Ensure(*button);
    settings->soundImg =
        AddImage(*Fill("SoundIcon", sound->GetTransform(), 16), SpriteNames::SOUND_ON, Color::White(), false);
    settings->vibrationImg = AddImage(*Fill("VibrationIcon", vibration->GetTransform(), 16),
                                      SpriteNames::VIBRATION_ON, Color::White(), false);
    SceneObject* gear = Fill("SettingsIcon", button->GetTransform(), 14);
    AddImage(*gear, SpriteNames::GEAR, Color::White(), false);
    settings->settingsIcon = &RectTransform::Ensure(*gear);
    return settings;
}

EnemyCountPanel* BuildEnemyCount(Transform& gamePanel) {
    SceneObject* root = Box("EnemyCountPanel", gamePanel, TOP, {0, -40}, {320, 110});
    auto* panel = AddPanel<EnemyCountPanel>(*root);
    AddImage(*root, SpriteNames::ROUNDED, PANEL_SHADE, false); // read, not pressed: the joystick's
    panel->counterText = Label("CounterText", root->GetTransform(), "0/0", 64);
    panel->counterText->resizeTextForBestFit = true;
    panel->counterText->resizeTextMinSize = 16;
    // Hidden until a wave starts.
    panel->Active(false);
    return panel;
}

// Always shown: under the restart button, beside the settings, clear of the coin panel and the counter.
WaveNumberPanel* BuildWaveNumber(Transform& gamePanel) {
    // Spans 160 to 410 from the right edge. The settings button ends at 140, which leaves 20
    // between them, and the restart button ends 130 below the top, 30 above this panel.
    SceneObject* root = Box("WaveNumberPanel", gamePanel, TOP_RIGHT, {-160, -160}, {250, 90});
    auto* panel = AddPanel<WaveNumberPanel>(*root);
    AddImage(*root, SpriteNames::ROUNDED, PANEL_SHADE, false);
    panel->waveText = Label("WaveText", root->GetTransform(), "WAVE 1", 52);
    panel->waveText->resizeTextForBestFit = true;
    panel->waveText->resizeTextMinSize = 16;
    panel->waveText->raycastTarget = false; // read, not pressed: the joystick's
    return panel;
}

// A marker anchored at the lower-left corner, so its anchored position is a canvas point; hidden (scale
// 0) until shown, with its arrow icon pointing right.
WarningArrow* BuildMarker(const char* name, Transform& parent, const char* sprite) {
    SceneObject* marker = Box(name, parent, LOWER_LEFT, {0, 0}, {150, 150});
    // Hidden by scale and not by SetActive, so the object and its components stay active while
    // nothing shows.
    marker->GetTransform().SetLocalScale(platform::Vector3::Zero());
    // The picture is a child, so it can be turned through `warningIcon` without turning the marker
    // itself.
    SceneObject* icon = Fill("Icon", marker->GetTransform());
    AddImage(*icon, sprite, Color::White(), false);
    auto* arrow = marker->AddComponent<WarningArrow>();
    arrow->warningIcon = &icon->GetTransform();
    return arrow;
}

WarningPanel* BuildWarnings(Transform& gamePanel) {
    SceneObject* root = Fill("WarningPanel", gamePanel);
    auto* panel = root->AddComponent<WarningPanel>();
    // Fills its parent with no inset, so a marker's anchored position under it is still a canvas
    // point.
    SceneObject* warnings = Fill("Warnings", root->GetTransform());
    // The returned pointer is dropped: this marker is reached as a child of `warningParent`. The
    // goal's arrow is kept outside that parent, so the two kinds do not mix among its children.
    BuildMarker("Warning", warnings->GetTransform(), SpriteNames::ARROW); // an enemy: the red arrow
    panel->goalArrow = BuildMarker("GoalArrow", root->GetTransform(), SpriteNames::GOAL);
    panel->warningParent = &warnings->GetTransform();
    return panel;
}

// The calls below run from the bottom layer to the top one; moving one changes what covers what
// and what gets the press.
GamePanel* BuildGamePanel(Transform& canvas) {
    SceneObject* root = Fill("GamePanel", canvas);
    auto* panel = AddPanel<GamePanel>(*root);
    Transform& layer = root->GetTransform();
    // Markers lie under the buttons so they never take a press meant for one.
    panel->warningPanel = BuildWarnings(layer);
    panel->coinPanelRect = &RectTransform::Ensure(*BuildCoinPanel(layer));

    SceneObject* stacker = Box("StackerPanel", layer, TOP_LEFT, {30, -170}, {200, 200});
    panel->stackerPanel = AddPanel<StackerPanel>(*stacker);

    panel->enemyCountPanel = BuildEnemyCount(layer);
    panel->waveNumberPanel = BuildWaveNumber(layer);

    SceneObject* restart = Box("RestartButton", layer, TOP_RIGHT, {-30, -30}, {240, 100});
    AddButton(*restart, PANEL_SHADE, {}); // GamePanel subscribes its own handler when it starts
    Label("Label", restart->GetTransform(), "RESTART", 44);
    panel->restartButtonRect = &RectTransform::Ensure(*restart);

    // The result is not kept, since the three buttons inside call the SettingsPanel directly.
    BuildSettings(layer);
    panel->gunShopPanel = BuildGunShopPanel(layer); // above the rest of the HUD while it is open
    return panel;
}

// Builds one outcome's screen over the whole end panel. Both outcomes fill the same space, so they
// are meant to be shown one at a time.
EndPanelContainer BuildEndVariant(const char* name, Transform& endPanel, EndPanel* panel, const char* title,
                                  const char* buttonText, Color buttonColor) {
    SceneObject* root = Fill(name, endPanel);
    SceneObject* heading = Box("Title", root->GetTransform(), CENTER, {0, 320}, {1000, 220});
    AddText(*heading, title, 120);
    SceneObject* button = Box("ContinueButton", root->GetTransform(), CENTER, {0, -320}, {560, 170});
    // Both variants' buttons call the same method, so the call itself does not tell CONTINUE from
    // TRY AGAIN.
    AddButton(*button, buttonColor, Callback::Of<&EndPanel::OnPressRestart>(panel));
    Label("Label", button->GetTransform(), buttonText, 80);
    // Reaches 165 up and down from the centre, between the title's lower edge at 210 and the
    // button's upper edge at -235.
    SceneObject* card = Box("Stats", root->GetTransform(), CENTER, {0, 0}, {640, 330});
    AddImage(*card, SpriteNames::ROUNDED, PANEL_SHADE, false);
    Text* stats = Label("Text", card->GetTransform(), "", 72);
    stats->lineSpacing = 1.1f;
    root->SetActive(false); // shown by the end panel
    // Matched by position, and the first three are all RectTransform pointers: swapping two of
    // them would still compile.
    return {&RectTransform::Ensure(*root), &RectTransform::Ensure(*heading), &RectTransform::Ensure(*button),
            stats};
}

// Between the world and the HUD; it takes no touch.
void BuildFeedbackPanel(Transform& canvas) {
    constexpr int POPS = 6;
    SceneObject* root = Fill("FeedbackPanel", canvas);
    auto* panel = root->AddComponent<FeedbackPanel>();
    // Alpha starts at 0, so the red vignette is there but unseen until something raises it.
    Image* flash = AddImage(*Fill("HurtFlash", root->GetTransform()), SpriteNames::VIGNETTE,
                            {0.9f, 0.08f, 0.05f, 0}, false);
    // AddImage keeps the proportions of every sprite but the rounded one; the flash must reach all
    // four edges on a screen of any shape.
    flash->preserveAspect = false;
    panel->hurtFlash = flash;
    // The labels are made up front and handed over inactive in `pops`. Anchored at the lower-left
    // corner of a root that fills the canvas, they are placed by canvas points.
    for (int i = 0; i < POPS; ++i) {
        SceneObject* pop = Box("Pop", root->GetTransform(), LOWER_LEFT, {0, 0}, {140, 80});
        Text* label = AddText(*pop, "+1", 56);
        label->color = Color::FromBytes(255, 236, 140);
        pop->SetActive(false);
        panel->pops.push_back(label);
    }
}

EndPanel* BuildEndPanel(Transform& canvas) {
    SceneObject* root = Fill("EndPanel", canvas);
    auto* panel = AddPanel<EndPanel>(*root);
    AddImage(*root, nullptr, {0, 0, 0, 0.6f}); // takes every touch while the end screen shows
    // The panel component has to exist by now, because each variant's button binds its pointer.
    panel->success =
        BuildEndVariant("Success", root->GetTransform(), panel, "ISLAND HELD", "CONTINUE", GO_GREEN);
    panel->fail = BuildEndVariant("Fail", root->GetTransform(), panel, "YOU FELL", "TRY AGAIN", STOP_RED);
    return panel;
}

} // namespace

// The canvas comes before the panels, which need it as their parent, and the UIManager's panel
// pointers are filled in as each one is built.
void BuildHud(OrvoTemplate::LevelManager* levelManager) {
    BuildSoundManager();

    SceneObject* canvasObject = SceneObject::Create(HUD_CANVAS_NAME);
    canvasObject->AddComponent<platform::Canvas>();
    RectTransform::Ensure(*canvasObject);
    auto* manager = canvasObject->AddComponent<UIManager>();
    Transform& canvas = canvasObject->GetTransform();

    manager->mainPanel = BuildMainPanel(canvas);
    BuildFeedbackPanel(canvas); // under the HUD: the flash tints the world, not the counters
    manager->gamePanel = BuildGamePanel(canvas);
    manager->endPanel = BuildEndPanel(canvas);
    manager->tutorialPanel = BuildTutorialPanel(canvas);
    BuildCompoundContainer();

    // The level manager may be null; the interface is then built in full and only this wiring is
    // left out.
    if (levelManager) WireMusic(*levelManager);
}

// Searches the scene on each call, so nothing is cached across a scene change. An object of that
// name without a Canvas counts as none. InputCanvas creates its fallback under the same name, so a
// result does not prove that BuildHud ran.
Transform* HudCanvas() {
    SceneObject* object = platform::Engine::Current().GetScene().FindObject(HUD_CANVAS_NAME);
    if (!object || !object->GetComponent<platform::Canvas>()) return nullptr;
    return &object->GetTransform();
}

// Depends on the name BuildGamePanel gives its root: renaming it there alone makes this return
// null. It is also null for a canvas that has no such panel, such as the one InputCanvas makes.
GamePanel* HudGamePanel() {
    Transform* canvas = HudCanvas();
    Transform* panel = canvas ? canvas->Find("GamePanel") : nullptr;
    return panel ? panel->GetSceneObject().GetComponent<GamePanel>() : nullptr;
}

} // namespace content
