// Corvena Video Player: creates the application and its seven forms and runs the loop.
#include "app/appforms.h"
#include "app/application.h"
#include "app/commandline.h"
#include "platform/displayloss.h"
#include "platform/dynlib.h"
#include "platform/platform.h"
#include "platform/prompts.h"
#include "platform/stopsignals.h"
#include "player/mpvplayer.h"
#include "player/outputmemory.h"
#include "playlist/itemaddress.h"

#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    platform::ReserveStandardDescriptors();
    // The window system is chosen before Qt starts, so the output option is read here
    // too; Qt's own options (which it removes later) may still stand before it.
    QStringList rawArguments;
    for (int i = 1; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    const TCommandLine early = ParseCommandLine(rawArguments);
    // Answered before Qt starts, so they need no display and open no window.
    if (!early.UsageError.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(early.UsageError));
        return kUsageErrorStatus;
    }
    if (early.Help || early.Version) {
        std::fputs(qPrintable(early.Help ? CommandLineHelp() : CommandLineVersion()), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    platform::KeepBrokenPipesFromEndingTheProgram();
    platform::PrepareApplication(early.Renderer);
    TQtPrompts prompts;
    TApplication app(argc, argv, prompts);
    platform::AfterApplicationCreated();
    // libmpv and the codecs it links are the largest part of the start: they load on a
    // thread of their own while the forms are made, and the player's load finds them.
    const platform::TLibraryPreload libmpvPreload(QString::fromLatin1(platform::kDefaultMPVLibrary));
    // Only the video panel needs its own X window; its siblings stay plain widgets.
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication::setApplicationName(QStringLiteral("Corvena Video Player"));
    QApplication::setDesktopFileName(QString::fromLatin1(platform::kDesktopId));

    const TCommandLine commandLine = ParseCommandLine(QApplication::arguments().mid(1));
    for (const QString &error : commandLine.Errors)
        std::fprintf(stderr, "%s\n", qPrintable(error));
    const platform::TVideoOutput output = commandLine.Renderer.value_or(platform::DefaultVideoOutput());

    // The outputs that worked here last time are tried first.
    const QString outputEnvironment = platform::OutputEnvironment();
    const QString outputMemoryFile = platform::OutputMemoryFile();
    const TOutputMemory outputMemory = ReadOutputMemory(outputMemoryFile);
    const QStringList playerOptions = ApplyOutputMemory(platform::PlayerOptions(), outputMemory, outputEnvironment,
                                                        QDateTime::currentDateTimeUtc());
    // Items from the command line or the desktop's file:// URLs, in the one form the
    // program keeps: absolute, decoded.
    TMainWindowContext context{prompts, QString(), ItemsFromInput(commandLine.Items, QDir::currentPath()), playerOptions};
    context.OutputLearner = TOutputLearner(outputMemoryFile, outputEnvironment, outputMemory);
    context.RendererMode = output == platform::TVideoOutput::OpenGL ? rmOpenGL : rmEmbedding;
    TAppForms forms = CreateAppForms(context);
    const platform::ConfigLocation config = platform::ConfigFiles();
    forms.MainWindow->SetConfigFile(config.WriteFile, config.ReadFile);
    QApplication::setWindowIcon(forms.MainWindow->windowIcon());
    // Closing the main window ends the program, even with a dialog still open.
    QObject::connect(forms.MainWindow.get(), &TMainWindow::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // Losing the display ends the program here, once, with the state saved. Made after
    // the QApplication (Qt sets its own Xlib handler then), before libmpv's output opens.
    const platform::TDisplayLossGuard displayLoss([&forms] { return forms.MainWindow->SaveAtDisplayLoss(); });
    // A logout's SIGTERM (and Ctrl+C, a closed terminal) closes the window as the user
    // would, so the resume point and settings are saved and the status is 0.
    const platform::TStopSignals stopSignals([&forms] { forms.MainWindow->close(); });
    forms.MainWindow->EnableDesktopIntegration();
    forms.MainWindow->show();
    return app.exec();
}
