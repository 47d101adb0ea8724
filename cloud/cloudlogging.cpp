/*
 * Defines the logging category that the cloud sources write to.
 */
#include "cloudlogging.h"

Q_LOGGING_CATEGORY(lcCloud, "quorvel.cloud")
