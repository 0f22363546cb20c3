#pragma once
// The bug report: a snapshot of the saved records and recent log lines stored
// with the player's backend data under "Snapshot-<id>", and a mail written by
// the player's own mail program, pre-filled with the player, build, device,
// network and snapshot id.
//
// The mail says "Snapshot Sent" only once the upload has succeeded: it waits
// for the upload's answer (every backend request ends in time) and, when the
// upload failed, carries the logs themselves instead.
#include <functional>
#include <string>
#include <string_view>

namespace Scripts {

class EmailHandler {
 public:
  using Callback = std::function<void()>;

  // The support address is configuration of the build.
  static inline std::string SupportAddress = "support@vidhouse.example";

  // `snapshotSucceeded` / `snapshopFailed` (either may be empty) say how the
  // report went: exactly one runs, once the mail has been opened. A report
  // without a snapshot (forced, or not signed in) counts as succeeded.
  static void SendEmailAndSnapshot(bool loading, Callback snapshotSucceeded = {}, Callback snapshopFailed = {},
                                   bool forceNoSnapshot = false);
  static std::string EscapeURL(std::string_view text);

  // The mail body for the given facts (used by SendEmailAndSnapshot).
  static std::string Body(const std::string& snapshotId, const std::string& logsLine);
};

}  // namespace Scripts
