#include "datalinklogging.h"

Q_LOGGING_CATEGORY(lcDataLink, "quorvel.datalink")
