/*
 * Keeps one borrowed sink pointer; replacing it hands the old one back, undeleted.
 */
#include "gui/windowevents.h"

static IWindowEventSink* currentSink = nullptr;

IWindowEventSink* setWindowEventSink(IWindowEventSink* sink) {
  IWindowEventSink* old = currentSink;
  currentSink = sink;
  return old;
}

IWindowEventSink* getWindowEventSink() { return currentSink; }
