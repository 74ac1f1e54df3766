// The product operator side (until the toolkit's message box is in): the log.
#include "client/confirmer.h"

ConfirmerUi* newDefaultConfirmerUi() { return newLogConfirmerUi(); }
