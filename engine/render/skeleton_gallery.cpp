/*
 * Builds one still page of posed skeletons: a list of cells is filled first, then each cell
 * becomes a child object laid out on a six-column grid. A cell carries what sets its figure apart,
 * and the placing step applies it in a fixed order: skeleton, skins, tint material, then animation
 * stepped up to the wanted moment. The background goes in before the figures, and a figure that
 * fails to load does not stop the rest.
 */
#include "engine/render/skeleton_gallery.h"

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/skeleton/skeleton_graphic.h"
#include "engine/skeleton/skeleton_library.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/material.h"
#include "engine/ui/widget_factory.h"

namespace Engine::SkeletonGallery {
namespace {

struct Cell {
  std::string Data, Animation;
  float Time;
  std::vector<std::string> Skins;  // composed in order
  float Scale = 0.5f;
  // Empty means no material is set. The names are raw pointers, so they must outlive the cell;
  // string literals do.
  std::vector<std::pair<const char*, Color>> Colours;  // tinted-regions colours
};

// Returns the object even when the skeleton cannot be initialized, so a bad cell leaves a bare
// object in its slot and the grid keeps its shape.
SceneObject* Place(SceneObject* parent, const Cell& cell, Vector2 at) {
  SceneObject* o = WidgetFactory::Child(parent, cell.Data + "_" + cell.Animation, {0, 0}, at, {120, 160});
  auto* g = o->AddComponent<SkeletonGraphic>();
  g->SkeletonDataName = cell.Data;
  g->Scale = cell.Scale;
  g->Freeze = true;  // the page shows one moment
  if (!g->Initialize()) return o;
  if (!cell.Skins.empty()) {
    // A fresh skin per figure: parts are merged into it, not into the skeleton data's own skins.
    auto skin = std::make_shared<Skeletal::Skin>("GallerySkin");
    for (const auto& name : cell.Skins) g->GetSkeleton()->Data().ComposeInto(*skin, name);
    g->GetSkeleton()->SetSkin(skin);
    g->GetSkeleton()->SetToSetupPose();
  }
  if (!cell.Colours.empty()) {
    auto material = Material::Create(MaterialEffect::TintRegions);
    for (const auto& [property, colour] : cell.Colours) material->SetColor(property, colour);
    g->SetMaterial(material);
  }
  // A name that SetAnimation refuses leaves the figure unstepped. The track loops, so a Time past
  // the animation's end wraps round instead of stopping.
  if (auto* state = g->GetAnimationState(); state && state->SetAnimation(0, cell.Animation, true)) {
    // Step in small frames, as the game would, so events fire along the way.
    for (float t = 0; t < cell.Time; t += 1.f / 30) g->Step(1.f / 30);
  }
  return o;
}

}  // namespace

SceneObject* Build() {
  // Checked before anything is created, so a null return leaves no root behind.
  if (!Skeletal::SkeletonLibrary::Find("vidling")) return nullptr;
  auto* root = SceneObject::Create("SkeletonGallery");
  root->AddComponent<Canvas>();
  WidgetFactory::AddImage(WidgetFactory::Stretched(root, "Background"), nullptr, {0.93f, 0.95f, 0.98f, 1});

  std::vector<Cell> cells;
  const char* vidlings[] = {"vid_ava", "vid_ben", "vid_cleo", "vid_dax", "vid_eve", "vid_finn", "vid_gia", "vid_hugo",
                            "vid_ivy", "vid_jay", "vid_kit", "vid_lou", "vid_max", "vid_nia", "fvid_0", "fvid_1",
                            "fvid_2", "fvid_3", "fvid_4"};
  const char* moves[] = {"WalkLoop", "IdleLoop", "Dab", "Wave", "Upgrade", "LevelUpStart", "LevelUpLoop"};
  int i = 0;
  for (const char* v : vidlings) {
    // Moves cycle by 7 and times by 5, so no two of the 19 figures share both. For i = 8, vid_ivy
    // gets IdleLoop at 0.4 + 0.1 * 3 = 0.7.
    const char* move = moves[i % 7];
    cells.push_back({"vidling", move, 0.4f + 0.1f * (i % 5), {v}, 0.55f, {}});
    ++i;
  }
  const std::pair<const char*, Color> warm[] = {{"_HairColor", {0.55f, 0.3f, 0.12f, 1}}, {"_SkinColor", {1, 0.85f, 0.72f, 1}},
                                                {"_TopColor", {0.9f, 0.3f, 0.35f, 1}}, {"_LegsColor", {0.2f, 0.3f, 0.55f, 1}},
                                                {"_ShoesColor", {0.95f, 0.95f, 0.95f, 1}}};
  const std::pair<const char*, Color> cool[] = {{"_HairColor", {0.95f, 0.8f, 0.3f, 1}}, {"_SkinColor", {0.7f, 0.5f, 0.35f, 1}},
                                                {"_TopColor", {0.3f, 0.75f, 0.45f, 1}}, {"_LegsColor", {0.35f, 0.35f, 0.4f, 1}},
                                                {"_ShoesColor", {0.6f, 0.3f, 0.8f, 1}}};
  const std::vector<std::string> outfitA{"hair:hair_short", "skull:skull_cap", "top:top_hoodie", "legs:legs_jeans", "shoes:shoes_sneakers"};
  const std::vector<std::string> outfitB{"hair:hair_long", "face:face_glasses", "skull:skull_cap", "top:top_dress", "legs:legs_jeans",
                                         "shoes:shoes_boots"};
  // Inside the braces both arrays decay to pointers and lose their length.
  for (const auto* colours : {warm, cool})
    for (const auto* outfit : {&outfitA, &outfitB}) {
      Cell c{"avatar", outfit == &outfitA ? "IdleLoop" : "Wave", 0.5f, *outfit, 0.6f, {}};
      // The 5 must match the entry count of both warm and cool.
      c.Colours.assign(colours, colours + 5);
      cells.push_back(c);
    }
  cells.push_back({"statup", "animation", 0.6f, {}, 0.5f, {}});
  for (const char* crate : {"common", "rare", "epic", "legendary", "free"}) cells.push_back({"crate", "Open", 0.7f, {crate}, 0.55f, {}});
  cells.push_back({"crate", "Spawn", 0.2f, {"legendary"}, 0.55f, {}});
  cells.push_back({"upgrade_game_back", "animation", 1.2f, {}, 0.3f, {}});
  cells.push_back({"upgrade_game_front", "animation", 1.5f, {}, 0.3f, {}});
  cells.push_back({"vidling_upgrade", "animation", 1.5f, {}, 0.3f, {}});
  cells.push_back({"unlock_animation", "animation", 0.9f, {}, 0.3f, {}});
  cells.push_back({"level_up_screen", "Part2", 0.5f, {}, 0.15f, {}});

  // Six across, rows from the top; each figure stands on its cell's floor.
  const float cellW = 180, cellH = 200;
  for (size_t k = 0; k < cells.size(); ++k) {
    const float x = 90 + cellW * static_cast<float>(k % 6);
    // k / 6 must stay an integer division, as it gives the row. For k = 8, column 2 and row 1 give
    // x = 90 + 360 = 450 and y = 1920 - 400 + 30 = 1550.
    const float y = 1920 - cellH * static_cast<float>(k / 6 + 1) + 30;
    Place(root, cells[k], {x, y});
  }
  return root;
}

}  // namespace Engine::SkeletonGallery
