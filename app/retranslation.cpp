/*
 * Sets the engine's language and has it translate again, then goes through each top-level Quick
 * window, emptying and refilling the button set of its dialog button boxes so that the buttons get
 * new texts.
 */
#include "retranslation.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>

namespace {
void renameStandardButtons(QObject *root)
{
    const auto boxes = root->findChildren<QObject *>();
    for (QObject *object : boxes) {
        if (!object->inherits("QQuickDialogButtonBox"))
            continue;
        const QVariant buttons = object->property("standardButtons");
        if (buttons.toInt() == 0)
            continue;
        // The box makes its buttons anew only when the set changes.
        object->setProperty("standardButtons", 0);
        // Puts back the set read before the clearing, so the same buttons return.
        object->setProperty("standardButtons", buttons);
    }
}
} // namespace

void retranslatePages(QQmlEngine *engine, const QString &language)
{
    engine->setUiLanguage(language);
    engine->retranslate();
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window))
            renameStandardButtons(quick);
    }
}
