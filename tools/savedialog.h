#pragma once
// A save dialog of the main window: its filter and default extension, and the name
// last chosen with it, which it offers the next time.
#include <QString>

class QWidget;
class TPrompts;

class TSaveDialog {
public:
    QString Filter;     // "Name|*.ext"
    QString DefaultExt; // ".png"; empty: none
    QString FileName;   // the name last chosen

    // Asks for a file name; false when the user cancels. The chosen name, with the
    // default extension when it has none, is then in FileName.
    bool Execute(TPrompts &prompts, QWidget *parent);
};

// The PNG dialog that screenshots and thumbnail sheets share.
TSaveDialog PngSaveDialog();
