#include "app/appforms.h"

namespace {

template <class T>
std::unique_ptr<T> Make(const std::function<void(QWidget *)> &onCreated)
{
    auto form = std::make_unique<T>();
    if (onCreated)
        onCreated(form.get());
    return form;
}

} // namespace

TAppForms CreateAppForms(const TForm1Context &context, const std::function<void(QWidget *)> &onCreated)
{
    TAppForms forms;
    forms.Form1 = std::make_unique<TForm1>(context);
    if (onCreated)
        onCreated(forms.Form1.get());
    forms.ConfigDlg = Make<TConfigDlg>(onCreated);
    forms.InfoDlg = Make<TInfoDlg>(onCreated);
    forms.WebDlg = Make<TWebDlg>(onCreated);
    forms.AboutDlg = Make<TAboutDlg>(onCreated);
    forms.TubeDlg = Make<TTubeDlg>(onCreated);
    forms.MovieDlg = Make<TMovieDlg>(onCreated);
    forms.Form1->SetDialogs({forms.ConfigDlg.get(), forms.InfoDlg.get(), forms.WebDlg.get(), forms.AboutDlg.get(),
                             forms.TubeDlg.get(), forms.MovieDlg.get()});
    return forms;
}
