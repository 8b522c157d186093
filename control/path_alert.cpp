/*
 * Writes an alert to the log, caption before text.
 */
#include "control/path_alert.h"

#include "engine/log.h"

void PathFinderAlert(const char *text, const char *caption) { LogPrint(3, "%s: %s", caption, text); }
