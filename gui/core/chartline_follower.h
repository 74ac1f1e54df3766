// How a chart follows the appearance of one of its lines: the forwarder watches the
// collection of chart lines and fires its own event source (null event) when the followed
// line changes or the collection is reset; the chart then reads the line's look through
// the getters.
//
//   Ptr<ChangeForwarder> f = new ChangeForwarder(line, chartLines);
//   subscription = subscribe(f->getDependee(), makeMemberListener(this, &Chart::onLineChanged));
//   uint32_t colour = f->lineColor();
#pragma once
#include "base/event.h"
#include "base/ibase.h"
#include "model/enum.h"
#include "model/types/chart.h"

class ChangeForwarder : public IBase {
public:
  ChangeForwarder(ChartLine* line, IEnum* collection);
  ~ChangeForwarder() override;

  // The source fired on every change of the followed line (no reference added).
  virtual Dependee* getDependee() { return dependee; }
  // The fields of the followed chart line.
  virtual uint32_t lineColor() { return line->lineColor; }
  virtual uint32_t lineStyle() { return line->lineStyle; }
  virtual uint32_t lineOpacity() { return line->lineOpacity; }
  virtual uint32_t fillColor() { return line->fillColor; }
  virtual uint32_t fillOpacity() { return line->fillOpacity; }

private:
  void onCollectionEvent(uint32_t code, void* object);

  Ptr<Dependee> dependee;
  Ptr<ChartLine> line;
  Ptr<IEnum> collection;
  Ptr<IBase> subscription;
};
