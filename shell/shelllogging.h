#pragma once

#include <QLoggingCategory>

// Diagnostics of the application shell.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
