#pragma once
// The telemetry write request shared by the game and the local backend.
#include <map>
#include <string>
#include <vector>

#include "engine/fields/fields.h"

namespace Backend::Wire {

struct TelemetryEventRecord {
  std::string EventNamespace = "custom";
  std::string Name;
  std::map<std::string, std::string> Payload;
  VH_FIELDS(TelemetryEventRecord, EventNamespace, Name, Payload)
};

struct WriteTelemetryEventsRequest {
  std::vector<TelemetryEventRecord> Events;
  VH_FIELDS(WriteTelemetryEventsRequest, Events)
};

struct WriteTelemetryEventsReply {
  std::vector<std::string> AssignedEventIds;
  VH_FIELDS(WriteTelemetryEventsReply, AssignedEventIds)
};

// What the server takes in one request; the game splits larger batches.
inline constexpr size_t MaxTelemetryEventsPerRequest = 200;
inline constexpr const char* WriteTelemetryEventsEndpoint = "/Client/WriteTelemetryEvents";

}  // namespace Backend::Wire
