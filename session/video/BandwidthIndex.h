#pragma once

// The settings' bit rate in kbit/s as the index the remote settings dialog
// uses; a rate without an index is returned unchanged.
unsigned BandwidthToIndex(unsigned kbps);
