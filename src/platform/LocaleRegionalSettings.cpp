#include "LocaleRegionalSettings.h"
