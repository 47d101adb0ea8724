/*
 * Defines the logging category whose messages Qt's filter rules switch by name.
 */
#include "scriptguardlogging.h"

Q_LOGGING_CATEGORY(lcScriptGuard, "quorvel.scriptguard")
