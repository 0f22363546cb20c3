/*
 * Answers with the request's own time as fractional seconds: a NowMs of 1500 gives 1.5.
 */
#include "server/clock/clock_module.h"

namespace Server {

void ClockModule::Register(ModuleRegistry& registry) {
  registry.AddFunction(
      "GetServerTime",
      [](RequestContext& ctx, const Json&) {
        return FunctionResult::Ok(Json{{"Time", static_cast<double>(ctx.NowMs) / 1000.0}});
      },
      Access::Anonymous);
}

}  // namespace Server
