// How long the server keeps measured values, and what that costs: the rows of the four
// keep times of the resolution levels ("Raw Value Keep Time", "10 Min Value Keep Time",
// "2 Hour Value Keep Time", "1 Day Value Keep Time") under a caption, and below them the
// "Approximate Storage Size" that they make, kept current while the operator edits (25
// bytes a value, the raw level counted as one value every 10 seconds; computed in 64
// bits). Shown in the server configuration window (the server-wide defaults) and in the
// Data Source window (per data source, where a keep time of 0 stands for the default):
//
//   Ptr<ChartStorageForm> storage = new ChartStorageForm(session, form,
//       {&source->keepTimeRaw, &source->keepTime10min, &source->keepTime2hour, &source->keepTime1day}, true);
//
// GUI thread only.
#pragma once
#include "base/event.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include <cstdint>
#include <initializer_list>

class Form;
class PresetView;
class Session;
class SubscriptionList;
class View;

class ChartStorageForm : public IBase {
public:
  // Adds the rows to the form (before its load); the keep times are u32 seconds of the
  // edited object. defaultsAllowed: 0 shows "default" and counts the configuration's.
  ChartStorageForm(Session* session, Form* form, std::initializer_list<uint32_t*> keepTimes, bool defaultsAllowed);
  ~ChartStorageForm() override;

  // The size from what the rows show now; the size row shows it.
  void updateSize();
  uint64_t getSize() const { return size; }
  const string& getSizeText() const { return sizeText; }
  PresetView* getRow(uint32_t level) const { return level < rows.size() ? rows[level].get() : nullptr; }

private:
  void onRowChanged(IEvent* event);

  Ptr<Session> session;
  bool defaultsAllowed;
  uint32_t* keep[4];
  vector<Ptr<PresetView>> rows;
  Ptr<SubscriptionList> subscriptions;
  uint64_t size;
  string sizeText;
  Ptr<View> sizeRow;
};
