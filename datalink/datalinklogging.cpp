/*
 * Defines the two categories, whose names let logging rules filter them separately.
 */
#include "datalinklogging.h"

Q_LOGGING_CATEGORY(lcDataLink, "quorvel.datalink")
Q_LOGGING_CATEGORY(lcDataLinkAttributes, "quorvel.datalink.attributes")
