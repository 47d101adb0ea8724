#include "duisuitesetup.h"

#include <QtQuickTest>

QUICK_TEST_MAIN_WITH_SETUP(dui, DuiSuiteSetup)
