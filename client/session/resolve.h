// The blocking look-up of a server's host name (gethostbyname): the product's side is
// Winsock, the native side the C library's resolver.
#pragma once
#include "base/string.h"
#include <cstdint>

// The first IPv4 address of the name, in network order; false when the name has none.
bool resolveHostName(const string& name, uint32_t& address);
