#include "filechooser.h"

#include <QFileDialog>
#include <QRegularExpression>

namespace {
// The suffix of the filter's first pattern: "vcfg" for "Конфигурация (*.vcfg)".
QString suffixOf(const QString &filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    return pattern.match(filter).captured(1);
}

QString showDialog(FileChooser::Mode mode, const QString &caption, const QString &startPath,
                   const QString &filter)
{
    QFileDialog dialog(nullptr, caption, startPath, filter);
    if (mode == FileChooser::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // A name typed without a suffix is saved as a file the open dialog lists. The dialog
        // adds it itself, so that it asks before it overwrites the file of that name.
        dialog.setDefaultSuffix(suffixOf(filter));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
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
