// The base library's process-wide state, reachable through the global pointer `base`.
// The program entry builds it on the heap before anything else of the client and destroys
// it last:
//
//   new BaseGlobals;        // sets base, creates the TimerManager, then messageWindow
//   ... run the program ...
//   delete base;            // releases messageWindow, deletes the TimerManager and the
//                           // type registries, sets base to null
//
// Timers, type registries, enumeration caches, the debug history and the traces may only
// be used in between. Everything here belongs to the GUI thread, except the thread map,
// which the start routine of every Thread changes under threadLock.
#pragma once
#include "base/ibase.h"
#include "base/map.h"
#include "base/string.h"
#include "base/thread.h"
#include "base/vector.h"
#include <cstdint>

class TimerManager;
class NullDependee;
class ObjectInterface;

// One loaded module for the crash report.
struct ModuleRecord {
  uintptr_t start;
  uintptr_t end;
  string name;
};

// One row of the single-entry enumeration cache: the two-row table made for it and its
// enumeration.
struct SingleEnumEntry {
  const void* table;
  Ptr<IBase> enumeration;
};

class BaseGlobals {
public:
  static const uint32_t MESSAGE_SCRATCH_SIZE = 65535;
  static const uint32_t NAME_BUFFER_SIZE = 81;
  static const uint32_t DEBUG_HISTORY_SIZE = 200;

  // Makes every member empty, sets base, creates the TimerManager and then the shared
  // hidden message window when it does not exist yet.
  BaseGlobals();
  // Releases messageWindow, deletes the TimerManager, deletes every ObjectInterface of the
  // type registry (through typeRegistryCleanup), sets base to null, then the members go.
  ~BaseGlobals();
  BaseGlobals(const BaseGlobals&) = delete;
  BaseGlobals& operator=(const BaseGlobals&) = delete;

  // The flat form of a database row's message before it is bound (at most 0xFFFF bytes).
  unsigned char messageScratch[MESSAGE_SCRATCH_SIZE];
  // The result of nameNumber; each call overwrites it.
  char nameBuffer[NAME_BUFFER_SIZE];
  // The shared empty object list, made on first use by the object collections.
  Ptr<IBase> emptyObjectList;
  // The enumeration caches: table address -> its enumeration, and the single-entry list.
  map<const void*, Ptr<IBase>> arrayEnums;
  vector<SingleEnumEntry> singleEnums;
  // The shared null event source, made on first use by nullDependee().
  Ptr<NullDependee> nullSource;
  // The one TimerManager, owned.
  TimerManager* timerManager;
  // Guards threadMap.
  Mutex threadLock;
  // Indentation of scope traces and of nested dumps.
  int32_t traceDepth;
  // The last 200 bytes of debug text, for the crash report.
  string debugHistory;
  // Set at start-up by the crash handler's installation.
  void* mainStackMarker;
  uint32_t mainThreadId;
  // Thread id -> a location near the top of that thread's stack, for every running Thread.
  map<uint32_t, void*> threadMap;
  // Loaded modules, filled at start-up by the crash handler's installation.
  vector<ModuleRecord> modules;
  // Object type name (and the name without blanks) -> its interface.
  map<string, ObjectInterface*> typeToIface;
  map<string, ObjectInterface*> strippedTypeToIface;

  // Installed by the object model: deletes every ObjectInterface held by typeToIface (the
  // destructor calls it after the TimerManager is gone and before base becomes null).
  static void (*typeRegistryCleanup)(BaseGlobals& globals);
};

extern BaseGlobals* base;

// "%s-%u" of name and n in BaseGlobals::nameBuffer (the next call overwrites it). A name
// too long for the buffer is cut so that "-" and the number always fit.
const char* nameNumber(const char* name, uint32_t n);
