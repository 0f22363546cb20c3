/*
 * Lets a test observe outgoing calls through lambdas that append to a vector inside the recorder.
 * Construction registers the lambda and destruction unregisters it, so a recorder has to be alive
 * while the calls it watches are made.
 */
#pragma once
// Records analytics events and bug-report mails for the overlay tests.
#include <string>
#include <vector>

#include "backend/analytics/orr_analytics.h"
#include "screens/overlays/alerts_canvas.h"

namespace ScreensTests {

struct AnalyticsRecorder {
  struct Event {
    std::string Name;
    Orrindale::AnalyticsParameters Params;
  };
  std::vector<Event> Events;
  int Id;
  AnalyticsRecorder() {
    // The lambda holds this, so the recorder must stay at the address where it was built.
    Id = Orrindale::OrrAnalytics::AddSink(
        [this](const std::string& name, const Orrindale::AnalyticsParameters& p) { Events.push_back({name, p}); });
  }
  ~AnalyticsRecorder() { Orrindale::OrrAnalytics::RemoveSink(Id); }
};

// Keeps every report's callbacks so a test can answer it.
struct ReportRecorder {
  struct Report {
    bool Loading = true;
    bool ForceNoSnapshot = true;
    Scripts::UI::AlertsCanvas::Action OnSuccess, OnFailure;
  };
  std::vector<Report> Reports;
  ReportRecorder() {
    Scripts::UI::AlertsCanvas::Hooks.SendEmailAndSnapshot = [this](bool loading, auto onSuccess, auto onFailure,
                                                                   bool forceNoSnapshot) {
      // Braces fill the fields in declaration order, so forceNoSnapshot goes second although the
      // hook receives it last.
      Reports.push_back({loading, forceNoSnapshot, std::move(onSuccess), std::move(onFailure)});
    };
  }
  ~ReportRecorder() { Scripts::UI::AlertsCanvas::Hooks.SendEmailAndSnapshot = nullptr; }
};

}  // namespace ScreensTests
