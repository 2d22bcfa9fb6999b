// Corvena Video Player: creates the application and its seven forms and runs the loop.
#include "app/appforms.h"
#include "app/application.h"
#include "app/commandline.h"
#include "net/wikidata.h"
#include "platform/desktopsession.h"
#include "platform/displayloss.h"
#include "platform/dynlib.h"
#include "platform/platform.h"
#include "platform/prompts.h"
#include "platform/stopsignals.h"
#include "player/mpvplayer.h"
#include "player/outputmemory.h"
#include "playlist/itemaddress.h"
#include "store/inifile.h"
#include "store/settings.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {
// "Use one window", read before any window exists; on when config.ini does not say.
bool UsesOneWindow(const platform::ConfigLocation &config)
{
    const QString source = QFileInfo::exists(config.WriteFile) ? config.WriteFile : config.ReadFile;
    if (source.isEmpty())
        return true;
    const std::optional<TIniFile> ini = LoadIniFile(source);
    return !ini || ReadSettings(*ini).OneWindow;
}
} // namespace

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
    // Items from the command line or the desktop's file:// URLs, in the one form the
    // program keeps: absolute, decoded.
    const QStringList items = ItemsFromInput(commandLine.Items, QDir::currentPath());
    const platform::ConfigLocation config = platform::ConfigFiles();
    // A second start with items gives them to the window already open, unless asked not to.
    constexpr int kHandoverWaitMs = 1000;
    if (!items.isEmpty() && !commandLine.NewWindow && UsesOneWindow(config)
        && platform::HandItemsToRunningCopy(QString::fromLatin1(platform::kMediaBusName), items, kHandoverWaitMs))
        return 0;
    const platform::TVideoOutput output = commandLine.Renderer.value_or(platform::DefaultVideoOutput());

    // The outputs that worked here last time are tried first.
    const QString outputEnvironment = platform::OutputEnvironment();
    const QString outputMemoryFile = platform::OutputMemoryFile();
    const TOutputMemory outputMemory = ReadOutputMemory(outputMemoryFile);
    const QStringList playerOptions = ApplyOutputMemory(platform::PlayerOptions(), outputMemory, outputEnvironment,
                                                        QDateTime::currentDateTimeUtc());
    TMainWindowContext context{prompts, QString(), items, playerOptions};
    context.OutputLearner = TOutputLearner(outputMemoryFile, outputEnvironment, outputMemory);
    context.RendererMode = output == platform::TVideoOutput::OpenGL ? rmOpenGL : rmEmbedding;
    TAppForms forms = CreateAppForms(context);
    // A test seam: the window tests point the Wikidata lookup at a stand-in on loopback
    // (the API and Commons files below one root, "http://127.0.0.1:<port>").
    if (const QString wikidata = qEnvironmentVariable("CORVENA_WIKIDATA_BASE"); !wikidata.isEmpty())
        forms.MovieDlg->Wikidata = WikidataServiceAt(wikidata);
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
