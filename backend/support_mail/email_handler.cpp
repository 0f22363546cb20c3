/*
 * Builds a bug report and opens it in the player's mail program. SendEmailAndSnapshot first
 * decides whether a snapshot can be stored: if not, the mail opens at once with the encoded logs;
 * otherwise the upload's callbacks open it, with the snapshot id on success or the logs on
 * failure. Body and EscapeURL turn the facts into the mailto link.
 */
#include "backend/support_mail/email_handler.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "backend/backend_client.h"
#include "backend/call_layer/guid.h"
#include "backend/save_game.h"
#include "backend/support_mail/log_capture.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/fields/json_fields.h"
#include "services/sdks/url_opener.h"
#include "toolkit/base64.h"

namespace Scripts {
namespace {

void Open(const std::string& url) { ::Orrindale::Sdk::UrlOpener::Open(url); }

std::string SnapshotJson() {
  nlohmann::ordered_json worlds = nlohmann::ordered_json::object();
  // Records are turned into text and parsed again so that they nest as JSON objects in the payload
  // and not as quoted strings.
  for (const auto& [id, record] : SaveGame::WorldData)
    worlds[id] = nlohmann::ordered_json::parse(Engine::Fields::ToJsonText(record));
  nlohmann::ordered_json payload;
  payload["WorldData"] = std::move(worlds);
  payload["GlobalData"] = SaveGame::GlobalData
                              ? nlohmann::ordered_json::parse(Engine::Fields::ToJsonText(*SaveGame::GlobalData))
                              : nlohmann::ordered_json(nullptr);
  payload["Logs"] = LogCapture::LogList.ToJson();
  // The `replace` handler substitutes invalid UTF-8 bytes, which a log line may contain; the
  // default handler would throw and the report would be lost.
  return payload.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string EncodedLogs() {
  return ::Orrindale::Base64Encode(
      LogCapture::LogList.ToJson().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void OpenMail(bool loading, const std::string& snapshotId, const std::string& logsLine) {
  const std::string subject = loading ? "Unable to login" : "Bug Report";
  Open("mailto:" + EmailHandler::SupportAddress + "?subject=" + EmailHandler::EscapeURL(subject) +
       "&body=" + EmailHandler::EscapeURL(EmailHandler::Body(snapshotId, logsLine)));
}

}  // namespace


std::string EmailHandler::Body(const std::string& snapshotId, const std::string& logsLine) {
  return fmt::format(
      "\r\n--- Don't Change Anything Below This ---\r\nUser Id: {0}\r\nVersion: {1}\r\n\r\nDevice: {2}\r\nOS: {3}\r\n\r\n"
      "Network: {4}\r\nSnapshot Id: {5}\r\nLogs: {6}\r\n",
      Backend::BackendClient::CurrentSession().PlayerId, Engine::Device::AppVersion(), Engine::Device::Model(),
      Engine::Device::OperatingSystem(),
      Engine::Device::InternetReachable() ? "ReachableViaLocalAreaNetwork" : "NotReachable", snapshotId, logsLine);
}

void EmailHandler::SendEmailAndSnapshot(bool loading, Callback snapshotSucceeded, Callback snapshopFailed,
                                        bool forceNoSnapshot) {
  const std::string id = Backend::NewGuid().substr(0, 10);
  // The snapshot is stored as the player's data, so without a player id there is nowhere to put
  // it.
  const bool noSnapshot = forceNoSnapshot || Backend::BackendClient::CurrentSession().PlayerId.empty();
  if (noSnapshot) {
    OpenMail(loading, "N/A", EncodedLogs());
    if (snapshotSucceeded) snapshotSucceeded();
    return;
  }
  const std::string json = SnapshotJson();
  Backend::BackendClient::UpdateUserData(
      {{"Snapshot-" + id, json}},
      [loading, id, snapshotSucceeded] {
        OpenMail(loading, id, "Snapshot Sent");
        if (snapshotSucceeded) snapshotSucceeded();
      },
      [loading, snapshopFailed](const Backend::BackendError& error) {
        Engine::Log::Warning("Snapshot upload failed: " + error.GenerateErrorReport());
        // Nothing was stored under the id: the mail carries the logs instead.
        OpenMail(loading, "N/A", EncodedLogs());
        if (snapshopFailed) snapshopFailed();
      });
}

std::string EmailHandler::EscapeURL(std::string_view text) {
  static constexpr std::string_view kEscaped = "@&;:<>=?'/\\!#%+$,{}|^[]\"`";
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  // Three output characters per input byte is the worst case, so the string never has to grow in
  // the loop.
  out.reserve(text.size() * 3);
  // Read as unsigned, because a negative char would break the range test and the digit lookup
  // below.
  for (unsigned char c : text) {
    if (c == ' ') {
      out += "%20";  // the "+" the escaping gives a blank, then replaced for mail programs
    } else if (c < 32 || c > 126 || kEscaped.find(static_cast<char>(c)) != std::string_view::npos) {
      out += '%';
      // High four bits first, then the low four: '&' is 0x26 and becomes "%26", a line feed is
      // 0x0A and becomes "%0a". A multi-byte UTF-8 character is escaped byte by byte.
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace Scripts
