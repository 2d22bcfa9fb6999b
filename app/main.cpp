// Corvena Video Player: creates the application and its seven forms and runs the loop.
#include "app/appforms.h"
#include "app/application.h"
#include "platform/platform.h"
#include "platform/prompts.h"

int main(int argc, char **argv)
{
    platform::ReserveStandardDescriptors();
    platform::PrepareApplication();
    TQtPrompts prompts;
    TApplication app(argc, argv, prompts);
    platform::AfterApplicationCreated();
    // Only the video panel needs its own X window; its siblings stay plain widgets.
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication::setApplicationName(QStringLiteral("Corvena Video Player"));
    QApplication::setDesktopFileName(QString::fromLatin1(platform::kDesktopId));

    const QStringList arguments = QApplication::arguments().mid(1);

    const TForm1Context context{prompts, QString(), arguments, platform::PlayerOptions()};
    TAppForms forms = CreateAppForms(context);
    const platform::ConfigLocation config = platform::ConfigFiles();
    forms.Form1->SetConfigFile(config.WriteFile, config.ReadFile);
    QApplication::setWindowIcon(forms.Form1->windowIcon());
    // Closing the main window ends the program, even with a dialog still open.
    QObject::connect(forms.Form1.get(), &TForm1::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    forms.Form1->EnableDesktopIntegration();
    forms.Form1->show();
    return app.exec();
}
