/*
 * Defines the process-wide settings object, which loadSettings fills through readSettings.
 */
#include "archive/settings.h"

Settings settings;
