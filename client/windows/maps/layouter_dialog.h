// The "Layouter": the small window in which the operator lays a network map out
// automatically. It edits the map's two layout settings ("Density", "Quality") and saves
// them, fills a LayoutEngine from the map's elements and links, runs it level by level in
// slices on the GUI thread with a progress bar (client/map/core/layout_run.h: no slice holds
// the GUI long), and sends the resulting positions to the server in one transaction at
// the end. After the first slice, a turn of the loop runs the slices that fit its time
// (LAYOUT_SLICE_MS): a small map is laid out in the next turn, without waiting for the
// slice timer between two slices (whose shortest period a busy machine stretches); a large
// one goes on a slice a turn. The clock decides only that: the slices, and so the
// positions, are the same on any machine (for the same map, settings and map id, which
// seeds the random starts).
// Nothing on the map moves before the server answers: the transaction carries copies of
// the elements, and the map follows the mirror's change. Closing the window before the
// end sends no position.
//
//   openLayouter(session, mapId, selectedElementIdsNow, false, editorWindow, boxOf);
//
// With elements selected when "Layout" is pressed, it moves only those (the others stay
// where they are and are not sent); with none, or with the run-at-once flag (after a
// discovery), the whole map is laid out from random starts. The settings are saved into the
// map as the server has it at that moment: a change made while the window was open stays.
// The window manager holds it under LAYOUT_DIALOG and the map id. Log lines start with
// "LayouterDialog: ". GUI thread only.
#pragma once
#include "base/function.h"
#include "base/geometry.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include "client/map/core/layout_run.h"
#include <cstdint>
#include <windows.h>

class AMirror;
class ButtonBar;
class Form;
class IEvent;
class IWindow;
class LayoutEngine;
class NetworkMap;
class Session;
class SubscriptionList;
class Timer;
class TopWindow;

// The window manager's name of the layout dialogs (one a map).
extern const char LAYOUT_DIALOG[];

class LayouterDialog : public IBase {
public:
  // The box of an element on the map in map units (the editor's items know it); an empty
  // answer (0 x 0) takes an estimate from the label.
  typedef function<Size(uint32_t)> BoxOf;
  // The ids of the elements selected on the map now (the editor's selection).
  typedef function<vector<uint32_t>()> SelectionOf;
  // Milliseconds from any fixed start.
  typedef function<double()> Clock;
  static const int32_t LAYOUT = 1;
  static const int32_t CANCEL = 2;

  LayouterDialog(Session* session, uint32_t mapId, const SelectionOf& selectionOf, const BoxOf& boxOf,
                 IWindow* parent);
  ~LayouterDialog() override;
  // 1: the window.
  void* queryInterface(int id) override;

  // Starts a run (the "Layout" button: the selection when there is one; run at once: the
  // whole map). Nothing when a run is going or the form refuses its values.
  void start(bool selectionOnly);
  // Drops the run and closes the window.
  void cancel();

  IWindow* getWindow();
  Form* getForm() const { return form.get(); }
  ButtonBar* getButtons() const { return buttons.get(); }
  bool isRunning() const { return run.get() != nullptr; }
  // Whether the window has gone (closed, cancelled or done).
  bool isClosed() const { return closed; }
  uint32_t getProgress() const { return (uint32_t)progress; }
  uint32_t getLevels() const;
  // The window the dialog's window was made over (its owner; null for none).
  HWND getOwnerHandle() const { return ownerHandle; }
  // Slices run so far in this dialog, and the longest turn of slices with its progress
  // shown (ms).
  uint32_t slicesRun() const { return slices; }
  double longestSliceMs() const { return longestSlice; }
  // The times the slice timer was armed: the turns of the loop the runs waited for.
  uint32_t timerWaits() const { return waits; }
  // The clock of the turns (it tells how many slices a turn runs, never what a slice does):
  // the steady clock unless set before a start.
  void setClock(const Clock& c) { sliceClock = c; }

  // The steps, public for tests. The selection is taken when the engine is built. runSlice
  // is a turn of the slice timer.
  LayoutEngine* buildLayoutEngine(bool selectionOnly);
  void runSlice();
  // Sends the movable nodes' positions as one transaction; answers how many.
  uint32_t applyLayout(LayoutEngine* engine);

private:
  void onLayout(IEvent* event);
  void onCancel(IEvent* event);
  void onDestroy(IEvent* event);
  // The slices of a turn: the first slice alone, or those that fit a slice's time.
  void runSlices(bool first);

  Ptr<Session> session;
  uint32_t mapId;
  SelectionOf selectionOf;
  BoxOf boxOf;
  Ptr<AMirror> mapMirror, elementMirror;
  Ptr<TopWindow> top;
  Ptr<SubscriptionList> subscriptions;
  Ptr<Form> form;
  Ptr<ButtonBar> buttons;
  // The form edits a copy of the map for its layout settings, which alone are taken from it;
  // the progress row shows `progress`.
  Ptr<NetworkMap> settings;
  int32_t progress;
  Ptr<LayoutRun> run;
  Ptr<Timer> sliceTimer;
  Clock sliceClock;
  uint32_t slices, waits;
  double longestSlice;
  HWND ownerHandle;
  bool closed;
};

// Opens the layout dialog of the map (or brings the open one to the front), over the
// editor's window; with runAtOnce the whole map is laid out at once. Null without a window
// manager, when the session has no such map, or when the run at once ended in its first
// slice (the window closed).
LayouterDialog* openLayouter(Session* session, uint32_t mapId, const LayouterDialog::SelectionOf& selectionOf,
                             bool runAtOnce, IWindow* parent, const LayouterDialog::BoxOf& boxOf = LayouterDialog::BoxOf());
