#include "QtProcessStarter.h"
