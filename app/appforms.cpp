/*
 * Builds the forms and wires them together: the returned struct owns them, while onCreated and the
 * main window get plain pointers.
 */
#include "app/appforms.h"

namespace {

// T needs a default constructor. The callback only borrows the form.
template <class T>
std::unique_ptr<T> Make(const std::function<void(QWidget *)> &onCreated)
{
    auto form = std::make_unique<T>();
    if (onCreated)
        onCreated(form.get());
    return form;
}

} // namespace

TAppForms CreateAppForms(const TMainWindowContext &context, const std::function<void(QWidget *)> &onCreated)
{
    TAppForms forms;
    forms.MainWindow = std::make_unique<TMainWindow>(context);
    if (onCreated)
        onCreated(forms.MainWindow.get());
    forms.ConfigDlg = Make<TConfigDlg>(onCreated);
    forms.InfoDlg = Make<TInfoDlg>(onCreated);
    forms.WebDlg = Make<TWebDlg>(onCreated);
    forms.AboutDlg = Make<TAboutDlg>(onCreated);
    forms.TubeDlg = Make<TTubeDlg>(onCreated);
    forms.MovieDlg = Make<TMovieDlg>(onCreated);
    // These pointers stay valid after the return, since moving a unique_ptr does not move the
    // object it owns.
    forms.MainWindow->SetDialogs({forms.ConfigDlg.get(), forms.InfoDlg.get(), forms.WebDlg.get(), forms.AboutDlg.get(),
                             forms.TubeDlg.get(), forms.MovieDlg.get()});
    return forms;
}
