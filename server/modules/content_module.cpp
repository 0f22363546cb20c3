/*
 * Answers two kinds of GET request from the content folder: package downloads and an XML listing
 * of the packages in pages. Both put relative paths through the same segment check, so a listed
 * key has a form the download accepts. A download also resolves the file and confirms that it lies
 * under the folder before opening it. The listing walks the whole folder on each request and keeps
 * no state between pages; the client's token alone says where the next one starts.
 */
#include "engine/core/file_io.h"
#include "server/modules/content_module.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

namespace Server {
namespace fs = std::filesystem;

namespace {

// One path segment of a key: what the content build writes (package names,
// versions, platforms). Everything else, "..", "." and empty segments
// included, is refused before it meets the file system.
bool SafeSegment(std::string_view s) {
  // Refusing a leading dot covers ".", ".." and hidden files in one test.
  if (s.empty() || s.size() > 128 || s.front() == '.') return false;
  for (char c : s) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '.';
    if (!ok) return false;
  }
  return true;
}

// Accepts one to maxSegments segments, each of which must pass SafeSegment.
bool SafeRelativePath(std::string_view path, int maxSegments) {
  if (path.empty()) return false;
  int segments = 0;
  size_t start = 0;
  // The bound includes the end of the path so that a trailing slash is seen: "1.2/" has length 4,
  // the second round starts at 4, and the empty segment there is refused.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (!SafeSegment(path.substr(start, end - start)) || ++segments > maxSegments) return false;
    start = end + 1;
  }
  return true;
}

// The folder itself, resolved, and whether `candidate` lies inside it (symbolic
// links followed, so a link pointing elsewhere is refused too).
bool InsideFolder(const fs::path& folder, const fs::path& candidate, fs::path& resolved) {
  std::error_code ec;
  fs::path base = fs::canonical(folder, ec);
  if (ec) return false;
  // canonical needs an existing path, so a missing file ends here as a refusal.
  resolved = fs::canonical(candidate, ec);
  if (ec) return false;
  // Compared by path components, not as text: from /srv/content, a file in /srv/content2 becomes
  // "../content2/..." and is refused, although the two names share a prefix.
  auto rel = resolved.lexically_relative(base);
  return !rel.empty() && *rel.begin() != ".." && rel.is_relative();
}

void NotFound(HttpResponse& response) {
  response.Status = 404;
  response.ContentType = "application/xml";
  response.Body =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Error><Code>NoSuchKey</Code>"
      "<Message>The specified key does not exist.</Message></Error>";
}

// A file written 60 s before the file clock's now is placed 60 s before the system clock's now.
// The result is UTC in whole seconds; the milliseconds are a fixed text.
std::string IsoTime(fs::file_time_type time) {
  // file_clock has no portable conversion in this standard library; shift by "now" of both clocks.
  auto system = std::chrono::system_clock::now() +
                std::chrono::duration_cast<std::chrono::system_clock::duration>(time - fs::file_time_type::clock::now());
  std::time_t t = std::chrono::system_clock::to_time_t(system);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S.000Z", &tm);
  return buffer;
}

}  // namespace

void ContentModule::Register(ModuleRegistry& registry) {
  registry.AddRoute("GET", std::string(UrlPrefix), [](RouteContext& ctx, const HttpRequest& request, HttpResponse& response) {
    ServeFile(ctx.Settings, request, response);
  });
  // The bucket root answers listings only.
  registry.AddRoute("GET", "/", [](RouteContext& ctx, const HttpRequest& request, HttpResponse& response) {
    // The route is registered by prefix, so the handler itself checks that the path is exactly the
    // root.
    if (request.Path == "/" && request.QueryValue("list-type") == "2") ServeListing(ctx.Settings, request, response);
    else NotFound(response);
  });
}

void ContentModule::ServeFile(const ServerSettings& settings, const HttpRequest& request, HttpResponse& response) {
  std::string_view path = request.Path;
  if (settings.ContentFolder.empty() || !path.starts_with(UrlPrefix)) return NotFound(response);
  std::string_view relative = path.substr(UrlPrefix.size());
  // <version>/<platform>/<package>: three plain segments, nothing else.
  if (!SafeRelativePath(relative, 3)) return NotFound(response);
  fs::path resolved;
  std::error_code ec;
  fs::path candidate = fs::path(settings.ContentFolder) / std::string(relative);
  // The error_code overload reports a failed lookup as "not a regular file" instead of throwing.
  if (!fs::is_regular_file(candidate, ec) || !InsideFolder(settings.ContentFolder, candidate, resolved))
    return NotFound(response);
  // Opens the resolved path, the one that was checked, rather than the candidate, which may still
  // contain links.
  std::ifstream in(resolved, std::ios::binary);
  if (!in) return NotFound(response);
  // The whole package is held in memory before it is sent.
  std::ostringstream body;
  body << in.rdbuf();
  response.Status = 200;
  response.ContentType = "application/octet-stream";
  response.Body = body.str();
}

void ContentModule::ServeListing(const ServerSettings& settings, const HttpRequest& request, HttpResponse& response) {
  // Keys are "content/<version>/<platform>/<package>", relative to the bucket root.
  const std::string bucketFolder = std::string(UrlPrefix.substr(1, UrlPrefix.size() - 2));
  std::string prefix = request.QueryValue("prefix");
  int maxKeys = MaxKeysLimit;
  if (std::string text = request.QueryValue("max-keys"); !text.empty()) {
    int value = 0;
    auto [ptr, err] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the entire text, so "10x" and "-1" get status 400, while 5000 is
    // accepted and lowered to 1000.
    if (err != std::errc() || ptr != text.data() + text.size() || value < 0) {
      response.Status = 400;
      response.ContentType = "application/xml";
      response.Body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Error><Code>InvalidArgument</Code></Error>";
      return;
    }
    maxKeys = std::min(value, MaxKeysLimit);
  }
  // The continuation token takes precedence; start-after counts only when there is no token.
  std::string after = request.QueryValue("continuation-token");
  if (after.empty()) after = request.QueryValue("start-after");

  // Every package file under the content folder, as bucket keys, in key order.
  std::vector<std::pair<std::string, fs::path>> keys;
  std::error_code ec;
  if (!settings.ContentFolder.empty() && fs::is_directory(settings.ContentFolder, ec)) {
    fs::path base = fs::canonical(settings.ContentFolder, ec);
    for (auto it = fs::recursive_directory_iterator(base, fs::directory_options::none, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      // is_regular_file follows links, so links need their own test to stay out of the listing.
      if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
      std::string relative = it->path().lexically_relative(base).generic_string();
      if (!SafeRelativePath(relative, 3)) continue;
      // The key is the download path without its leading slash: "content/1.2/ios/pkg" is fetched
      // as "/content/1.2/ios/pkg".
      std::string key = bucketFolder + "/" + relative;
      if (key.starts_with(prefix)) keys.emplace_back(std::move(key), it->path());
    }
  }
  // Directory order is unspecified, and paging by "greater than the last key" works only on sorted
  // keys.
  std::sort(keys.begin(), keys.end());

  std::string contents;
  int count = 0;
  bool truncated = false;
  std::string lastKey;
  for (const auto& [key, file] : keys) {
    // With keys a, b, c and a page size of 2, the first page holds a and b and returns b as its
    // token; the next skips both and lists c.
    if (!after.empty() && key <= after) continue;
    // Reached only when another key is waiting, so a page that ends exactly on the last key is not
    // marked truncated.
    if (count >= maxKeys) {
      truncated = true;
      break;
    }
    auto size = fs::file_size(file, ec);
    // A file whose size cannot be read, for example one deleted since the walk, is skipped and
    // takes no place in the page.
    if (ec) continue;
    contents += fmt::format(
        "<Contents><Key>{}</Key><LastModified>{}</LastModified><ETag>\"{:x}-{}\"</ETag><Size>{}</Size>"
        "<StorageClass>STANDARD</StorageClass></Contents>",
        Engine::XmlEscape(key), IsoTime(fs::last_write_time(file, ec)), size, count, size);
    lastKey = key;
    ++count;
  }
  std::string body = fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<ListBucketResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"><Name>vidhouse-content</Name>"
      "<Prefix>{}</Prefix><KeyCount>{}</KeyCount><MaxKeys>{}</MaxKeys><IsTruncated>{}</IsTruncated>",
      Engine::XmlEscape(prefix), count, maxKeys, truncated ? "true" : "false");
  // The token is the last key of this page; the next page starts after it.
  if (truncated) body += fmt::format("<NextContinuationToken>{}</NextContinuationToken>", Engine::XmlEscape(lastKey));
  body += contents + "</ListBucketResult>";
  response.Status = 200;
  response.ContentType = "application/xml";
  response.Body = std::move(body);
}

}  // namespace Server
