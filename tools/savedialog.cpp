#include "tools/savedialog.h"

#include "platform/prompts.h"
#include "tools/pathrules.h"

bool TSaveDialog::Execute(TPrompts &prompts, QWidget *parent)
{
    const QString chosen = prompts.AskSaveFile(parent, TFileDialogRequest{Filter, DefaultExt, FileName});
    if (chosen.isEmpty())
        return false;
    // Some desktop dialogs ignore the default suffix; the name still gets it.
    FileName = WithDefaultExtension(chosen, DefaultExt);
    return true;
}

TSaveDialog PngSaveDialog()
{
    return TSaveDialog{QStringLiteral("PNG Image|*.png"), QStringLiteral(".png"), QString()};
}
