#include "server/run/player_bucket.h"

#include "server/production/server_tables.h"

namespace Server::PlayerBucket {

bool RecordServed(RequestContext& ctx, const std::string& bucket) {
  auto upsert = ctx.Db.Prepare(
      "INSERT INTO player_buckets (player_id, bucket) VALUES (?1, ?2) "
      "ON CONFLICT (player_id) DO UPDATE SET bucket = excluded.bucket");
  return upsert.Bind(1, ctx.PlayerId).Bind(2, bucket).Run();
}

std::string Of(RequestContext& ctx) {
  auto q = ctx.Db.Prepare("SELECT bucket FROM player_buckets WHERE player_id = ?1");
  q.Bind(1, ctx.PlayerId);
  if (q.Step()) return q.Text(0);
  const auto settings = Production::Settings(ctx.Settings);
  return settings && settings->BucketName ? *settings->BucketName : std::string();
}

}  // namespace Server::PlayerBucket
