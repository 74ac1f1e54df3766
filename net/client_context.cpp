// The client's process-wide state used by the transport.
#include "net/client_context.h"
#include <cstring>

// Construction zeroes the buffer and counters, then publishes the object through clientContext;
// destruction clears that pointer only while it still names this object, so a newer context stays
// published.
ClientContext* clientContext = nullptr;

ClientContext::ClientContext()
    : bytesSent(0),
      bytesReceived(0),
      tcpConnections(0),
      tcpBytesSent(0),
      tcpBytesReceived(0),
      udpBytesSent(0),
      udpBytesReceived(0),
      udpDatagramsSent(0),
      udpDatagramsReceived(0) {
  memset(receiveBuffer, 0, sizeof receiveBuffer);
  clientContext = this;
}

ClientContext::~ClientContext() {
  if (clientContext == this) clientContext = nullptr;
}
