#pragma once

#include <QByteArray>
#include <QObject>

// Anubis in CBC mode inside the envelope of our enciphered files: a random 16-byte
// initialisation vector, then the blocks of the padded message. The last padding byte
// tells the padding length (1 to 16).
class QCryptoAnubis : public QObject
{
    Q_OBJECT
public:
    explicit QCryptoAnubis(QObject *parent = nullptr);

    // Key := MD5 of the Latin-1 bytes of the text; characters beyond Latin-1 count as '?'.
    void setKey(const QString &text);
    // Takes exactly 16 bytes; any other length keeps the current key and gives false.
    bool setKey(const QByteArray &key);

    QByteArray encrypt(const QByteArray &plain) const;
    // Empty when the input is shorter than two blocks or not a whole number of blocks.
    QByteArray decrypt(const QByteArray &envelope) const;

private:
    QByteArray m_key;
};
