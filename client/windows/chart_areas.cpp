// The chart parts of the property windows.
#include "client/windows/chart_areas.h"
#include "client/widgets/session_view_factories.h"
#include "gui/form.h"

IBase* (*ChartAreas::newDataSourceChart)(IBase*, Session*, uint32_t) = nullptr;
IBase* (*ChartAreas::addChartStorageRows)(Session*, Form*, uint32_t* [4], bool) = nullptr;

IBase* addKeepTimeRows(Session* session, Form* form, uint32_t* keepTimes[4], bool defaultsAllowed) {
  // Installed rows replace the plain ones entirely, and their holder passes through to the caller,
  // who must keep it.
  if (ChartAreas::addChartStorageRows) return ChartAreas::addChartStorageRows(session, form, keepTimes, defaultsAllowed);
  if (!form) return nullptr;
  static const char* const CAPTIONS[] = {"Raw Value Keep Time", "10 Min Value Keep Time", "2 Hour Value Keep Time",
                                         "1 Day Value Keep Time"};
  // Seconds per stored value of each level, in the order of keepTimes: 600 is 10 minutes, 7200 is
  // 2 hours, 86400 is a day. No level can be kept for less than one step.
  static const uint32_t STEPS[] = {1, 600, 7200, 86400};
  form->addView(newCaptionView("Settings that control how much detail is stored for how long time"));
  for (uint32_t i = 0; i < 4; ++i)
    form->addView(newIntervalChoiceView(CAPTIONS[i], keepTimes[i], session, STEPS[i], 0xFFFFFFFFu, defaultsAllowed));
  return nullptr;
}
