#pragma once

#include <QByteArray>
#include <QJsonDocument>

namespace Orvix {

// True when every size, length and offset of a document in Qt's binary JSON format
// lies within data. QBinaryJson's own check adds them in 32 bits, so a size near
// 0xFFFFFFFF wraps round and it reads far past the buffer.
bool isSoundBinaryJson(const QByteArray &data);

// The document, or a null one when data is not sound binary JSON.
QJsonDocument binaryJsonDocument(const QByteArray &data);

} // namespace Orvix
