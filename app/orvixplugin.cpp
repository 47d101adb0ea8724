/*
 * Hands the parent to the base class and sets up nothing else.
 */
#include "orvixplugin.h"

OrvixPlugin::OrvixPlugin(QObject *parent) : QQmlEngineExtensionPlugin(parent) { }
