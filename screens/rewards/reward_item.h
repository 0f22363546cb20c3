/*
 * Groups the handles of one goal row with a binding list that names each of them, so code reaches
 * the row's widgets as plain members.
 */
#pragma once
// RewardItem: the widgets of one row of the subscriber-goals (trophy road)
// window, bound by child name on the row (UiRef::Init<RewardItem>(row)).
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "toolkit/ui/orr_button.h"
#include "toolkit/ui/ui_ref.h"

struct RewardItem {
  Engine::Handle<Engine::TextLabel> SubsToReach;
  Engine::Handle<Scripts::Orrindale::OrrButton> CollectButton;
  Engine::Handle<Engine::TextLabel> Name;
  Engine::Handle<Engine::SceneObject> CollectedParent;
  Engine::Handle<Engine::Image> ProgressIcon, Line, SubsToReachBG;
  Engine::Handle<Engine::SceneObject> Card;
  Engine::Handle<Engine::Image> CardIcon, CardManager, CardBG;
  Engine::Handle<Engine::TextLabel> CardAmount, CardTitle;
  Engine::Handle<Engine::Image> CardAffectIcon, RewardIcon;

  // A handle declared above but left out of this list is not bound by it. The entry's name is also
  // the child's name, so renaming a member means renaming the child in the row too.
  VH_UI_REFS(RewardItem, UI_REF(SubsToReach); UI_REF(CollectButton); UI_REF(Name); UI_REF(CollectedParent);
             UI_REF(ProgressIcon); UI_REF(Line); UI_REF(SubsToReachBG); UI_REF(Card); UI_REF(CardIcon);
             UI_REF(CardManager); UI_REF(CardBG); UI_REF(CardAmount); UI_REF(CardTitle); UI_REF(CardAffectIcon);
             UI_REF(RewardIcon))
};
