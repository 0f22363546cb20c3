#include "screens/games/room_widgets.h"

#include <string_view>

namespace Scripts::UI::RoomWidgets {

namespace {

using Engine::SceneObject;

// Binds handles by path under one root; what is missing gets a stand-in.
class Binder {
 public:
  explicit Binder(SceneObject* root) : root_(root) {}

  // T comes from the field's handle type and decides what is looked for: the object itself for a
  // SceneObject, otherwise a component of type T on that object.
  template <class T>
  void operator()(Engine::Handle<T>& field, std::string_view path) {
    // An empty path means the root itself.
    SceneObject* object = path.empty() ? root_ : root_->Find(path);
    if constexpr (std::is_same_v<T, SceneObject>) {
      if (object) {
        field = object;
        return;
      }
      missing_.push_back(std::string(path) + " (object)");
      field = StandIn(path);
    } else {
      if (T* component = object ? object->GetComponent<T>() : nullptr) {
        field = component;
        return;
      }
      missing_.push_back(std::string(path) + " (" + std::string(T::StaticTypeName) + ")");
      field = StandIn(path)->template AddComponent<T>();
    }
  }

  // Moves the list out, so call it once, after the last bind.
  std::vector<std::string> Missing() { return std::move(missing_); }

 private:
  // A stand-in keeps the page's code whole; it lies under an inactive holder,
  // so it never shows or takes a tap.
  SceneObject* StandIn(std::string_view path) {
    // The holder is made on the first miss, so a complete model gains no extra object. Later
    // misses share it.
    if (!standIns_) {
      standIns_ = SceneObject::Create(StandInHolder, root_);
      standIns_->SetActive(false);
    }
    const size_t slash = path.rfind('/');
    return SceneObject::Create(std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)), standIns_);
  }

  SceneObject* root_;
  SceneObject* standIns_ = nullptr;
  std::vector<std::string> missing_;
};

}  // namespace

std::vector<std::string> BindRoom(GeneratorDisplay& gd, SceneObject* room) {
  gd.Parent = room;
  // The page switches a room off through its own group while it is out of view.
  gd.ParentCanvas = room->GetComponent<Engine::CanvasGroup>();
  // The group is added to the room itself when absent, so it does not appear in the returned list.
  if (!gd.ParentCanvas) gd.ParentCanvas = room->AddComponent<Engine::CanvasGroup>();

  Binder bind(room);
  // Each path is looked up from the room, not from the object bound before it, so reordering these
  // lines changes only the order of the returned list.
  bind(gd.Walls, "Walls");
  bind(gd.RoomImage, "RoomImage");
  bind(gd.Game, "UnlockedContent/Game");
  bind(gd.UnlockedContent, "UnlockedContent");
  bind(gd.Stripes, "UnlockedContent/Stripes");
  bind(gd.NameIcon, "UnlockedContent/Name/NameIcon");
  bind(gd.NameText, "UnlockedContent/Name/NameText");
  bind(gd.ComputerParent, "UnlockedContent/ComputerParent");
  bind(gd.TapToRecordButton, "UnlockedContent/ComputerParent/TapToRecordButton");
  bind(gd.Figures, "UnlockedContent/Figures");
  bind(gd.AutomatingManagerRT, "UnlockedContent/Figures/AutomatingManagerRT");
  bind(gd.Manager1RT, "UnlockedContent/Figures/Manager1RT");
  bind(gd.Manager2RT, "UnlockedContent/Figures/Manager2RT");
  bind(gd.Manager3RT, "UnlockedContent/Figures/Manager3RT");
  bind(gd.ProgressStateBackground, "UnlockedContent/Status");
  bind(gd.ProgressStateIcon, "UnlockedContent/Status/ProgressStateIcon");
  bind(gd.ProgressState, "UnlockedContent/Status/ProgressState");
  bind(gd.GeneratesText, "UnlockedContent/Generates/GeneratesText");
  bind(gd.BottomGeneratorProgress, "UnlockedContent/CycleBar/BottomGeneratorProgress");
  bind(gd.PurchaseUpgradeFill, "UnlockedContent/Milestone/Area/PurchaseUpgradeFill");
  bind(gd.MilestoneProgressFill, "UnlockedContent/Milestone/Area/MilestoneProgressFill");
  bind(gd.MilestoneText, "UnlockedContent/Milestone/MilestoneText");
  bind(gd.UpgradeButton, "UnlockedContent/UpgradeButton");
  bind(gd.UpgradeCost, "UnlockedContent/UpgradeButton/UpgradeCost");
  bind(gd.FanText, "UnlockedContent/UpgradeButton/FanText/Text");
  bind(gd.Glow, "UnlockedContent/UpgradeButton/Glow");
  bind(gd.AutomateButton, "UnlockedContent/AutomateButton");
  bind(gd.AutomatePlus, "UnlockedContent/AutomateButton/AutomatePlus");
  bind(gd.Character, "UnlockedContent/Character");
  bind(gd.MilestoneCardSpawnLocation, "UnlockedContent/MilestoneCardSpawnLocation");
  bind(gd.AnimationMask, "AnimationMask");
  bind(gd.StatUpSkeleton, "StatAnimation");
  bind(gd.StatUpText, "StatUpText");
  bind(gd.StatText, "StatUpText/StatText");
  bind(gd.StatUpTextText, "StatUpText/StatUpTextText");
  bind(gd.LockedGroup, "LockedGroup");
  bind(gd.LockedIcon, "LockedGroup/LockedIcon");
  bind(gd.UnlockButton, "LockedGroup/UnlockButton");
  bind(gd.UnlockText, "LockedGroup/UnlockButton/UnlockText");
  bind(gd.UnavailableContent, "UnavailableContent");
  // The empty path searches the room itself, so a miss here is listed with nothing before the
  // type.
  bind(gd.VideoMadeTosser, "");
  return bind.Missing();
}

std::vector<std::string> BindComputer(Computer& computer, SceneObject* model) {
  computer.Root = model;
  Binder bind(model);
  bind(computer.ComputerImage, "Screen/ComputerImage");
  bind(computer.GenerationProgressFill, "Screen/Ring/GenerationProgressFill");
  bind(computer.CircleGameIcon, "Screen/Ring/Inner/CircleGameIcon");
  bind(computer.GeneratorIcon, "Screen/GeneratorIcon");
  bind(computer.RecordButton, "Screen/RecordButton");
  bind(computer.RecordIcon, "Screen/RecordButton/RecordIcon");
  bind(computer.RecordText, "Screen/RecordButton/RecordText");
  return bind.Missing();
}

std::vector<std::string> BindMilestoneCard(MilestoneCard& card, SceneObject* model) {
  Binder bind(model);
  // The empty path binds to the model itself instead of a child.
  bind(card.Root, "");
  bind(card.Icon, "Icon");
  bind(card.AmountText, "Amount/AmountText");
  return bind.Missing();
}

// A missing holder, icon or Image component each leads to null, so callers have one case to check.
Engine::SpritePtr StatusIcon(const SceneObject& models, const char* name) {
  const SceneObject* icons = models.FindChild(StatusIconsModel);
  const SceneObject* icon = icons ? icons->FindChild(name) : nullptr;
  const Engine::Image* image = icon ? icon->GetComponent<Engine::Image>() : nullptr;
  return image ? image->SourceSprite : nullptr;
}

std::vector<Engine::SpritePtr> ComputerPictures(const SceneObject& models) {
  std::vector<Engine::SpritePtr> pictures;
  const SceneObject* holder = models.FindChild(ComputerPicturesModel);
  // Counts up from "Computer0" and stops at the first rank without an image, so an index in the
  // result equals its rank. With Computer0, Computer1 and Computer3 present, the result holds two
  // pictures. A missing holder skips the loop and gives an empty list.
  for (int rank = 0; holder; ++rank) {
    const SceneObject* picture = holder->FindChild(ComputerModelPrefix + std::to_string(rank));
    const Engine::Image* image = picture ? picture->GetComponent<Engine::Image>() : nullptr;
    if (!image) break;
    pictures.push_back(image->SourceSprite);
  }
  return pictures;
}

}  // namespace Scripts::UI::RoomWidgets
