/*
 * Builds the timed gift out of plain objects and wires it to one handler. The handler is made
 * first because both buttons bind to it by operation name, and its own references are filled in
 * last, once the box, panel, claim control and amount text exist. The tweens are made with
 * autoplay off and the panel ends up inactive, so building the gift neither animates nor shows the
 * reward. The caller gets references to the main parts back.
 */
#include "meta/GiftBuilder.h"

#include <utility>

#include "common/Palette.h"
#include "common/UiObject.h"
#include "engine/tween_animation.h"

namespace com::velut::tolvek {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

constexpr Vec2 kScreen = engine::kReferenceResolution;
using namespace palette;
constexpr Color kGiftColor = palette::kViolet;
constexpr Color kClaim = palette::kSecondary;
constexpr Vec3 kBoxPosition{430, 855, 0};  // the top right corner, beside the menu's totals
constexpr float kBoxSize = 150;

// Adds a tween that does not start by itself. It returns the component so that the caller can set
// the end values, which differ by kind: from and to for a scale, fromAlpha and toAlpha for a fade.
engine::TweenAnimation& tween(GameObject& o, engine::TweenKind kind, double duration) {
    auto& t = o.addComponent<engine::TweenAnimation>();
    t.kind = kind;
    t.duration = duration;
    t.autoplay = false;
    return t;
}

// The coin that flies from the panel to the gem counter.
GameObject& buildCoin(engine::Engine& e, GameObject* parent) {
    GameObject& coin = uiObject(e, "Coin", parent, {56, 56});
    auto& img = coin.addComponent<engine::Image>();
    img.color = kGold;
    img.shape = engine::DrawShape::Circle;
    // A flying coin must not catch presses meant for the controls it passes over.
    img.raycastTarget = false;
    return coin;
}

}  // namespace

GiftParts buildGift(engine::Engine& e, GameObject& parent, engine::Ref<GameObject> gemCounter,
                    engine::Ref<engine::Text> gemText) {
    GameObject& holder = e.createObject("NotificationHandler", &parent);
    auto& handler = holder.addComponent<NotificationHandler>();

    // The box: its button opens the gift, its tween beckons while it is ready, and its child 0 is
    // the picture that dims while it waits.
    GameObject& box = uiObject(e, "GiftBox", &parent, {kBoxSize, kBoxSize}, kBoxPosition);
    uiRounded(box, kGiftColor, 30, true);
    auto& boxButton = box.addComponent<engine::Button>();
    // The operation is bound by its name as text, so renaming it in the handler means changing
    // this string too.
    boxButton.onClick.add(handler.ref<engine::Component>(), "GetReward");
    auto& beckon = tween(box, engine::TweenKind::Scale, 0.6);
    // The box swells by 8 percent, from 150 to 162 units, in 0.6 s and takes as long to shrink
    // back, so one full beat lasts 1.2 s.
    beckon.from = Vec3{1, 1, 1};
    beckon.to = {1.08f, 1.08f, 1};
    beckon.loops = -1;
    beckon.loopType = engine::LoopType::Yoyo;
    beckon.ease = engine::Ease::InOutQuad;
    // Made before the caption, which is what gives it index 0 among the box's children.
    GameObject& picture = uiObject(e, "Picture", &box, {96, 96}, {0, 12});
    auto& star = picture.addComponent<engine::Image>();
    star.sprite = "star";
    star.raycastTarget = false;
    uiLabel(e, "Caption", &box, {kBoxSize, 36}, {0, -52}, "GIFT", 28, kWhite);

    // The reward panel: 0 backdrop (fades in), 1 card with the amount, 2 the gem the coins burst
    // from (pops), 3 the claim control; the coins come after them.
    GameObject& panel = uiObject(e, "RewardPanel", &parent, kScreen);
    // The panel's children get their indices from the order they are made in here, so a new one
    // put between them would shift those that follow.
    GameObject& backdrop = uiObject(e, "Backdrop", &panel, kScreen);
    backdrop.transform().stretchToParent = true;
    auto& shade = backdrop.addComponent<engine::Image>();
    shade.color = {0.05f, 0.06f, 0.1f, 0.75f};  // keeps presses from what lies beneath
    auto& fadeIn = tween(backdrop, engine::TweenKind::Fade, 0.3);
    fadeIn.fromAlpha = 0;
    // Ends at the same alpha as the shade's own colour above; change the two together.
    fadeIn.toAlpha = 0.75f;

    GameObject& card = uiObject(e, "Card", &panel, {800, 640}, {0, 40});
    uiRounded(card, kCard, 44, false);
    uiLabel(e, "Title", &card, {740, 80}, {0, 230}, "Your gift is here!", 56);
    engine::Text& amount =
        uiLabel(e, "Amount", &card, {400, 130}, {0, -120}, "10", 110, kGiftColor);
    uiLabel(e, "Unit", &card, {400, 50}, {0, -205}, "gems", 40, kMuted);

    GameObject& burst = uiObject(e, "Gem", &panel, {170, 170}, {0, 130});
    auto& gem = burst.addComponent<engine::Image>();
    gem.color = kGold;
    gem.shape = engine::DrawShape::Circle;
    gem.raycastTarget = false;
    auto& pop = tween(burst, engine::TweenKind::Scale, 0.45);
    pop.from = Vec3{0.3f, 0.3f, 1};
    pop.to = {1, 1, 1};
    pop.ease = engine::Ease::OutBack;

    GameObject& claimObj = uiObject(e, "ClaimButton", &panel, {460, 120}, {0, -400});
    uiRounded(claimObj, kClaim, 28, true);
    uiLabel(e, "Caption", &claimObj, {460, 120}, {}, "Claim", 48, kWhite);
    auto& claim = claimObj.addComponent<engine::Button>();
    claim.onClick.add(handler.ref<engine::Component>(), "ClaimRewardAnim");
    // Hidden only after all its children are in place.
    panel.setActive(false);

    handler.gift_Box = box.ref();
    handler.reward_Panel = panel.ref();
    handler.claimButton = claim.ref<engine::Button>();
    handler.Coinstext = amount.ref<engine::Text>();
    handler.gameDiamondText = std::move(gemText);
    // Holds the building function, not a coin: no coin exists until the template is used.
    handler.diamondPrefab = engine::Template{buildCoin};
    handler.targetGO = std::move(gemCounter);

    GiftParts parts;
    parts.handler = handler.ref<NotificationHandler>();
    parts.giftBox = box.ref();
    parts.rewardPanel = panel.ref();
    parts.claimButton = claim.ref<engine::Button>();
    return parts;
}

}  // namespace com::velut::tolvek
