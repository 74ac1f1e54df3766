// The client's process-wide state, as far as the transport uses it: the receive buffer that
// every Medium reads into and the traffic counters that the sockets raise (the main window's
// status bar turns them into rates). The program builds one ClientContext at start-up, after
// BaseGlobals, and reaches it through the global pointer clientContext; the rest of the
// client's process-wide state joins this class as it is built.
#pragma once
#include <cstdint>

class ClientContext {
public:
  // Large enough that a burst of pushed messages (thousands of records) or a list's page is
  // taken in a few reads: each read is a call into the system, and under Wine a socket event
  // through the window system and a round trip to the Wine server.
  static const uint32_t RECEIVE_BUFFER_SIZE = 262144;

  // Makes everything zero and publishes itself as clientContext.
  ClientContext();
  // Clears clientContext when it is this one.
  ~ClientContext();
  ClientContext(const ClientContext&) = delete;
  ClientContext& operator=(const ClientContext&) = delete;

  // Shared by every Medium; each read overwrites it, so its bytes are valid only during
  // the data callback of that read.
  uint8_t receiveBuffer[RECEIVE_BUFFER_SIZE];

  // Traffic counters: Medium raises the first five, UDP the last four and the first two.
  uint64_t bytesSent;
  uint64_t bytesReceived;
  uint64_t tcpConnections;
  uint64_t tcpBytesSent;
  uint64_t tcpBytesReceived;
  uint64_t udpBytesSent;
  uint64_t udpBytesReceived;
  uint64_t udpDatagramsSent;
  uint64_t udpDatagramsReceived;
};

extern ClientContext* clientContext;
