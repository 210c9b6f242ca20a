#include "SystemShutdown.h"
