/*
 * Checks object lifetime, hierarchy and cloning by having components append tagged strings to one
 * shared event list, then comparing that list, handles and tree state. The fixture empties the
 * list before each of its tests. Frames(n) moves the engine forward: Start, updates, queued
 * destruction and queued scene loads show their effect after a frame, while activation and
 * DestroyImmediate act within the call. Handles stand in for raw pointers wherever a test looks at
 * an object that may already be gone.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/component_registry.h"
#include "engine/core/scene.h"
#include "tests/support/test_support.h"

namespace {

using Engine::Component;
using Engine::Handle;
using Engine::Scene;
using Engine::SceneObject;

// The function-local static is built on first use and returned by reference, so hooks and tests
// work on the same list.
std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

// Writes its hook calls to the shared list, prefixed with Tag so that calls from several instances
// can be told apart. The three fields named in VH_FIELDS are the ones the cloning and JSON tests
// depend on.
class Recorder : public Component {
  VH_COMPONENT(Recorder, Component)
 public:
  // On an active object Awake and OnEnable run inside AddComponent, so they log this default; a
  // Tag assigned afterwards shows up in later hooks.
  std::string Tag = "r";
  Handle<SceneObject> Target;
  Handle<Recorder> Peer;
  VH_FIELDS(Recorder, Tag, Target, Peer)

  void Awake() override { Events().push_back(Tag + ":Awake"); }
  void OnEnable() override { Events().push_back(Tag + ":OnEnable"); }
  void Start() override { Events().push_back(Tag + ":Start"); }
  void OnDisable() override { Events().push_back(Tag + ":OnDisable"); }
  void OnDestroy() override { Events().push_back(Tag + ":OnDestroy"); }
};

class Ticker : public Component {
 public:
  Ticker() { EnableUpdate(); }
  int Updates = 0;
  void Update(float) override { ++Updates; }
  // Goes through the implicit copy constructor: a clone starts with the source's Updates count,
  // and the body of the default constructor does not run for it.
  std::unique_ptr<Component> CloneComponent() const override { return std::make_unique<Ticker>(*this); }
};

class SceneObjectTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Cleared after the base setup, so entries logged during that setup, if any, are dropped as
    // well.
    Events().clear();
  }
};

TEST_F(SceneObjectTest, HooksRunInOrderAcrossActivationAndDestroy) {
  SceneObject* root = SceneObject::Create("Root");
  auto* r = root->AddComponent<Recorder>();
  // Both hooks have run by the time AddComponent returns; Start still waits for a frame.
  EXPECT_EQ(Events(), (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
  Frames(1);
  EXPECT_EQ(Events().back(), "r:Start");
  root->SetActive(false);
  EXPECT_EQ(Events().back(), "r:OnDisable");
  root->SetActive(true);
  EXPECT_EQ(Events().back(), "r:OnEnable");
  Frames(1);  // Start runs once only
  EXPECT_EQ(std::count(Events().begin(), Events().end(), "r:Start"), 1);

  // Taken before the destroy, because r itself cannot be examined once the component is gone.
  Handle<Recorder> handle(r);
  Scene::Destroy(root);
  EXPECT_TRUE(handle);  // deferred to the end of the frame
  Frames(1);
  EXPECT_FALSE(handle);
  EXPECT_EQ(Events().back(), "r:OnDestroy");
}

TEST_F(SceneObjectTest, InactiveParentDefersAwakeUntilActivated) {
  SceneObject* parent = SceneObject::Create("Parent");
  parent->SetActive(false);
  SceneObject* child = SceneObject::Create("Child", parent);
  child->AddComponent<Recorder>();
  EXPECT_TRUE(Events().empty());
  // The child was not switched off itself; the inactive parent alone makes it inactive in the
  // hierarchy.
  EXPECT_FALSE(child->ActiveInHierarchy());
  parent->SetActive(true);
  EXPECT_TRUE(child->ActiveInHierarchy());
  // No frame is stepped here: SetActive on the parent wakes the child's component before it
  // returns.
  EXPECT_EQ(Events(), (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
}

TEST_F(SceneObjectTest, SiblingOperationsAndPaths) {
  SceneObject* root = SceneObject::Create("Root");
  SceneObject* a = SceneObject::Create("A", root);
  SceneObject* b = SceneObject::Create("B", root);
  SceneObject* c = SceneObject::Create("C", root);
  SceneObject::Create("Deep", b);
  EXPECT_EQ(c->SiblingIndex(), 2);
  // The order goes from A, B, C to C, A, B, which puts A at index 1; moving A last then gives C,
  // B, A, so Child(2) is A.
  c->SetAsFirstSibling();
  EXPECT_EQ(root->Child(0), c);
  EXPECT_EQ(a->SiblingIndex(), 1);
  a->SetAsLastSibling();
  EXPECT_EQ(root->Child(2), a);
  // A Find on an object takes a path below that object, while Path and Scene::Find start with the
  // root's own name.
  EXPECT_EQ(root->Find("B/Deep")->Path(), "Root/B/Deep");
  EXPECT_EQ(Scene::Find("Root/B/Deep"), root->Find("B/Deep"));
  EXPECT_EQ(root->Find("B/Missing"), nullptr);

  TestSupport::LogCapture log;
  root->SetParent(b);  // a cycle is refused
  EXPECT_EQ(root->Parent(), nullptr);
  EXPECT_TRUE(log.Contains("under itself"));

  // A lands in front of Deep under B, and root is left with C and B.
  a->SetParent(b, 0);
  EXPECT_EQ(b->Child(0), a);
  EXPECT_EQ(root->ChildCount(), 2);
}

TEST_F(SceneObjectTest, InstantiateCopiesTreeAndRemapsInternalReferences) {
  auto tmpl = SceneObject::CreateDetached("Card");
  SceneObject* icon = SceneObject::Create("Icon", tmpl.get());
  auto* top = tmpl->AddComponent<Recorder>();
  auto* inner = icon->AddComponent<Recorder>();
  // Set while the template is detached and no hook has run, so the copy's hooks already log
  // "inner".
  inner->Tag = "inner";
  SceneObject* outside = SceneObject::Create("Outside");
  top->Target = icon;
  top->Peer = inner;
  inner->Target = outside;  // outside the copied tree: kept as it is
  EXPECT_TRUE(Events().empty()) << "templates never run hooks";

  SceneObject* copy = Scene::Instantiate(*tmpl, nullptr);
  EXPECT_EQ(copy->Name(), "Card(Clone)");
  auto* copyTop = copy->GetComponent<Recorder>();
  auto* copyInner = copy->FindChild("Icon")->GetComponent<Recorder>();
  ASSERT_NE(copyTop, nullptr);
  ASSERT_NE(copyInner, nullptr);
  // References to objects inside the template now lead to their counterparts in the copy, for
  // object handles and component handles alike.
  EXPECT_EQ(copyTop->Target.Get(), copy->FindChild("Icon"));
  EXPECT_EQ(copyTop->Peer.Get(), copyInner);
  EXPECT_EQ(copyInner->Target.Get(), outside);
  // The parent's component gets both of its hooks before the child's gets its first.
  EXPECT_EQ(Events(), (std::vector<std::string>{"r:Awake", "r:OnEnable", "inner:Awake", "inner:OnEnable"}));

  // A copy of the copy points into itself, and destroying the first copy leaves it intact.
  SceneObject* second = Scene::Instantiate(*copy, nullptr);
  auto* secondTop = second->GetComponent<Recorder>();
  EXPECT_EQ(secondTop->Target.Get(), second->FindChild("Icon"));
  // Takes effect without a frame. Had the second copy's Peer still led to the first copy's
  // component, the handle would be empty on the next line.
  Scene::DestroyImmediate(copy);
  EXPECT_TRUE(secondTop->Peer);
  EXPECT_EQ(secondTop->Peer->Tag, "inner");
  EXPECT_EQ(top->Peer.Get(), inner) << "the template is untouched";
}

TEST_F(SceneObjectTest, TemplateFieldsReadObjectPathsThroughTheRegistry) {
  // Registration makes the type available by name to Create and IsA below.
  Engine::ComponentRegistry::Register<Recorder>();
  auto tmpl = SceneObject::CreateDetached("Panel");
  SceneObject* title = SceneObject::Create("Title", tmpl.get());
  auto component = Engine::ComponentRegistry::Create("Recorder");
  ASSERT_NE(component, nullptr);
  // Ownership moves into the template. The cast holds because the name "Recorder" was registered
  // for this very type.
  auto* recorder = static_cast<Recorder*>(tmpl->AddComponent(std::move(component)));
  title->AddComponent<Recorder>();

  Engine::Fields::ReadContext ctx;
  // Paths are looked up below the template, and a default ObjectId reports that nothing was found.
  ctx.ResolveObjectPath = [&](std::string_view path) {
    SceneObject* o = tmpl->Find(path);
    return o ? o->Id() : Engine::ObjectId{};
  };
  // Target and Peer get the same path: the object handle takes Title itself, the component handle
  // takes the Recorder on it, which is why one was added to Title first.
  recorder->ReadFields(nlohmann::json{{"Tag", "panel"}, {"Target", "Title"}, {"Peer", "Title"}}, ctx);
  EXPECT_EQ(ctx.Errors, 0);
  EXPECT_EQ(recorder->Tag, "panel");
  EXPECT_EQ(recorder->Target.Get(), title);
  EXPECT_EQ(recorder->Peer.Get(), title->GetComponent<Recorder>());

  TestSupport::LogCapture log;
  recorder->ReadFields(nlohmann::json{{"Target", "Nowhere"}}, ctx);
  // The context is reused, so its error count goes from 0 to 1.
  EXPECT_EQ(ctx.Errors, 1);
  EXPECT_TRUE(log.Contains("Nowhere"));
  EXPECT_EQ(recorder->Target.Get(), title) << "a bad reference keeps the old value";
  EXPECT_TRUE(Engine::ComponentRegistry::IsA("Recorder", "Component"));
}

TEST_F(SceneObjectTest, UpdatesRunOnlyWhileActiveAndEnabled) {
  SceneObject* o = SceneObject::Create("T");
  auto* t = o->AddComponent<Ticker>();
  Frames(3);
  EXPECT_EQ(t->Updates, 3);
  t->SetEnabled(false);
  Frames(2);
  // Deactivated before the component is enabled again, so no frame passes with both switched on.
  // The count stays at 3 through all four idle frames and reaches 4 after the last one.
  o->SetActive(false);
  t->SetEnabled(true);
  Frames(2);
  EXPECT_EQ(t->Updates, 3);
  o->SetActive(true);
  Frames(1);
  EXPECT_EQ(t->Updates, 4);
}

TEST_F(SceneObjectTest, DestroyQueuedFromOnDestroyRunsInTheSameFlush) {
  // Destroys another object from inside its own OnDestroy, which adds to the queue while it is
  // being worked off. The single frame below has to remove both objects.
  struct Chain : Component {
    Handle<SceneObject> Next;
    void OnDestroy() override { Scene::Destroy(Next.Get()); }
  };
  SceneObject* a = SceneObject::Create("A");
  SceneObject* b = SceneObject::Create("B");
  a->AddComponent<Chain>()->Next = b;
  Handle<SceneObject> hb(b);
  Scene::Destroy(a);
  Frames(1);
  EXPECT_FALSE(hb);
  EXPECT_TRUE(Scene::Roots().empty());
}

TEST_F(SceneObjectTest, SceneReloadDestroysEveryObjectAndRebuilds) {
  int builds = 0;
  Scene::RegisterLoader("Main", [&] {
    ++builds;
    SceneObject::Create("Game")->AddComponent<Recorder>();
  });
  Scene::LoadImmediate("Main");
  // Bound to the first "Game". The reload makes a new object of the same name, and this handle
  // must not follow it.
  Handle<SceneObject> first(Scene::Find("Game"));
  Scene::Load("Main");
  EXPECT_TRUE(first) << "a load waits for the end of the frame";
  Frames(1);
  EXPECT_FALSE(first);
  // One build from LoadImmediate and one from the queued Load.
  EXPECT_EQ(builds, 2);
  ASSERT_NE(Scene::Find("Game"), nullptr);
  EXPECT_EQ(Scene::FindFirst<Recorder>(), Scene::Find("Game")->GetComponent<Recorder>());
  EXPECT_EQ(std::count(Events().begin(), Events().end(), "r:OnDestroy"), 1);
}

TEST(HandleTest, EmptiesWhenTargetDiesAndIgnoresReusedSlots) {
  // This test has no fixture, so it empties the scene itself.
  Engine::Scene::Clear();
  Handle<SceneObject> h;
  {
    // The owner is local to this block; leaving the block destroys the object and must empty h,
    // which lives on outside.
    auto detached = SceneObject::CreateDetached("X");
    h = Handle<SceneObject>(detached.get());
    EXPECT_EQ(h->Name(), "X");
  }
  EXPECT_FALSE(h);
  // The slot is reused by the next object; the old handle must not see it.
  auto next = SceneObject::CreateDetached("Y");
  EXPECT_FALSE(h);
  EXPECT_EQ(Handle<SceneObject>(next.get())->Name(), "Y");
  EXPECT_FALSE(Handle<Recorder>::FromId(next->Id())) << "an id of another type is refused";
}

}  // namespace
