#pragma once

// The host's debug texts go to stderr only when TESSALY_MORREL_DEBUG is set.
bool MorrelDebugEnabled();
void MorrelDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
