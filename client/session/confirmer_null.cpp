// The native operator side: no windows, so the log stands in for the message boxes.
#include "client/session/confirmer.h"

ConfirmerUi* newDefaultConfirmerUi() { return newLogConfirmerUi(); }
