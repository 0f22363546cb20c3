/*
 * Keeps up to four figures of a room walking, each in its own chain of coroutines. The
 * StartWalkers hook attaches the component, fills its paths and calls Initialize; Start waits for
 * the room to be bought and hands over to SendFigure, which picks an enter or loop path or leaves
 * the waiting to WalkInWhenReady. Walk claims a free path and runs RoomManager::GoDownPath on it,
 * and its finish callback leads back to SendFigure. Paths must be filled before Initialize, since
 * Walk gives up on a name it can't find.
 */
#include "presentation/generator_managers.h"

#include "core/generators.h"
#include "core/inventory.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "screens/games/generator_display.h"
#include "screens/games/generators_panel.h"
#include "screens/games/room_builder.h"

namespace Scripts {

namespace {

// Indexed by the same figure number as Figure. With a suffix added they give the path type name,
// so figure 1 on its loop takes "man1_loop".
const char* const kFigureNames[4] = {"auto_man", "man1", "man2", "man3"};

// Any index other than 0 to 2 gives Manager3, so callers must keep to 0 to 3.
UI::ManagerDisplay* Figure(UI::GeneratorDisplay& gd, int figure) {
  switch (figure) {
    case 0: return gd.AutoManager;
    case 1: return gd.Manager1;
    case 2: return gd.Manager2;
    default: return gd.Manager3;
  }
}

// Without an inventory nothing counts as owned, so the figures wait instead of failing.
bool Owned(const std::string& id) {
  Inventory* inventory = Inventory::Instance();
  return inventory && inventory->IsOwned(id);
}

}  // namespace

// The raw pointer does not keep the room alive. Fetch it again after a co_await, as Start and
// WalkInWhenReady do on each pass.
UI::GeneratorDisplay* GeneratorManagers::Display() const {
  // The page holds the rooms; a room it has dropped is gone for the walkers too.
  return display_.expired() ? nullptr : display_.lock().get();
}

void GeneratorManagers::Initialize(std::weak_ptr<UI::GeneratorDisplay> display, bool forceWalk) {
  // Set before the routine starts, because Start ends at once when Display returns null.
  display_ = std::move(display);
  StartRoutine(Start(forceWalk));
}

Engine::Routine GeneratorManagers::Start(bool forceWalk) {
  // Nothing walks in a room that is not bought yet.
  while (true) {
    UI::GeneratorDisplay* gd = Display();
    if (!gd || !gd->ActiveGeneratorSlot) co_return;
    if (gd->ActiveGeneratorSlot->SaveData->Level > 0) break;
    co_await Engine::Wait::NextFrame();
  }
  for (int figure = 0; figure < 4; ++figure) SendFigure(figure, forceWalk);
}

void GeneratorManagers::SendFigure(int figure, bool forceWalk) {
  UI::GeneratorDisplay* gd = Display();
  if (!gd) return;
  UI::ManagerDisplay* who = Figure(*gd, figure);
  if (!who || !who->ManagerFeet) return;  // a missing figure is skipped
  const std::string name = kFigureNames[figure];
  // The editor goes by ownership of the room's automating manager, the other figures by their own
  // ManagerId.
  const bool ready = figure == 0 ? Owned(gd->AutomatingManagerId()) : Owned(who->ManagerId);
  if (!ready) {
    StartRoutine(WalkInWhenReady(figure));
    return;
  }
  const std::string path = name + (forceWalk ? "_enter" : "_loop");
  // The callback passes false, so a figure that has walked in goes on with its loop path and then
  // repeats it.
  SendManagerDownPath(who->ManagerId, who->Definition.SkinName, who->ManagerFeet.Get(), path, 0,
                      [this, figure] { SendFigure(figure, false); });
}

// Checks once per frame; when ready it starts the enter walk and ends, and that walk's callback
// returns the figure to SendFigure. A dropped room or missing figure ends the wait.
Engine::Routine GeneratorManagers::WalkInWhenReady(int figure) {
  // The editor comes once the room is automated, the others once owned.
  while (true) {
    UI::GeneratorDisplay* gd = Display();
    UI::ManagerDisplay* who = gd ? Figure(*gd, figure) : nullptr;
    if (!who || !who->ManagerFeet) co_return;
    const bool ready = figure == 0 ? gd->ActiveGeneratorSlot->SaveData->Automated : Owned(who->ManagerId);
    if (ready) {
      SendManagerDownPath(who->ManagerId, who->Definition.SkinName, who->ManagerFeet.Get(),
                          std::string(kFigureNames[figure]) + "_enter", 0,
                          [this, figure] { SendFigure(figure, false); });
      co_return;
    }
    co_await Engine::Wait::NextFrame();
  }
}

void GeneratorManagers::SendManagerDownPath(std::string id, std::string skinName, Engine::SceneObject* manager,
                                            std::string pathName, float delay, std::function<void()> onFinishPath) {
  // The figure is found by comparing its feet object with `manager`. The name is stored before
  // Walk has a free path, so LastPath may name a walk that is still waiting.
  for (int i = 0; i < 4; ++i)
    if (UI::GeneratorDisplay* gd = Display())
      if (UI::ManagerDisplay* who = Figure(*gd, i); who && who->ManagerFeet.Get() == manager) lastPath_[i] = pathName;
  StartRoutine(Walk(std::move(id), std::move(skinName), Engine::Handle<Engine::SceneObject>(manager),
                    std::move(pathName), delay, std::move(onFinishPath)));
}

Engine::Routine GeneratorManagers::Walk(std::string id, std::string skinName,
                                        Engine::Handle<Engine::SceneObject> manager, std::string pathName, float delay,
                                        std::function<void()> onFinishPath) {
  // Points into Paths and is used across the waits below, so Paths must not grow or shrink while a
  // walk runs. If two types share a name, the last one is taken.
  PathType* type = nullptr;
  for (PathType& t : Paths)
    if (t.Name == pathName) type = &t;
  if (!type) {
    Engine::Log::Error("Couldn't find path type " + pathName + " in room " + GetSceneObject()->Name());
    // onFinishPath is not called here, so the figure's cycle stops instead of logging the same
    // error over and over.
    co_return;
  }
  if (delay > 0) co_await Engine::Wait::Seconds(delay);
  RoomPath* path = type->GetPath();
  // GetPath gives null while the type is full. With a cap of 1, a second walk stays here, asking
  // once per frame, until the first frees its path.
  while (!path) {
    co_await Engine::Wait::NextFrame();
    path = type->GetPath();
  }
  // Claimed before the next wait so that no other walk can draw it. Each way out below has to
  // clear the flag, or the path stays taken.
  path->Occupied = true;
  Engine::SkeletonGraphic* graphic = manager ? manager->GetComponentInChildren<Engine::SkeletonGraphic>(true) : nullptr;
  if (!graphic || !graphic->IsValid()) {
    // Without a skeleton there is nothing to walk; stop rather than retry every frame.
    path->Occupied = false;
    co_return;
  }
  // Walks start only while the games page shows and no window is open.
  while (RoomManager::Paused()) co_await Engine::Wait::NextFrame();
  // The figure may have been destroyed during the pause, so the handle is tested again before use.
  if (!manager) {
    path->Occupied = false;
    co_return;
  }
  if (OnWalkStarted) OnWalkStarted(pathName);
  {
    // GoDownPath uses its RoomManager across its waits, so the walker lives in this coroutine. The
    // inner scope ends it before the callback starts another walk.
    RoomManager walker;
    co_await walker.GoDownPath(id, manager.Get(), graphic, path, nullptr, skinName);
  }
  // The path still counts as occupied during the callback, so a follow-up walk on a type with a
  // cap of 1 can claim it only after the line below.
  if (onFinishPath) onFinishPath();
  path->Occupied = false;
}

// ---- the paths of a room built in code ----

namespace {

// Makes a point of zero size anchored to the parent's (0, 0) corner, so `at` is measured from
// there. The stop times are in seconds.
RoomPathConfig* Point(Engine::SceneObject* parent, const std::string& name, Engine::Vector2 at, float minStop,
                      float maxStop, std::vector<MyAnim> animations = {}) {
  Engine::SceneObject* o = Engine::SceneObject::Create(name, parent);
  o->Rect.AnchorMin = o->Rect.AnchorMax = {0, 0};
  o->Rect.SizeDelta = {0, 0};
  o->Rect.AnchoredPosition = at;
  auto* point = o->AddComponent<RoomPathConfig>();
  // Depth runs with the height, so a walk up or down the floor moves evenly.
  point->ZDistance = at.y;
  point->MinAmountOfTimeToStop = minStop;
  point->MaxAmountOfTimeToStop = maxStop;
  point->PossibleAnimationsToPlay = std::move(animations);
  return point;
}

// Adds a type with a single path and a cap of 1, so one figure at a time uses it.
void AddType(GeneratorManagers& walkers, const std::string& name,
             std::vector<RoomPathConfig*> points) {
  PathType type;
  type.Name = name;
  type.MaxNumManagersOnPaths = 1;
  RoomPath path;
  for (RoomPathConfig* p : points) path.Positions.emplace_back(p);
  type.Paths.push_back(std::move(path));
  walkers.Paths.push_back(std::move(type));
}

}  // namespace

void BuildGeneratorRoomPaths(GeneratorManagers& walkers, UI::GeneratorDisplay& display) {
  Engine::SceneObject* holder = display.Figures.Get();
  if (!holder) return;
  // Paths the room template brought: each child of "Paths" is a path type,
  // its children the points in walking order.
  if (Engine::SceneObject* authored = holder->FindChild("Paths"); authored && authored->ChildCount() > 0) {
    for (int t = 0; t < authored->ChildCount(); ++t) {
      Engine::SceneObject* typeObject = authored->Child(t);
      PathType type;
      type.Name = typeObject->Name();
      type.MaxNumManagersOnPaths = 1;
      RoomPath path;
      for (int p = 0; p < typeObject->ChildCount(); ++p)
        if (auto* point = typeObject->Child(p)->GetComponent<RoomPathConfig>()) path.Positions.emplace_back(point);
      // A type without a single RoomPathConfig child is left out, as GoDownPath has nothing to
      // follow on an empty path.
      if (path.Positions.empty()) continue;
      type.Paths.push_back(std::move(path));
      walkers.Paths.push_back(std::move(type));
    }
    // Authored paths replace the built ones entirely, so they need the names SendFigure asks for,
    // such as "man1_enter".
    return;
  }
  Engine::SceneObject* paths = Engine::SceneObject::Create("Paths", holder);
  paths->Rect.Stretch();
  const float door = UI::RoomBuilder::DoorX;
  const std::vector<MyAnim> idle = {{"IdleLoop", true}};
  const std::vector<MyAnim> chat = {{"IdleLoop", true}, {"Wave", false}, {"Dab", false}};

  // The enter path runs level from the door to `place`; the loop goes from `place` sideways by
  // `stride` and back. Both end where the loop begins, so walks join without a jump. With a stride
  // of -40, a place at x 200 gives 200, 160, 200.
  auto figurePaths = [&](const std::string& name, Engine::Vector2 place, float stride) {
    const Engine::Vector2 aside{place.x + stride, place.y};
    AddType(walkers, name + "_enter",
            {Point(paths, name + "_enter_0", {door, place.y}, 0, 0), Point(paths, name + "_enter_1", place, 1, 2, idle)});
    AddType(walkers, name + "_loop",
            {Point(paths, name + "_loop_0", place, 3, 6, idle), Point(paths, name + "_loop_1", aside, 2, 4, chat),
             Point(paths, name + "_loop_2", place, 2, 5, idle)});
  };
  figurePaths("auto_man", UI::RoomBuilder::EditorPlace, 50);
  figurePaths("man1", UI::RoomBuilder::FigurePlaces[0], -40);
  figurePaths("man2", UI::RoomBuilder::FigurePlaces[1], 40);
  figurePaths("man3", UI::RoomBuilder::FigurePlaces[2], -40);
}

void InstallGeneratorWalkers() {
  UI::GeneratorsPanel::Calls().StartWalkers = [](UI::GeneratorsPanel& panel, UI::GeneratorDisplay& gd, bool forceWalk) {
    if (!gd.Parent) return;
    // The page's room sets the walking pace of every figure.
    if (!Room::Current()) panel.GetSceneObject()->AddComponent<Room>()->WalkSpeed = UI::RoomBuilder::WalkSpeed;
    // Finds the shared pointer that owns `gd`, since the component needs a weak reference and `gd`
    // is a plain one. A room not in the panel's list gets no walkers.
    std::shared_ptr<UI::GeneratorDisplay> shared;
    for (auto& room : panel.Displays)
      if (room.get() == &gd) shared = room;
    if (!shared) return;
    auto* walkers = gd.Parent->GetComponent<GeneratorManagers>();
    if (!walkers) walkers = gd.Parent->AddComponent<GeneratorManagers>();
    // A component that is already there keeps its paths; building again would add a second set of
    // the same names.
    if (walkers->Paths.empty()) BuildGeneratorRoomPaths(*walkers, gd);
    Engine::Handle<UI::GeneratorsPanel> page(&panel);
    // The callback holds the room weakly. A shared pointer stored in the component would keep the
    // room alive and Display would not see it expire.
    std::weak_ptr<UI::GeneratorDisplay> weak = shared;
    walkers->OnWalkStarted = [page, weak](const std::string& pathName) {
      auto room = weak.lock();
      // An editor walking in to an automated room: the hire the player sees.
      if (pathName == "auto_man_enter" && room && room->ActiveGeneratorSlot->SaveData->Automated)
        if (UI::GeneratorsPanel* p = page.Get()) ++p->WalkIns;
    };
    // Comes last, so the paths and OnWalkStarted are in place before a walk can begin.
    walkers->Initialize(shared, forceWalk);
  };
}

}  // namespace Scripts
