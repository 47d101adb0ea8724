#include "qmlsuitesetup.h"
#include <QtQuickTest>

QUORVEL_QML_SUITE(harness)
