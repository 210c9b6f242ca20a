#include "DiskSettingsFile.h"
