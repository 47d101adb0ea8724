#pragma once

#include <QQmlEngineExtensionPlugin>

// The QML engine extension plugin the program exports. Nothing loads it, and its
// engine initialisation adds nothing.
class OrvixPlugin : public QQmlEngineExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlEngineExtensionInterface_iid)
public:
    explicit OrvixPlugin(QObject *parent = nullptr);
};
