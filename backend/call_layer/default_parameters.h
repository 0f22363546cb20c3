#pragma once
// The base of every server-function argument record; the call layer fills it
// with the session's common values before the call is sent.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/fields/fields.h"

namespace Backend {

struct DefaultParameters {
  std::optional<std::string> PlayerId;
  std::optional<std::string> SessionTicket;
  std::optional<std::string> CharacterId;
  std::optional<std::string> CatalogVersion;
  std::optional<std::string> MainCatalogVersion;
  std::optional<std::string> WorldId;
  bool IsEditor = false;
  std::optional<std::string> GameVersion;
  int32_t Prestige = 0;
  std::optional<std::string> Bucket;
  std::optional<std::string> MainWorldId;
  std::optional<std::string> NonConfigWorldId;
  int32_t ConfigVersion = 0;

  VH_FIELDS(DefaultParameters, PlayerId, SessionTicket, CharacterId, CatalogVersion, MainCatalogVersion, WorldId,
            IsEditor, GameVersion, Prestige, Bucket, MainWorldId, NonConfigWorldId, ConfigVersion)
};

}  // namespace Backend
