// libQuenro.so is the encoder core taken whole; its only visible symbols are
// the C exports declared in Quenro.h.
#include "Quenro.h"
