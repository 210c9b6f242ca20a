#include "SyncRun.h"
