#pragma once

#include <QQmlNetworkAccessManagerFactory>

class QQmlEngine;

// The network access of the pages' engine: pictures, XMLHttpRequest and components a page
// loads from an address. A device's description names such addresses, so each load is
// bounded in size and time, and a compressed body that would unpack beyond the size bound
// is refused (the picture decoder unpacks an svgz whole, whatever its size). A synchronous
// request to the network is refused: its wait is native, and nothing could end it.
class ScriptNetworkFactory : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override;

    // Largest body taken, in bytes, and longest load, in milliseconds; a negative value
    // restores the default.
    static qint64 sizeLimit();
    static void setSizeLimit(qint64 bytes);
    static int timeLimit();
    static void setTimeLimit(int ms);
};

// The engine's script guard and its network access, before the first page is loaded.
void prepareScriptEngine(QQmlEngine *engine);
