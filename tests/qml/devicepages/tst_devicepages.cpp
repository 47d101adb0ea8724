#include "devicesuitesetup.h"

#include <QtQuickTest>

QUICK_TEST_MAIN_WITH_SETUP(devicepages, DeviceSuiteSetup)
