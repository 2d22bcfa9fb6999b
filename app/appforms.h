#pragma once
// The seven forms of the program, created at start and kept until it ends.
#include <QWidget>

#include <functional>
#include <memory>

#include "app/mainwindow.h"
#include "dialogs/infodlg.h"
#include "dialogs/webdlg.h"
#include "dialogs/configdlg.h"
#include "dialogs/tubedlg.h"
#include "dialogs/moviedlg.h"
#include "dialogs/aboutdlg.h"

// Members are declared in creation order, so they are destroyed in reverse: the
// dialogs go before the main window.
struct TAppForms {
    std::unique_ptr<TMainWindow> MainWindow;
    std::unique_ptr<TConfigDlg> ConfigDlg;
    std::unique_ptr<TInfoDlg> InfoDlg;
    std::unique_ptr<TWebDlg> WebDlg;
    std::unique_ptr<TAboutDlg> AboutDlg;
    std::unique_ptr<TTubeDlg> TubeDlg;
    std::unique_ptr<TMovieDlg> MovieDlg;
};

// Creates the main window first (its creation touches no dialog), then the dialogs
// in order, and hands them to the main window. onCreated, when given, sees each form
// as soon as it exists.
TAppForms CreateAppForms(const TMainWindowContext &context, const std::function<void(QWidget *)> &onCreated = {});
