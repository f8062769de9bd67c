#pragma once

// The command rows moved below the panes, so a pane can keep a target of its own.
#include "ui/CommandTable.h"
