#pragma once
// When the player leaves, a local notification is set for the moment the
// first goal that production alone can finish will be done. The estimate
// reads the generators through a ProductionView, which the generators and
// the booster fill in; without one no goal can be estimated.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/singleton.h"

namespace Scripts {

class MissionPushNotification : public Orrindale::Singleton<MissionPushNotification> {
 public:
  static constexpr std::string_view StaticTypeName = "MissionPushNotification";
  std::string_view TypeName() const override { return StaticTypeName; }

  // "Never": the notification is in effect not shown.
  static constexpr double Never = 2147483647.0;
  static constexpr const char* Title = "Goal Completed! \xF0\x9F\x8E\x89";
  static constexpr const char* Body = "You've completed one of your goals! Come claim your reward now.";

  struct Generator {
    int Slot = 0;
    unsigned int Level = 0;
    bool Automated = false;
    bool Clicked = false;
    double ProductionTime = 0;     // seconds per cycle
    double SingleTickRevenue = 0;  // views per cycle
    bool Runs() const { return Level > 0 && (Automated || Clicked); }
  };

  // What the estimate needs of the world's production.
  class ProductionView {
   public:
    virtual ~ProductionView() = default;
    // The active generators in slot order; with boosterOn false as if the
    // booster were switched off.
    virtual std::vector<Generator> Generators(bool boosterOn) const = 0;
    virtual double BoostEndTime() const = 0;  // 0 when none
    virtual double Now() const = 0;
    // Views all generators earn in `seconds`, the booster counted.
    virtual double SimulateTimeAway(double seconds) const = 0;
  };
  static std::shared_ptr<ProductionView>& Production();

  void OnApplicationPause(bool paused) override;
  void CheckNotification();

  static double GetTimeForViews(const ProductionView& view, double requestedViews, bool checkBattery);
  static double GetTimeForViews(const ProductionView& view, const Generator& generator, double viewsNeeded,
                                bool checkBattery);
  // The whole seconds the notification waits for an estimate.
  static int NotificationSeconds(double estimate);

 private:
  static double WorldEstimate(const ProductionView& view, double requestedViews, bool checkBattery, bool boosterOn);
};

}  // namespace Scripts
