/*
 * Defines two log categories; a filter rule on quorvel.discovery* covers both.
 */
#include "discoverylogging.h"

Q_LOGGING_CATEGORY(lcDiscovery, "quorvel.discovery")
Q_LOGGING_CATEGORY(lcDiscoveryLowLevel, "quorvel.discovery.lowlevel")
