#pragma once
#include "SolutionMain.h"
#include "app/cli.h"

namespace app {
// Runs the app in a desktop window until it exits. Returns the process status.
int runDesktop(const Options& options, DeviceFacts facts);
}
