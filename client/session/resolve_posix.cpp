// The name look-up through the C library's resolver (native builds).
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <cstring>
#include "client/session/resolve.h"

// Asks getaddrinfo for IPv4 stream addresses and hands back the first one, leaving address
// untouched when there is none.
bool resolveHostName(const string& name, uint32_t& address) {
  addrinfo hints;
  memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &result) != 0 || !result) return false;
  bool found = false;
  for (addrinfo* a = result; a; a = a->ai_next) {
    if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
      address = reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
      found = true;
      break;
    }
  }
  // The result list must be given back on success too, which is why the loop breaks out to here
  // instead of returning.
  freeaddrinfo(result);
  return found;
}
