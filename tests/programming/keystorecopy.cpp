// Another copy of the program on the same key container: a process of its own, in the
// container's folder, with the same machine-wide settings. It reads one command a line and
// answers each with one line (newlines of a message written as "\n"):
//   install <path> <password> <0|1>   the key store's answer
//   installAll <password> <path>...   "started", then each answer, as fast as it can
//   remove <name>, removeAt <index> <name>, removeLock
//   list, lockKey
//   hold, release                      "held" once it holds the container's lock (waiting
//                                      for it as long as it takes), "released" after
//   makeKey <path> <id> <name> <password>   writes a key file (for timing runs)
//   keystorecopy <container folder> <settings folder>
#include "personalization.h"
#include "qcryptoanubis.h"
#include "systemsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
    SystemSettings::setDirectory(QString::fromLocal8Bit(argv[2]));

    Personalization person;
    QLockFile held(QDir::current().filePath(QStringLiteral("keystorage.bin.lock")));
    QTextStream in(stdin);
    in.setEncoding(QStringConverter::Utf8);
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    const auto answer = [&out](const QString &text) {
        out << QString(text).replace(QLatin1Char('\n'), QLatin1String("\\n")) << '\n';
        out.flush();
    };
    QString line;
    while (in.readLineInto(&line)) {
        const QStringList words = line.split(QLatin1Char(' '));
        const QString command = words.value(0);
        if (command == QLatin1String("install")) {
            answer(person.installClientKey(words.value(1), words.value(2), words.value(3) == QLatin1String("1")));
        } else if (command == QLatin1String("installAll")) {
            answer(QStringLiteral("started"));
            for (int i = 2; i < words.size(); ++i)
                answer(person.installClientKey(words.at(i), words.value(1), false));
        } else if (command == QLatin1String("remove")) {
            answer(person.removeClientKey(words.mid(1).join(QLatin1Char(' '))));
        } else if (command == QLatin1String("removeAt")) {
            answer(person.removeClientKeyAt(words.value(1).toInt(), words.mid(2).join(QLatin1Char(' '))));
        } else if (command == QLatin1String("removeLock")) {
            answer(person.removeLockKey());
        } else if (command == QLatin1String("list")) {
            answer(person.getInstallClientKey());
        } else if (command == QLatin1String("lockKey")) {
            answer(person.getLockKey());
        } else if (command == QLatin1String("hold")) {
            answer(held.lock() ? QStringLiteral("held") : QStringLiteral("not held %1").arg(int(held.error())));
        } else if (command == QLatin1String("release")) {
            held.unlock();
            answer(QStringLiteral("released"));
        } else if (command == QLatin1String("makeKey")) {
            QCryptoAnubis cipher;
            cipher.setKey(words.value(4));
            const QJsonObject key { { QStringLiteral("id"), words.value(2) },
                                    { QStringLiteral("key"), QStringLiteral("1") + words.value(2) },
                                    { QStringLiteral("name"), words.value(3) } };
            QFile file(words.value(1));
            const bool written = file.open(QIODevice::WriteOnly)
                    && file.write(cipher.encrypt(QJsonDocument(key).toJson())) > 0;
            answer(written ? QString() : file.errorString());
        } else {
            answer(QStringLiteral("unknown command ") + command);
        }
    }
    return 0;
}
