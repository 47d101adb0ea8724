/*
 * Defines the logging category that filter rules address as quorvel.programming.
 */
#include "programminglogging.h"

Q_LOGGING_CATEGORY(lcProgramming, "quorvel.programming")
