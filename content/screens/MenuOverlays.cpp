/*
 * Connects two device services to interface nodes. The dialog side polls: each update shows or
 * hides a panel to match the service's open request, copies its texts, and sends button presses
 * back as answers. The advertising side is called instead: at start it hands the service a
 * callback that shows a card. Both components sit on objects that stay active, while the child
 * they switch on and off starts hidden.
 */
#include "content/screens/MenuOverlays.h"

#include "content/screens/MenuWidgets.h"
#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "services/device/DeviceServices.h"

namespace ew::content {
namespace {

// Null when there are no device services or when the device's dialog is of another kind; the
// callers treat both as no dialog.
services::InGameDialog* InGame(App& app) {
    auto* device = services::DeviceServices::Of(app);
    return device ? dynamic_cast<services::InGameDialog*>(&device->Dialog()) : nullptr;
}

} // namespace

void DialogOverlay::Update() {
    services::InGameDialog* dialog = InGame(GetApp());
    const bool open = dialog && dialog->Open();
    if (SceneObject* p = panel.Get()) {
        // This runs every update, so the panel is switched only when its state differs.
        if (p->ActiveSelf() != open) p->SetActive(open);
    }
    // The request is dereferenced below, which needs an open dialog.
    if (!open) return;
    const services::DialogRequest& request = *dialog->Open();
    if (Text* t = title.Get()) t->SetText(request.title);
    if (Text* t = text.Get()) t->SetText(request.text);
    if (Text* t = positive.Get()) t->SetText(request.positive);
    if (Text* t = negative.Get()) t->SetText(request.negative);
}

// Doesn't hide the panel itself: Update does that once the service reports no open dialog.
void DialogOverlay::Answer(bool positiveButton) {
    if (services::InGameDialog* dialog = InGame(GetApp()))
        dialog->Answer(positiveButton ? services::DialogButton::Positive : services::DialogButton::Negative);
}

void HouseAdOverlay::Start() {
    auto* device = services::DeviceServices::Of(GetApp());
    // With any other advertising service the cast gives null, no callback is set and the card
    // stays hidden.
    auto* house = device ? dynamic_cast<services::HouseAdvertising*>(&device->Ads()) : nullptr;
    if (!house) return;
    // The service outlives this scene: a show after the scene is gone opens nothing.
    house->SetScreen([self = Ref<HouseAdOverlay>(this)] {
        if (self) self->Open();
    });
}

void HouseAdOverlay::Open() {
    if (SceneObject* c = card.Get()) c->SetActive(true);
    GetLog().Info("[HouseAd] - Showing the house interstitial");
}

void HouseAdOverlay::Close() {
    // Hides the card alone, so the component lives on and a later Open can show it again.
    if (SceneObject* c = card.Get()) c->SetActive(false);
}

void BuildMenuOverlays(SceneObject& canvas) {
    using namespace menu;
    SceneObject& adObject = FullNode(canvas, "HouseAd");
    auto& ad = adObject.AddComponent<HouseAdOverlay>();
    SceneObject& card = FullNode(adObject, "Card");
    AddImage(card, "", Color{0.05f, 0.06f, 0.08f, 0.97f});
    Label(card, "Title", "EMBERWILD", {0.f, 120.f}, {900.f, 90.f}, 64.f);
    Label(card, "Tagline", "Gather. Build. Survive the night together.", {0.f, 30.f}, {900.f, 50.f}, 28.f);
    Label(card, "Hint", "Invite your friends: create a server with a password and share it.", {0.f, -30.f},
          {900.f, 40.f}, 20.f);
    TextButton(card, "Close", "X", {580.f, 300.f}, {60.f, 60.f}, [ref = Ref<HouseAdOverlay>(ad)] {
        if (ref) ref->Close();
    }, kQuietButtonColor);
    card.SetActive(false);
    ad.card = Ref<SceneObject>(card);

    SceneObject& dialogObject = FullNode(canvas, "Dialog");
    auto& overlay = dialogObject.AddComponent<DialogOverlay>();
    // The shade is the part that is hidden, not the object with the component, whose Update must
    // keep running to notice a new dialog.
    SceneObject& shade = FullNode(dialogObject, "Shade");
    AddImage(shade, "", Color{0.f, 0.f, 0.f, 0.55f});
    SceneObject& box = Panel(shade, "Box", {0.f, 0.f}, {520.f, 240.f});
    overlay.title = Ref<Text>(Label(box, "Title", "", {0.f, 80.f}, {480.f, 40.f}, 26.f));
    overlay.text = Ref<Text>(Label(box, "Text", "", {0.f, 15.f}, {480.f, 70.f}, 20.f));
    // One handler for both buttons; each click action below keeps its own copy and passes its
    // answer.
    auto answer = [ref = Ref<DialogOverlay>(overlay)](bool positive) {
        if (ref) ref->Answer(positive);
    };
    Button& yes = TextButton(box, "Positive", "", {-120.f, -75.f}, {200.f, 56.f}, [answer] { answer(true); });
    Button& no = TextButton(box, "Negative", "", {120.f, -75.f}, {200.f, 56.f}, [answer] { answer(false); },
                            kQuietButtonColor);
    // TextButton returns the button alone, so its caption is looked up among the children. Both
    // captions are empty until Update fills them from the request.
    overlay.positive = Ref<Text>(yes.GetObject().GetComponentInChildren<Text>());
    overlay.negative = Ref<Text>(no.GetObject().GetComponentInChildren<Text>());
    shade.SetActive(false);
    overlay.panel = Ref<SceneObject>(shade);
}

} // namespace ew::content
