#pragma once

class QQmlEngine;

class QString;

// Shows every page in the language just installed: the engine re-evaluates the pages'
// translated texts, and the standard buttons of the open and hidden dialogs, which Qt
// names once when it makes them, are named again from Qt's own catalogue. The pages read
// the language as Qt.uiLanguage (a Russian user writes a decimal comma).
void retranslatePages(QQmlEngine *engine, const QString &language);
