// The name look-up through Winsock.
#include <winsock2.h>
#include <windows.h>
#include <cstring>
#include "client/session/resolve.h"

// Copies the first IPv4 address gethostbyname finds, leaving address untouched on failure; the
// hostent belongs to Winsock and is not freed.
bool resolveHostName(const string& name, uint32_t& address) {
  hostent* host = gethostbyname(name.c_str());
  if (!host || host->h_addrtype != AF_INET || host->h_length != 4 || !host->h_addr_list || !host->h_addr_list[0])
    return false;
  memcpy(&address, host->h_addr_list[0], 4);
  return true;
}
