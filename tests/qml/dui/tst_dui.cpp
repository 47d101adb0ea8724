/*
 * Builds the test program's main() around DuiSuiteSetup; no Q_OBJECT here, so no moc include.
 */
#include "duisuitesetup.h"

#include <QtQuickTest/quicktest.h>

QUICK_TEST_MAIN_WITH_SETUP(dui, DuiSuiteSetup)
