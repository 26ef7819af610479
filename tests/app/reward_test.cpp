#include "device_app.h"
