#pragma once
// A save dialog of the main window: its filter and default extension, and the name
// last chosen with it, which it offers the next time.
#include <QString>

#include <functional>

class QWidget;
class TPrompts;

class TSaveDialog {
public:
    QString Filter;     // "Name|*.ext"
    QString DefaultExt; // ".png"; empty: none
    QString FileName;   // the name last chosen

    // Asks for a file name; false when the user cancels. The chosen name, with the
    // extension of the filter the user chose (else the default one) when it has none,
    // is then in FileName. When the extension makes it the name of a file that exists,
    // the user is asked whether to replace it; No goes back to the dialog.
    bool Execute(TPrompts &prompts, QWidget *parent);
};

// The extension a save dialog's filter entry gives a name typed without one: the
// entry's first pattern's (".m3u8" of "M3U playlist|*.m3u8;*.m3u"); fallback when the
// entry is not there or names no single extension ("*", "*.*").
QString FilterExtension(const QString &filter, int entry, const QString &fallback);

// The PNG dialog that screenshots and thumbnail sheets share.
TSaveDialog PngSaveDialog();

// Where the name typed into a save dialog leads. The dialog itself asked about
// replacing the name as typed; when the default extension changes it, nobody has yet
// asked about the file the new name stands for.
struct TSaveTarget {
    QString FileName;
    bool AskToReplace = false;
};
TSaveTarget SaveTargetFor(const QString &typed, const QString &defaultExt,
                          const std::function<bool(const QString &)> &exists);

// "copy.MKV already exists. ..." for the file at path.
QString ReplaceQuestion(const QString &path);
