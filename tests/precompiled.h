// The Qt headers nearly every test file parses, compiled once per set of the QtTest macros
// the tests are built with (cmake/QuorvelTestBuild.cmake). A test file still includes what it
// uses itself: the check build compiles every test file without this header.
#pragma once

#include <QtCore/QtCore>
#include <QtNetwork/QtNetwork>
#include <QtQml/QtQml>
#include <QtSerialPort/QtSerialPort>
#include <QtTest/QtTest>
