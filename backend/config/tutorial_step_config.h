/*
 * Describes one tutorial step as a flat row: what starts it, what ends it, what it points at and
 * the text it shows. The enumerations hold the names that the row's kind texts can take, and the
 * macros beside them hand enumerators and members to the generic field code by name.
 */
#pragma once
// Rows of "Tutorial". Condition and pointer kinds stay texts in the row; the
// tutorial reads them by name with the enumerations below.
#include <cstdint>
#include <string>

#include "engine/fields/enum_names.h"
#include "engine/fields/fields.h"

namespace Scripts::Configs {

enum class ConditionType {
  INVALID, None, Prestige, GeneratorLevel, GeneratorAmount, AutomateGenerator, ManagerAmount, ManagerRank,
  SoftCurrencyAmount, CollectSoftCurrency, MissionComplete, MissionCollect, MissionProgress, TextComplete,
  OpenWindow, CloseWindow, BootUp, Purchase, ShowPanel, Timed, BuyMax, NameChosen
};
// The names are repeated by hand, so a new kind has to be added both in the enumeration and here.
VH_ENUM_NAMES(ConditionType, INVALID, None, Prestige, GeneratorLevel, GeneratorAmount, AutomateGenerator,
              ManagerAmount, ManagerRank, SoftCurrencyAmount, CollectSoftCurrency, MissionComplete, MissionCollect,
              MissionProgress, TextComplete, OpenWindow, CloseWindow, BootUp, Purchase, ShowPanel, Timed, BuyMax,
              NameChosen)

enum class PointType { INVALID, Text, Generator, Accumulator, Mission, Window, MainUi, Panel, UsernameSelect, NewMission };
VH_ENUM_NAMES(PointType, INVALID, Text, Generator, Accumulator, Mission, Window, MainUi, Panel, UsernameSelect,
              NewMission)

enum class PointerAssetType { INVALID, HAND, ARROW, BOX };
VH_ENUM_NAMES(PointerAssetType, INVALID, HAND, ARROW, BOX)

enum class TutorialTextLocation { INVALID = 0, TOP = 1, MIDDLE = 2, BOTTOM = 3 };
// The row stores this one as an enumeration value rather than text, and a fresh row starts at
// INVALID.
VH_ENUM_NAMES(TutorialTextLocation, INVALID, TOP, MIDDLE, BOTTOM)

struct TutorialStepConfig {
  std::string Step;
  std::string Prerequisite;
  // Being plain text, a misspelt kind still fits the row; it shows up when the name is looked up.
  std::string StartConditionType;
  std::string StartId;
  std::string StartData;  // a number in text; empty means 0
  // A fresh row starts at 100, not 0.
  int32_t MaxPrestige = 100;
  std::string EndConditionType;
  std::string EndId;
  std::string EndData;
  std::string PointAtType;
  std::string PointAtId;
  std::string PointAtElement;
  std::string PointerAsset;
  std::string TestBucket;
  std::string Unlocks;
  bool Required = false;
  std::string Text;
  ::Scripts::Configs::TutorialTextLocation TextLocation = ::Scripts::Configs::TutorialTextLocation::INVALID;

  // A member added above but not here stays unknown to code that visits the fields.
  VH_FIELDS(TutorialStepConfig, Step, Prerequisite, StartConditionType, StartId, StartData, MaxPrestige,
            EndConditionType, EndId, EndData, PointAtType, PointAtId, PointAtElement, PointerAsset, TestBucket,
            Unlocks, Required, Text, TextLocation)
};

}  // namespace Scripts::Configs
