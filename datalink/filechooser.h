#pragma once

#include <QString>
#include <functional>

// Where the file transports ask the user for a file. The program shows a modal file dialog;
// tests install a chooser that answers with a path of their own.
class FileChooser
{
public:
    enum Mode { Open, Save };
    using Chooser = std::function<QString(Mode mode, const QString &caption,
                                          const QString &startPath, const QString &filter)>;

    // The chosen path, empty when the user cancelled.
    static QString choose(Mode mode, const QString &caption, const QString &startPath,
                          const QString &filter);
    // An empty chooser brings the dialogs back.
    static void setChooser(const Chooser &chooser);
};
