#pragma once

#include <QLoggingCategory>

// Diagnostics of the device search and the network devices.
Q_DECLARE_LOGGING_CATEGORY(lcDiscovery)
// Datagram and request dumps.
Q_DECLARE_LOGGING_CATEGORY(lcDiscoveryLowLevel)
