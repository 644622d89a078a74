// Everything the platform layer offers.
#pragma once

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/types.h"
#include "platform/ui.h"
