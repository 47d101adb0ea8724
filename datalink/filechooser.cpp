#include "filechooser.h"

#include <QFileDialog>

namespace {
QString showDialog(FileChooser::Mode mode, const QString &caption, const QString &startPath,
                   const QString &filter)
{
    if (mode == FileChooser::Save)
        return QFileDialog::getSaveFileName(nullptr, caption, startPath, filter);
    return QFileDialog::getOpenFileName(nullptr, caption, startPath, filter);
}

FileChooser::Chooser &currentChooser()
{
    static FileChooser::Chooser chooser = showDialog;
    return chooser;
}
} // namespace

QString FileChooser::choose(Mode mode, const QString &caption, const QString &startPath,
                            const QString &filter)
{
    return currentChooser()(mode, caption, startPath, filter);
}

void FileChooser::setChooser(const Chooser &chooser)
{
    currentChooser() = chooser ? chooser : Chooser(showDialog);
}
