#pragma once
// What the autoplay's player does on the screens, through the screens' own
// buttons (the scripted player's taps). A finger taps once a frame at most,
// so every move makes one tap at most and says whether it made it.
#include <cstdint>

namespace E2E {
class ScriptedPlayer;
}
namespace Scripts {
class ItemInstance;
}

namespace Vidhouse::Autoplay {

class Moves {
 public:
  explicit Moves(E2E::ScriptedPlayer& player) : player_(player) {}

  // A crate reveal, a cut-scene, the level-up screen or the subscriber
  // counter is showing: a tap now and then moves it on. True while one shows.
  bool TapThroughPresentation(bool& tapped);
  // Any other window on top: it is answered (a goal's reward collected, an
  // editor hired, the prestige confirmed) or closed. True while one is open.
  bool AnswerWindow(bool& tapped);
  // The games page opened when another page shows.
  bool BackToTheRooms();
  // The prestige started through the display's button, once the goals allow it.
  bool StartPrestige();
  // A finished goal collected from the goals list.
  bool CollectAGoal();
  // A card a goal or an editor needs ranked up, and whose rank-up the player
  // can pay for (cards and tickets): its details opened from the vidlings
  // list or the game library (AnswerWindow taps its rank-up).
  bool RankUpACard();
  // The next room unlocked, an editor hired, a level bought or a cycle recorded.
  bool PlayRooms();

 private:
  bool BuyALevel();
  bool HireAnEditor();
  bool OpenDetailsOfARankableCard();
  // A shown goal or a room's editor needs this card ranked up.
  static bool Wanted(const Scripts::ItemInstance& card);
  E2E::ScriptedPlayer& player_;
  int frame_ = 0;
  bool prestiging_ = false;
  bool rankUpTapped_ = false;  // in the details window open now
};

}  // namespace Vidhouse::Autoplay
