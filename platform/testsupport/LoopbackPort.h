#pragma once
// Loopback ports for test peers.

#include <cstdint>

// A TCP port on 127.0.0.1 that nobody listened on a moment ago (the kernel's
// pick), or 0 when none could be had. Another process may still take it
// before the caller binds it; fixtures retry with a new port when binding fails.
uint16_t FreeLoopbackPort();

// Polls until something accepts TCP connections on 127.0.0.1:port, for at most
// timeoutMs milliseconds. True when a connection succeeded.
bool WaitForLoopbackListener(uint16_t port, int timeoutMs = 5000);

// A TCP connection to 127.0.0.1:port (blocking, close-on-exec): its
// descriptor, the caller's to close, or -1 when it could not be made.
int ConnectLoopback(uint16_t port);
