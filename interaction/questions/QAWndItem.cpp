#include "QAWndItem.h"
