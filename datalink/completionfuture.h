#pragma once

#include <QObject>

// What the three completion objects share: a flag that turns true once, an error text that
// stays empty on success, and the signal the waiting side listens to.
class CompletionFuture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool complite READ complite NOTIFY complited)
    Q_PROPERTY(QString errorString READ errorString)

public:
    explicit CompletionFuture(QObject *parent = nullptr) : QObject(parent) { }

    bool complite() const { return m_complite; }
    QString errorString() const { return m_errorString; }
    void setErrorString(const QString &text) { m_errorString = text; }

    // Completes once: the waiting side usually deletes the object in its handler, so a
    // second signal would reach a handler that no longer expects it.
    void setComplete();

Q_SIGNALS:
    void complited();

private:
    bool m_complite = false;
    QString m_errorString;
};
