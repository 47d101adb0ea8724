#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDataLink)
// A line for every attribute of every variable a description adds: thousands a description.
Q_DECLARE_LOGGING_CATEGORY(lcDataLinkAttributes)
