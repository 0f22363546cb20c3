#pragma once
// The account record, saved under "Global_Data" as the JSON text of this
// record. Member names are the field names; enumerations travel as numbers.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backend/records/gear_slot_data.h"
#include "backend/records/stores_save_data.h"
#include "engine/fields/fields.h"

namespace Scripts {

struct DailyDealPack {
  std::string CardId;
  int NumberPurchased = 0;

  VH_FIELDS(DailyDealPack, CardId, NumberPurchased)
};

struct DailyDealSaveData {
  std::vector<DailyDealPack> Packs;
  double DailyDealEndTime = 0;
  int Prestige = 0;  // the world's prestige count when the deals were rolled

  VH_FIELDS(DailyDealSaveData, Packs, DailyDealEndTime, Prestige)
};

struct FreeCrateSaveData {
  double CanOpenTime = 0;

  VH_FIELDS(FreeCrateSaveData, CanOpenTime)
};

struct GlobalData {
  // 0 = before the store-receipt migration, 1 or 2 = before the migration
  // reward, 3 = current. A brand-new account starts at CurrentVersion.
  static constexpr int CurrentVersion = 3;

  int Version = 0;
  std::map<std::string, int> WorldIdToPrestigeCount;
  StoresSaveData StoreData;
  bool RateUsShown = false;
  int TutorialStep = 0;
  std::vector<std::string> CompletedTutorialSteps;
  bool TutorialFinishedAllRequired = false;
  std::map<std::string, ::Scripts::DailyDealSaveData> DailyDealSaveData;
  std::map<std::string, ::Scripts::FreeCrateSaveData> FreeCrateSaveData;  // world ConfigId -> free crate
  std::map<std::string, double> BoostEndTimeDict;
  bool HasCustomizedCharacter = false;
  Sex CharacterSex = Sex::INVALID;
  std::vector<GearSlotData> CharacterEquipment;
  bool AccountLinked = false;
  double NextTimeBoxDay = 0;  // OLE Automation date (days since 1899-12-30), local
  double GameTime = 0;        // seconds of play
  std::map<std::string, std::vector<int>> SeenGenerators;
  int BuyAmountPreference = 1;
  float MusicVolume = 1;
  float SFXVolume = 1;
  std::optional<std::string> PreviousEvent;
  std::map<std::string, std::string> WorldToCharacterId;
  std::vector<std::string> CollectedFollows;
  std::vector<std::string> VisitedWorlds;
  std::map<std::string, std::string> WorldToHouse;
  std::map<std::string, std::vector<std::string>> WorldIdToSeenSubGoals;
  double LastVIPReceived = 0;
  int TotalOfferwallCredits = 0;
  std::vector<std::string> EventSeenOverviewAnimation;

  VH_FIELDS(GlobalData, Version, WorldIdToPrestigeCount, StoreData, RateUsShown, TutorialStep, CompletedTutorialSteps,
            TutorialFinishedAllRequired, DailyDealSaveData, FreeCrateSaveData, BoostEndTimeDict,
            HasCustomizedCharacter, CharacterSex, CharacterEquipment, AccountLinked, NextTimeBoxDay, GameTime,
            SeenGenerators, BuyAmountPreference, MusicVolume, SFXVolume, PreviousEvent, WorldToCharacterId,
            CollectedFollows, VisitedWorlds, WorldToHouse, WorldIdToSeenSubGoals, LastVIPReceived,
            TotalOfferwallCredits, EventSeenOverviewAnimation)

  // The record a new player starts with.
  static GlobalData NewAccount() {
    GlobalData data;
    data.Version = CurrentVersion;
    return data;
  }
};

}  // namespace Scripts
