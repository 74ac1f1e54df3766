// The native operator side: no windows, so the log stands in for the message boxes.
#include "client/confirmer.h"

ConfirmerUi* newDefaultConfirmerUi() { return newLogConfirmerUi(); }
