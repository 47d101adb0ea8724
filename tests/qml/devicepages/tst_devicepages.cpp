/*
 * Builds the test program's main() around DeviceSuiteSetup, which does all the setup.
 */
#include "devicesuitesetup.h"

#include <QtQuickTest/quicktest.h>

QUICK_TEST_MAIN_WITH_SETUP(devicepages, DeviceSuiteSetup)
