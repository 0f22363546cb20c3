// The client's readers of backend replies: the login, script, player and
// title data replies, error replies and the function host's envelope. Any
// bytes must give a record or a named fault: no throw, no crash, no stack
// overflow. The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "backend/backend_replies.h"
#include "backend/call_layer/function_host_reply.h"
#include "engine/core/bounded_json.h"
#include "engine/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (Engine::Log::SetConsoleEnabled(false), true);
  (void)quiet;
  if (size == 0) return 0;
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Backend::Json parsed = Engine::BoundedJson::Parse(body);
  const Backend::Json dataMember =
      parsed.is_object() && parsed.contains("data") ? parsed["data"] : Backend::Json::object();
  std::string fault;
  switch (data[0] % 6) {
    case 0: {
      auto login = Backend::Replies::ReadLogin(dataMember, fault);
      if (!login && fault.empty()) std::abort();  // a refusal always names its fault
      if (login) (void)login->ProfileTags();
      break;
    }
    case 1: {
      Backend::ExecuteScriptResult result;
      (void)Backend::Replies::ReadScript(dataMember, result);
      (void)result.FunctionResult.dump();
      break;
    }
    case 2: {
      std::map<std::string, Backend::UserDataRecord> records;
      (void)Backend::Replies::ReadData(dataMember, records);
      break;
    }
    case 3: {
      std::map<std::string, std::string> titles;
      (void)Backend::Replies::ReadTitleData(dataMember, titles);
      break;
    }
    case 4: {
      Engine::Net::HttpResult reply;
      reply.Status = 400 + data[0] % 100;
      reply.Body = body;
      const Backend::BackendError error = Backend::Replies::ErrorFromReply("/Client/Fuzz", reply, nullptr);
      if (error.ErrorName.empty()) std::abort();  // every error has a name
      (void)error.ToJson().dump();
      break;
    }
    default: {
      if (auto envelope = Backend::DecodeEnvelope(body)) {
        (void)Backend::IsEnvelope(*envelope);
        (void)envelope->dump();
      }
      break;
    }
  }
  return 0;
}
