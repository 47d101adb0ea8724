#include "constructorfiletransport.h"

#include "datalinklogging.h"
#include "datasource.h"
#include "decryptconfig.h"
#include "qcryptoanubis.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QLatin1String kHmi("hmi");
const QLatin1String kValuesHmi("-2");
const QLatin1String kData("data");

// hmi["-2"].data of a DUI description; false when any step of the way is empty or missing.
bool valueEntries(const QJsonObject &root, QJsonArray *data)
{
    const QJsonObject hmi = root.value(kHmi).toObject();
    const QJsonObject valuesHmi = hmi.value(kValuesHmi).toObject();
    *data = valuesHmi.value(kData).toArray();
    return !root.isEmpty() && !hmi.isEmpty() && !valuesHmi.isEmpty() && !data->isEmpty();
}
} // namespace

void ConstructorFileTransport::setDuiFile(const QByteArray &duiFile)
{
    if (m_duiFile == duiFile)
        return;
    m_duiFile = duiFile;
    Q_EMIT duiFileChanged();
}

void ConstructorFileTransport::sync(const QStringList &names, bool toDevice)
{
    if (toDevice)
        save(names);
    else
        restore();
}

void ConstructorFileTransport::save(const QStringList &names)
{
    QJsonObject root = QJsonDocument::fromJson(m_duiFile).object();
    QJsonArray data;
    // Not a cancelled dialog: the page must say why nothing was saved.
    if (m_duiFile.isEmpty() || !valueEntries(root, &data)) {
        failAndEnd(Failure::NothingToSave);
        return;
    }

    for (qsizetype i = 0; i < data.size(); ++i) {
        QJsonObject entry = data.at(i).toObject();
        const QString name = entry.value(QLatin1String("name")).toString();
        Variable *variable = names.contains(name) && dataSource() ? dataSource()->variable(name) : nullptr;
        if (!variable)
            continue;
        entry.insert(QStringLiteral("value"), variable->strValue());
        data.replace(i, entry);
    }
    QJsonObject hmi = root.value(kHmi).toObject();
    QJsonObject valuesHmi = hmi.value(kValuesHmi).toObject();
    valuesHmi.insert(kData, data);
    hmi.insert(kValuesHmi, valuesHmi);
    root.insert(kHmi, hmi);

    chooseFile(FileChooser::Save, tr("Сохранить конфигурацию"), tr("Конфигурация (*.cfg)"));
    const QByteArray json = QJsonDocument(root).toJson(QJsonDocument::Compact);
    // What is enciphered is not logged in the clear.
    qCDebug(lcDataLink).noquote() << "Saving the configuration," << json.size() << "bytes before enciphering";
    QCryptoAnubis cipher;
    cipher.setKey(configFilePassphrase());
    writeAndEnd(cipher.encrypt(json));
}

void ConstructorFileTransport::restore()
{
    chooseFile(FileChooser::Open, tr("Прочитать конфигурацию"), tr("Конфигурация (*.cfg)"));
    QByteArray bytes;
    if (!readOrEnd(&bytes))
        return;
    // A file made with another key deciphers to bytes that do not parse.
    QJsonDocument document;
    if (!parseOrEnd(decryptConfig(bytes), &document))
        return;

    if (m_duiFile.isEmpty()) {
        failAndEnd(Failure::NothingToRead);
        return;
    }
    QJsonArray data;
    if (!valueEntries(document.object(), &data)) {
        failAndEnd(Failure::Unread);
        return;
    }
    // Every entry of the file counts, whatever names the sync was given.
    applyEntries(data);
    endSync(true);
}
