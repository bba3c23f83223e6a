// The interface as triangles: fills cut the quads, masks give scissor boxes, the draw order and
// opacity carry over, and texts are laid out with the real font in their runs' colours and sizes.
#include "render/ui/UiBatch.h"
#include "RenderFixture.h"
#include "content/scenes/GameContent.h"
#include "content/scenes/GameControls.h"
#include "content/screens/InventoryScreen.h"
#include "game/items/Slot.h"

#include <algorithm>
#include <set>

namespace ew::render {
namespace {

// The screen box of a run of vertices.
Rect Box(const UiBatch& b, size_t first, size_t count) {
    // The bounds start inside out, so the first vertex replaces both corners and the order of a
    // quad's corners doesn't matter. A count of zero would leave them inside out, so callers check
    // that there are vertices first.
    Vector2 lo(1e9f), hi(-1e9f);
    for (size_t i = first; i < first + count; ++i) {
        lo = glm::min(lo, b.vertices[i].position);
        hi = glm::max(hi, b.vertices[i].position);
    }
    return Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
}

class UiBatchTest : public RenderUiTest {
protected:
    // Each call lays the whole interface out again into a new batch, so changes made to widgets
    // beforehand show up and vertex indices count from 0, six to a quad.
    UiBatch Build() {
        UiBatch batch;
        UiBatchBuilder(&font).AddDrawList(ui.BuildDrawList(), batch);
        return batch;
    }
};

TEST_F(UiBatchTest, FilledImagesAreCutFromTheirOrigin) {
    // The last field is what shape.z must hold. Straight fills cut the quad itself and leave it at
    // 1, while a radial fill keeps the full box and passes its amount there. For example, a
    // quarter of 200 is 50 wide: 540..590 from origin 0, 690..740 from origin 1.
    struct Case { Image::FillMethod method; int origin; float amount; Rect expected; float radial; };
    // A 200 x 100 image centred on the screen spans x 540..740, y 310..410.
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 0, 0.25f, Rect::MinMax(540.f, 310.f, 590.f, 410.f), 1.f},
        {Image::FillMethod::Horizontal, 1, 0.25f, Rect::MinMax(690.f, 310.f, 740.f, 410.f), 1.f},
        {Image::FillMethod::Vertical, 0, 0.5f, Rect::MinMax(540.f, 310.f, 740.f, 360.f), 1.f},
        {Image::FillMethod::Vertical, 1, 0.5f, Rect::MinMax(540.f, 360.f, 740.f, 410.f), 1.f},
        {Image::FillMethod::Radial360, 2, 0.3f, Rect::MinMax(540.f, 310.f, 740.f, 410.f), 0.3f},
    };
    Image& image = ImageWidget("Bar", {0.f, 0.f}, {200.f, 100.f});
    image.SetType(Image::Type::Filled);
    for (const auto& c : cases) {
        image.SetFillMethod(c.method);
        image.SetFillOrigin(c.origin);
        image.SetFillAmount(c.amount);
        UiBatch batch = Build();
        // One quad is two triangles, hence six vertices. This has to be an ASSERT, because the
        // lines below read those vertices and would run past the end of a shorter batch.
        ASSERT_EQ(batch.vertices.size(), 6u);
        Rect box = Box(batch, 0, 6);
        EXPECT_NEAR(box.xMin(), c.expected.xMin(), 1e-3f);
        EXPECT_NEAR(box.xMax(), c.expected.xMax(), 1e-3f);
        EXPECT_NEAR(box.yMin(), c.expected.yMin(), 1e-3f);
        EXPECT_NEAR(box.yMax(), c.expected.yMax(), 1e-3f);
        EXPECT_FLOAT_EQ(batch.vertices[0].shape.z, c.radial);
        EXPECT_EQ(batch.vertices[0].shape.w, static_cast<float>(c.origin));
    }
    // The image is still radial from the last case, so this covers the fill whose box is never
    // cut: at zero it must be dropped, not drawn as a full quad with nothing showing.
    image.SetFillAmount(0.f);
    EXPECT_TRUE(Build().vertices.empty()); // an empty bar draws nothing at all
    // The amount stays at 0 on purpose. Getting the full box back shows that a simple image
    // ignores it.
    image.SetType(Image::Type::Simple);
    EXPECT_EQ(Box(Build(), 0, 6), Rect::MinMax(540.f, 310.f, 740.f, 410.f)); // the fill only counts when filled
}

TEST_F(UiBatchTest, DrawOrderOpacityAndMasksCarryOver) {
    ImageWidget("Back", {0.f, 0.f}, {400.f, 400.f}).SetColor(Color::red);
    SceneObject& group = Widget("Group", {0.f, 0.f}, {300.f, 300.f});
    group.AddComponent<OpacityGroup>().SetAlpha(0.5f);
    group.AddComponent<RectMask>();
    // Its own alpha of 0.8 times the group's 0.5 gives the 0.4 expected below. It is as wide as
    // the group but shifted 100 to the right, so it reaches past the mask.
    ImageWidget("Masked", {100.f, 0.f}, {300.f, 50.f}, &group).SetColor(Color{0.f, 1.f, 0.f, 0.8f});
    ImageWidget("Front", {0.f, 0.f}, {20.f, 20.f}).SetColor(Color::blue);
    ImageWidget("Invisible", {0.f, 0.f}, {20.f, 20.f}).SetColor(Color::clear);

    UiBatch batch = Build();
    // Back, Masked and Front give 3 x 6 vertices in the order they were created, so they start at
    // 0, 6 and 12.
    ASSERT_EQ(batch.vertices.size(), 18u); // the clear one is left out
    EXPECT_EQ(batch.vertices[0].color, Color::red);
    EXPECT_NEAR(batch.vertices[6].color.a, 0.4f, 1e-6f);
    EXPECT_EQ(batch.vertices[12].color, Color::blue);
    // Three commands: unclipped, inside the group's box, unclipped again.
    ASSERT_EQ(batch.commands.size(), 3u);
    EXPECT_FALSE(batch.commands[0].clip);
    ASSERT_TRUE(batch.commands[1].clip);
    // The clip is the group's own box, not the image's: 300 x 300 around the screen centre (640,
    // 360) gives 490..790 by 210..510.
    EXPECT_EQ(*batch.commands[1].clip, Rect::MinMax(490.f, 210.f, 790.f, 510.f));
    EXPECT_EQ(batch.commands[1].firstVertex, 6u);
    EXPECT_EQ(batch.commands[1].vertexCount, 6u);
    // The last command has the same state as the first but can't be merged into it, since Front
    // would then be drawn before Masked.
    EXPECT_FALSE(batch.commands[2].clip);
}

TEST_F(UiBatchTest, SpriteNamesPickTheDrawnShape) {
    // An unknown name falls back to Rect, which is also the right shape for some known names, so
    // the shape alone can't tell them apart and the flag is checked too.
    struct Case { const char* sprite; SpriteShape shape; bool known; };
    const Case cases[] = {{"", SpriteShape::Rect, true},
                          {"UI/Knob", SpriteShape::Circle, true},
                          {"UI/Stick Ring", SpriteShape::Ring, true},
                          {"UI/Button Circle", SpriteShape::Circle, true},
                          {"UI/Round Panel", SpriteShape::Rounded, true},
                          {"UI/Slot", SpriteShape::Rounded, true},
                          {"UI/DurabilityBar", SpriteShape::Rect, true},
                          {"Icons/Stone Axe", SpriteShape::Rounded, true},
                          {"UI/Nothing Like It", SpriteShape::Rect, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(ShapeForSprite(c.sprite), c.shape) << c.sprite;
        EXPECT_EQ(LookForSprite(c.sprite).known, c.known) << c.sprite;
    }
    ImageWidget("UI/Knob", {0.f, 0.f}, {50.f, 80.f});
    UiBatch batch = Build();
    ASSERT_FALSE(batch.vertices.empty());
    EXPECT_EQ(batch.vertices[0].shape.x, static_cast<float>(SpriteShape::Circle));
    // The sides differ, so width and height swapped on their way into the vertex would be noticed.
    EXPECT_EQ(batch.vertices[0].size, Vector2(50.f, 80.f));
}

// The quads drawn exactly over a screen box.
std::vector<UiVertex> QuadsOver(const UiBatch& batch, const Rect& box) {
    // Returns the first vertex of each matching quad, which is enough to read its shape and
    // colour. They come in draw order, so a later entry lies on top of an earlier one.
    std::vector<UiVertex> found;
    for (size_t i = 0; i + 6 <= batch.vertices.size(); i += 6) {
        Rect b = Box(batch, i, 6);
        // All four edges must agree within half a unit. A glyph or an icon that merely lies inside
        // the box is therefore not counted.
        if (std::fabs(b.xMin() - box.xMin()) < 0.5f && std::fabs(b.xMax() - box.xMax()) < 0.5f && std::fabs(b.yMin() - box.yMin()) < 0.5f &&
            std::fabs(b.yMax() - box.yMax()) < 0.5f)
            found.push_back(batch.vertices[i]);
    }
    return found;
}

// The map scene's interface as the game builds it: every sprite it names (and every item's icon)
// is one the batch draws, and the hotbar's slots are see-through dark tiles in a frame, not the
// opaque white boxes of an unknown name.
TEST_F(UiBatchTest, TheGameInterfaceUsesOnlySpritesTheBatchKnowsAndSlotsLookLikeSlots) {
    content::InventoryScreen screen = content::BuildInventoryScreen(device.scene(), content::GameItemDatabase(device.app));
    Transform* group = screen.root->GetTransform().Find("ControlButtons");
    ASSERT_TRUE(group);
    content::BuildGameControls(device.scene(), group->GetObject());
    device.Frame();

    std::set<std::string> named;
    for (Image* image : device.scene().FindComponents<Image>()) named.insert(image->Sprite());
    // Icons come from the item database because an item that is in no slot has no image in the
    // scene, and the batch would never meet its sprite.
    for (const game::ItemCategory& category : content::GameItemDatabase(device.app)->Categories())
        for (const auto& item : category.Items()) named.insert(item->m_Icon);
    // Guards the loop below, which would pass without checking anything if no names had been
    // gathered.
    EXPECT_GT(named.size(), 20u);
    for (const std::string& sprite : named) EXPECT_TRUE(LookForSprite(sprite).known) << '"' << sprite << '"';
    UiBatch batch = Build();
    // The message is only evaluated when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(batch.unknownSprites.empty()) << batch.unknownSprites.front();

    Transform* hotbar = screen.root->GetTransform().Find("HotbarPanel");
    ASSERT_TRUE(hotbar);
    int slots = 0;
    for (game::Slot* slot : hotbar->GetObject().GetComponentsInChildren<game::Slot>()) {
        ++slots;
        const Rect box = slot->GetObject().GetComponent<RectNode>()->ScreenRect();
        std::vector<UiVertex> quads = QuadsOver(batch, box);
        // The tile has to come first and the frame second, as the two are read by index below.
        ASSERT_EQ(quads.size(), 2u) << slot->GetObject().Name() << ": a tile and its frame";
        const UiVertex& tile = quads[0];
        const UiVertex& frame = quads[1];
        EXPECT_EQ(tile.shape.x, static_cast<float>(SpriteShape::Rounded));
        // The limits are on the sum of three channels: below 0.9 means under 0.3 each on average,
        // and the frame's 2 means over two thirds each.
        EXPECT_LT(tile.color.r + tile.color.g + tile.color.b, 0.9f) << "a dark tile";
        EXPECT_LT(tile.color.a, 0.8f) << "the world shows through";
        EXPECT_EQ(frame.shape.x, static_cast<float>(SpriteShape::Frame));
        EXPECT_GT(frame.color.r + frame.color.g + frame.color.b, 2.f) << "a light frame";
    }
    EXPECT_EQ(slots, 6);
}

// Items stand in with a tile of their own colour, inside the slot's frame, and their initials.
TEST_F(UiBatchTest, ItemIconsAreColouredTilesWithTheItemsInitials) {
    ImageWidget("Icons/Stone Axe", {-100.f, 0.f}, {64.f, 64.f});
    ImageWidget("Icons/Wood", {100.f, 0.f}, {64.f, 64.f});
    // This local hides the fixture's font only inside this test; Build still uses the member.
    // Without a font the tiles are checked all the same and only the glyph count is left out.
    const bool font = LoadFont();
    UiBatch batch = Build();
    ASSERT_EQ(batch.images, 2);
    const Rect axe = Box(batch, 0, 6);
    // The inset takes 0.14 of the width on either side: 64 x 0.72 = 46.08.
    EXPECT_NEAR(axe.width, 64.f * (1.f - 2.f * 0.14f), 0.01f) << "inset from the slot's frame";
    EXPECT_EQ(batch.vertices[0].shape.x, static_cast<float>(SpriteShape::Rounded));
    const Color a = batch.vertices[0].color;
    EXPECT_LT(a.r + a.g + a.b, 2.4f) << "not white";
    // Two words give their first letters, a single word its first two, so the two icons make four
    // glyphs together.
    EXPECT_EQ(LookForSprite("Icons/Stone Axe").label, "SA");
    EXPECT_EQ(LookForSprite("Icons/Wood").label, "Wo");
    EXPECT_NE(LookForSprite("Icons/Wood").layers[0].color, LookForSprite("Icons/Stone").layers[0].color);
    if (font) {
        EXPECT_EQ(batch.glyphs, 4);
    }
}

TEST_F(UiBatchTest, RichTextRunsKeepTheirColoursAndSizes) {
    if (!LoadFont()) GTEST_SKIP() << "no DejaVu font on this machine";
    Text& text = Widget("Label", {0.f, 0.f}, {600.f, 100.f}).AddComponent<Text>();
    text.SetFontSize(20.f);
    text.SetText("Turn <color=red>OFF</color> <size=40>big</size>");
    UiBatch batch = Build();
    EXPECT_EQ(batch.texts, 1);
    ASSERT_EQ(batch.glyphs, 4 + 3 + 3); // spaces draw nothing
    // Glyph i owns vertices 6i to 6i + 5. Spaces add no quads, so "Turn" is 0..3, "OFF" 4..6 and
    // "big" 7..9.
    auto glyph = [&](int i) { return Box(batch, static_cast<size_t>(i) * 6, 6); };
    EXPECT_EQ(batch.vertices[0].color, Color::white);
    // The expected colour goes through the HTML parser, so the test doesn't assume that the name
    // "red" equals Color::red.
    Color red;
    ASSERT_TRUE(ParseHtmlColor("red", red));
    EXPECT_EQ(batch.vertices[4 * 6].color, red);
    EXPECT_EQ(batch.vertices[7 * 6].color, Color::white);
    // "b" at 40 stands about twice as tall as "T" at 20, and everything reads left to right.
    EXPECT_NEAR(glyph(7).height / glyph(0).height, 2.f, 0.35f);
    for (int i = 1; i < batch.glyphs; ++i) EXPECT_GT(glyph(i).xMin(), glyph(i - 1).xMin());
    for (auto& v : batch.vertices) EXPECT_EQ(v.shape.x, 1.f); // glyphs sample the atlas
}

TEST_F(UiBatchTest, TextsWrapInTheirWidthAndFollowTheirAlignment) {
    if (!LoadFont()) GTEST_SKIP() << "no DejaVu font on this machine";
    Text& text = Widget("Label", {0.f, 0.f}, {120.f, 200.f}).AddComponent<Text>(); // x 580..700, y 260..460
    text.SetFontSize(20.f);
    text.SetText("one two three four");
    text.SetAlignment(TextAnchor::UpperRight);
    UiBatchBuilder builder(&font);
    auto lines = builder.LayoutLines(text.Runs(), 120.f, 1.f, true);
    ASSERT_GE(lines.size(), 2u);
    for (auto& l : lines) EXPECT_LE(l.width, 120.f + 1e-3f);

    UiBatch batch = Build();
    Rect all = Box(batch, 0, batch.vertices.size());
    EXPECT_NEAR(all.xMax(), 700.f, 3.f); // right-aligned lines end at the right edge
    // Screen y grows upwards, so the top of the text is yMax. The label's top edge is at 460, and
    // the first line must start within 20 of it.
    EXPECT_GT(all.yMax(), 440.f);        // starting at the top
    EXPECT_LT(all.yMax(), 461.f);
    EXPECT_LE(all.xMin(), 700.f);

    text.SetWrap(false);
    EXPECT_EQ(builder.LayoutLines(text.Runs(), 120.f, 1.f, false).size(), 1u);
    text.SetText("line\nbreak");
    // A newline breaks the line even with wrapping off and plenty of width to spare.
    EXPECT_EQ(builder.LayoutLines(text.Runs(), 1000.f, 1.f, false).size(), 2u);
    // A single word wider than the box is broken between its characters rather than overflowing.
    text.SetText("Supercalifragilistic");
    for (auto& l : builder.LayoutLines(text.Runs(), 60.f, 1.f, true)) EXPECT_LE(l.width, 60.f + 1e-3f);
}

TEST_F(UiBatchTest, DebugPanelsAreDrawnInTheirTopLeftSpace) {
    if (!LoadFont()) GTEST_SKIP() << "no DejaVu font on this machine";
    std::vector<GuiCommand> commands = {{GuiCommand::Kind::Toggle, Rect(8.f, 8.f, 128.f, 20.f), "Stop Time?", 1.f, 0.f, 1.f, 0},
                                        {GuiCommand::Kind::Slider, Rect(8.f, 32.f, 128.f, 20.f), "", 0.5f, 0.f, 1.f, 1}};
    UiBatch batch;
    // The commands measure y downwards from the top, so the builder needs the screen height to
    // turn them over.
    UiBatchBuilder(&font).AddDebugGui(commands, 720.f, batch);
    ASSERT_FALSE(batch.vertices.empty());
    Rect all = Box(batch, 0, batch.vertices.size());
    // The slider ends 32 + 20 = 52 below the top, so nothing may lie under 668, with 2 units of
    // slack. The toggle starts 8 below it, which gives the upper limit of 712 plus 1.
    EXPECT_GE(all.yMin(), 720.f - 52.f - 2.f); // y down from the top edge
    EXPECT_LE(all.yMax(), 720.f - 8.f + 1.f);
    EXPECT_GE(all.xMin(), 7.f);
    EXPECT_GT(batch.glyphs, 5); // the toggle's label
}

} // namespace
} // namespace ew::render
