#pragma once

class QUrl;

// The addresses the program hands to the desktop. A DUI description is script from any
// device on the network; through Qt.openUrlExternally it could have the desktop open a
// local file or start a program registered for some scheme. Only web, mail, telephone and
// message addresses leave the program; anything else is refused with a log line.
class ExternalUrlFilter
{
public:
    static bool isAllowed(const QUrl &url);
    // Opens url with the desktop when it is allowed; false otherwise.
    static bool open(const QUrl &url);
    // Puts the filter in front of Qt.openUrlExternally in every engine. Safe to repeat.
    static void install();
};
