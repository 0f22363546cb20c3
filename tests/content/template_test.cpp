/*
 * Loads templates from packages built in memory and writes object trees back to JSON, checking
 * that references between objects survive in both directions. Two small components carry the
 * fields under test, and the Card template nests the Badge template so that paths cross from one
 * into the other. The loading tests pack such JSON, load it by name, copy it with
 * Scene::Instantiate and check that the handles of a copy stay inside that copy. The writing tests
 * start from a tree built in code, one that can be read back and one that cannot.
 */
#include <gtest/gtest.h>

#include "engine/content/content_package.h"
#include "engine/content/template_writer.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene.h"
#include "tests/support/test_support.h"

namespace {

// Carries one string, so a test can tell by its text which copy of an object it is looking at.
// VH_FIELDS lists what a template may set.
class Marker : public Engine::Component {
  VH_COMPONENT(Marker, Engine::Component)
 public:
  std::string Label;
  VH_FIELDS(Marker, Label)
};

// Has both kinds of reference, to an object and to a component. In JSON both are written as the
// path of an object; for MarkerRef the Marker on that object is then looked up.
class Holder : public Engine::Component {
  VH_COMPONENT(Holder, Engine::Component)
 public:
  Engine::Handle<Engine::SceneObject> Target;
  Engine::Handle<Marker> MarkerRef;
  // Zero is the value of a fresh Holder, and the writer test relies on such a value being left out
  // of the JSON.
  int Value = 0;
  VH_FIELDS(Holder, Target, MarkerRef, Value)
};

// Never registered: a template cannot name it.
class Unregistered : public Engine::Component {
  VH_COMPONENT(Unregistered, Engine::Component)
};

// Paths start at the object that carries the component, so "Label" means Badge's own child, also
// when Badge is nested inside another template.
const char* BadgeJson = R"({
  "Name": "Badge",
  "Components": [{"Type": "Holder", "Fields": {"Target": "Label", "MarkerRef": "Label", "Value": 1}}],
  "Children": [{"Name": "Label", "Components": [{"Type": "Marker", "Fields": {"Label": "badge"}}]}]
})";

// The root's Holder names objects that appear later in the text, so its paths can be resolved only
// once the children exist. The override reaches into the nested Badge by a path that starts at
// that Badge.
const char* CardJson = R"({
  "Name": "Card",
  "Rect": {"SizeDelta": [300, 420], "AnchoredPosition": [5, 6]},
  "Components": [{"Type": "Holder", "Fields": {"Target": "Badge/Label", "MarkerRef": "Title", "Value": 7}}],
  "Children": [
    {"Template": "Badge", "Name": "Badge", "Rect": {"AnchoredPosition": [10, 0]},
     "Overrides": [{"Path": "Label", "Type": "Marker", "Fields": {"Label": "card badge"}}]},
    {"Name": "Title", "Active": false, "Components": [{"Type": "Marker", "Fields": {"Label": "title"}}]}
  ]
})";

// Puts all templates into one package, so that one can nest another by name. The JSON goes in as
// plain bytes: a broken template still packs, and its error appears only at LoadTemplate.
Engine::Content::ContentPackagePtr Package(std::initializer_list<std::pair<const char*, std::string>> templates) {
  Engine::Content::PackageWriter writer("test-templates");
  for (const auto& [name, json] : templates) EXPECT_TRUE(writer.AddAsset("Template", name, json));
  std::string error;
  auto package = Engine::Content::ContentPackage::FromBytes(writer.Serialize(), error);
  EXPECT_TRUE(package) << error;
  return package;
}

class TemplateTest : public TestSupport::EngineTest {
 protected:
  // Registration comes before any test loads a template, because component types are looked up by
  // name. Unregistered is left out on purpose for the writer's error test.
  void SetUp() override {
    EngineTest::SetUp();
    Engine::ComponentRegistry::Register<Marker>();
    Engine::ComponentRegistry::Register<Holder>();
  }
};

// Every reference of a Card copy points into that copy.
void ExpectCardResolvesInside(Engine::SceneObject* card) {
  // Handles are compared by address with objects found in the same tree; equal labels would not be
  // enough, as template and copies share them. A failed ASSERT leaves this function only, and the
  // calling test goes on.
  auto* holder = card->GetComponent<Holder>();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->Value, 7);
  EXPECT_EQ(holder->Target.Get(), card->Find("Badge/Label"));
  // Title is inactive, and Find must reach it all the same.
  EXPECT_EQ(holder->MarkerRef.Get(), card->Find("Title")->GetComponent<Marker>());
  auto* badge = card->Find("Badge");
  auto* badgeHolder = badge->GetComponent<Holder>();
  ASSERT_NE(badgeHolder, nullptr);
  // This is the same object that the card's Holder reaches as "Badge/Label", here found by the
  // path that starts at the badge.
  EXPECT_EQ(badgeHolder->Target.Get(), badge->Find("Label"));
  EXPECT_EQ(badgeHolder->MarkerRef.Get(), badge->Find("Label")->GetComponent<Marker>());
}

TEST_F(TemplateTest, NestedTemplatesAndCrossReferencesResolveInEveryCopy) {
  TestSupport::LogCapture log;
  auto package = Package({{"Badge", BadgeJson}, {"Card", CardJson}});
  auto card = package->LoadTemplate("Card");
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_EQ(card->Rect.SizeDelta.x, 300);
  EXPECT_EQ(card->Find("Badge")->Rect.AnchoredPosition.x, 10);
  EXPECT_FALSE(card->Find("Title")->ActiveSelf());
  EXPECT_EQ(card->Find("Badge/Label")->GetComponent<Marker>()->Label, "card badge");
  // The override changed the nested copy, never the Badge template itself.
  EXPECT_EQ(package->LoadTemplate("Badge")->Find("Label")->GetComponent<Marker>()->Label, "badge");
  // The template itself must be sound before copies are judged. The helper only reads, so casting
  // away const changes nothing.
  ExpectCardResolvesInside(const_cast<Engine::SceneObject*>(card.get()));

  Engine::SceneObject* copy = Engine::Scene::Instantiate(*card);
  ExpectCardResolvesInside(copy);
  EXPECT_EQ(copy->Name(), "Card(Clone)");
  // Both trees resolve within themselves, and this shows that they are two trees and not one
  // shared object.
  EXPECT_NE(copy->GetComponent<Holder>()->Target.Get(), card->GetComponent<Holder>()->Target.Get());
}

TEST_F(TemplateTest, ACopyOfACopyIsIndependentOfBoth) {
  auto package = Package({{"Badge", BadgeJson}, {"Card", CardJson}});
  auto card = package->LoadTemplate("Card");
  ASSERT_NE(card, nullptr);
  Engine::SceneObject* first = Engine::Scene::Instantiate(*card);
  // Changed before the second copy is made, so that copy has to take the live state of the first
  // and not the template's text.
  first->Find("Title")->GetComponent<Marker>()->Label = "changed in the first copy";
  Engine::SceneObject* second = Engine::Scene::Instantiate(*first);
  ExpectCardResolvesInside(second);
  EXPECT_EQ(second->Find("Title")->GetComponent<Marker>()->Label, "changed in the first copy");

  // Now the change goes the other way: neither the first copy nor the template may follow the
  // second.
  second->Find("Title")->GetComponent<Marker>()->Label = "changed in the second copy";
  EXPECT_EQ(first->Find("Title")->GetComponent<Marker>()->Label, "changed in the first copy");
  EXPECT_EQ(card->Find("Title")->GetComponent<Marker>()->Label, "title");

  Engine::Scene::DestroyImmediate(first);
  ExpectCardResolvesInside(second);  // nothing of the second copy pointed into the first
  EXPECT_EQ(card->Find("Title")->GetComponent<Marker>()->Label, "title");
}

TEST_F(TemplateTest, BrokenTemplatesAreRefusedWithAReason) {
  // Reason is a part of the message that must be logged. In the row with path ".", the Holder
  // refers to its own object, which has no Marker; the row where T nests T must end in an error
  // and not in endless loading.
  struct Case {
    const char* What;
    std::string Json;
    const char* Reason;
  } cases[] = {
      {"unknown component", R"({"Name":"T","Components":[{"Type":"NoSuchThing"}]})", "unknown component type"},
      {"reference to nothing", R"({"Name":"T","Components":[{"Type":"Holder","Fields":{"Target":"Missing"}}]})",
       "no object at path"},
      {"reference to an object without the component",
       R"({"Name":"T","Components":[{"Type":"Holder","Fields":{"MarkerRef":"."}}]})", "has no Marker"},
      {"nested template missing", R"({"Name":"T","Children":[{"Template":"Nope"}]})", "cannot be loaded"},
      {"template contains itself", R"({"Name":"T","Children":[{"Template":"T"}]})", "contains itself"},
      {"bad rect", R"({"Name":"T","Rect":{"SizeDelta":"wide"}})", "rect settings"},
      {"children not a list", R"({"Name":"T","Children":{}})", "must be a list"},
      {"override of a missing component",
       R"({"Name":"T","Children":[{"Template":"Badge","Overrides":[{"Path":"Label","Type":"Holder","Fields":{}}]}]})",
       "has no Holder"},
  };
  for (const auto& c : cases) {
    // A new capture for each row, so a message from an earlier row cannot satisfy this one.
    TestSupport::LogCapture log;
    auto package = Package({{"Badge", BadgeJson}, {"T", c.Json}});
    EXPECT_EQ(package->LoadTemplate("T"), nullptr) << c.What;
    EXPECT_TRUE(log.Contains(c.Reason)) << c.What;
  }
}

TEST_F(TemplateTest, AWrittenTreeReadsBackTheSameWithOnlyWhatDiffersFromFreshObjects) {
  std::unique_ptr<Engine::SceneObject> root = Engine::SceneObject::CreateDetached("Card");
  root->Rect.SizeDelta = {300, 420};
  Engine::SceneObject* title = Engine::SceneObject::Create("Title", root.get());
  title->AddComponent<Marker>()->Label = "title";
  Engine::SceneObject* hidden = Engine::SceneObject::Create("Hidden", title);
  hidden->SetActive(false);
  auto* holder = root->AddComponent<Holder>();
  holder->Target = hidden;
  holder->MarkerRef = title->GetComponent<Marker>();
  // Disabled but otherwise fresh, so this Marker must be written with its Enabled flag and no
  // Fields at all. It was added after the Holder, which makes it index 1 below.
  root->AddComponent<Marker>()->SetEnabled(false);

  Engine::Content::TemplateWriteResult written = Engine::Content::WriteTemplate(*root);
  ASSERT_TRUE(written.Errors.empty()) << written.Errors.front();
  const auto& json = written.Json;
  EXPECT_EQ(json["Rect"].size(), 1u) << "only the size differs from a fresh rect";
  // References are written as paths from the object that holds them, which is the root here; for
  // MarkerRef the path names the object, not the component.
  EXPECT_EQ(json["Components"][0]["Fields"]["Target"], "Title/Hidden");
  EXPECT_EQ(json["Components"][0]["Fields"]["MarkerRef"], "Title");
  EXPECT_FALSE(json["Components"][0]["Fields"].contains("Value")) << "a default is left out";
  EXPECT_FALSE(json["Components"][1].contains("Fields"));
  EXPECT_EQ(json["Components"][1]["Enabled"], false);

  auto package = Package({{"Card", json.dump()}});
  ASSERT_TRUE(package);
  auto read = package->LoadTemplate("Card");
  ASSERT_TRUE(read);
  Engine::SceneObject* copy = Engine::Scene::Instantiate(*read);
  EXPECT_EQ(copy->Rect.SizeDelta.x, 300);
  EXPECT_FALSE(copy->Find("Title/Hidden")->ActiveSelf());
  EXPECT_EQ(copy->GetComponent<Holder>()->Target.Get(), copy->Find("Title/Hidden"));
  EXPECT_EQ(copy->GetComponent<Holder>()->MarkerRef.Get(), copy->Find("Title")->GetComponent<Marker>());
  // The order of components is kept as well, so index 1 is still the disabled Marker.
  EXPECT_FALSE(copy->Components()[1]->Enabled());
  // Written again, the copy gives the same file.
  EXPECT_EQ(Engine::Content::WriteTemplate(*read).Json, json);
}

TEST_F(TemplateTest, WhatCannotBeReadBackIsAnErrorOfTheWriter) {
  // Declared before root and so destroyed after it: the handle's target is alive while the tree is
  // written, and is refused for where it is, not for being gone.
  std::unique_ptr<Engine::SceneObject> outside = Engine::SceneObject::CreateDetached("Elsewhere");
  std::unique_ptr<Engine::SceneObject> root = Engine::SceneObject::CreateDetached("Card");
  root->AddComponent<Holder>()->Target = outside.get();
  Engine::SceneObject::Create("Odd", root.get())->AddComponent<Unregistered>();

  Engine::Content::TemplateWriteResult written = Engine::Content::WriteTemplate(*root);
  // Both problems come back from one call, so the writer carries on after the first. The root's
  // own component is reported before that of its child.
  ASSERT_EQ(written.Errors.size(), 2u);
  EXPECT_NE(written.Errors[0].find("outside the template"), std::string::npos) << written.Errors[0];
  EXPECT_NE(written.Errors[1].find("Odd: component type 'Unregistered' is not registered"), std::string::npos)
      << written.Errors[1];
  // The refused Target is not written, and MarkerRef and Value still have their fresh values, so
  // nothing is left to put under Fields.
  EXPECT_FALSE(written.Json["Components"][0].contains("Fields"));
}

}  // namespace
