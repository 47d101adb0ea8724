/*
 * Defines the logging category lcShell, whose name quorvel.shell is what Qt's filter rules match.
 */
#include "shelllogging.h"

Q_LOGGING_CATEGORY(lcShell, "quorvel.shell")
