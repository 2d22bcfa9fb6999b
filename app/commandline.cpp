/*
 * Splits the arguments into the program's own options, Qt's options and the items to open.
 * ParseCommandLine walks the list from the front, gives renderer values to ReadRenderer and asks
 * QtOptionLength how many arguments a Qt option takes up; the place where it stops is where the
 * items start. Nothing is printed here and nothing ends the program: problems are recorded in
 * Errors or UsageError, and parsing goes on.
 */
#include "app/commandline.h"

namespace {
const QString kRendererOption = QStringLiteral("--renderer");

// Qt's own options as its application classes and the xcb plugin read them; Qt takes
// "--name" for "-name" too.
const char *const kQtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "session", "display", "geometry", "style", "stylesheet", "name", "title", "visual",
};
const char *const kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "qmljsdebugger"};

// 0: not a Qt option; 1: a Qt option standing alone; 2: one that takes the next argument.
int QtOptionLength(const QString &arg)
{
    // Strips one or two dashes and anything from "=" on. "-style=fusion" gives the name "style"
    // and the result 1; "-style" gives 2, because its value is the next argument.
    QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype equals = name.indexOf(QLatin1Char('='));
    const bool valueAttached = equals >= 0;
    if (valueAttached)
        name.truncate(equals);
    for (const char *option : kQtOptionsWithValue)
        if (name == QLatin1String(option))
            return valueAttached ? 1 : 2;
    for (const char *option : kQtFlags)
        if (name == QLatin1String(option))
            return 1;
    return 0;
}

// arg is the option as typed and serves only the message. An unknown value leaves Renderer as it
// was, so an earlier valid --renderer still counts.
void ReadRenderer(const QString &arg, const QString &value, TCommandLine &result)
{
    if (value == QLatin1String("opengl"))
        result.Renderer = platform::TVideoOutput::OpenGL;
    else if (value == QLatin1String("embed"))
        result.Renderer = platform::TVideoOutput::Embedded;
    else
        result.Errors << QStringLiteral("Unknown video output \"%1\" in %2: use --renderer=opengl or "
                                        "--renderer=embed")
                             .arg(value, arg);
}
} // namespace

// The list must not start with the program's own name: the first argument without a dash ends the
// options, and the name would become an item.
TCommandLine ParseCommandLine(const QStringList &arguments)
{
    TCommandLine result;
    qsizetype i = 0;
    while (i < arguments.size()) {
        const QString &arg = arguments[i];
        if (arg == QLatin1String("--")) {
            // Steps over the marker so that it does not become an item itself.
            ++i;
            break;
        }
        // "-" alone is a name, as for most programs.
        if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-"))
            break;
        // Moving on first makes i point at the argument that may be this option's value.
        ++i;
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            result.Help = true;
        else if (arg == QLatin1String("--version"))
            result.Version = true;
        else if (arg == QLatin1String("--new-window"))
            result.NewWindow = true;
        else if (arg.startsWith(kRendererOption + QLatin1Char('=')))
            ReadRenderer(arg, arg.mid(kRendererOption.size() + 1), result);
        else if (arg == kRendererOption && i < arguments.size()) {
            // Whatever comes next is taken as the value, even if it starts with a dash. When
            // --renderer is the last argument, the next branch reports an empty value instead.
            const QString &value = arguments[i++]; // "--renderer opengl"
            ReadRenderer(arg + QLatin1Char(' ') + value, value, result);
        } else if (arg == kRendererOption)
            ReadRenderer(arg, QString(), result);
        else if (const int length = QtOptionLength(arg))
            i += length - 1;
        else if (result.UsageError.isEmpty())
            result.UsageError = QStringLiteral("corvena-player: unknown option %1 (see corvena-player --help; "
                                               "put -- before a file whose name starts with -)")
                                    .arg(arg);
    }
    // A Qt option that lacks its value at the end pushes i past the list: for "-style" alone i
    // becomes 1, then 2, with a size of 1. The limit turns that into an empty list of items.
    result.Items = arguments.mid(std::min(i, arguments.size()));
    return result;
}

QString CommandLineHelp()
{
    // Kept in step with the man page (resources/desktop/corvena-player.1).
    return QStringLiteral(
        "Usage: corvena-player [OPTION]... [--] [FILE|FOLDER|ADDRESS]...\n"
        "Play local media files, folders of files, network streams and video-site pages.\n"
        "\n"
        "  --renderer=MODE  how the video is drawn: embed (libmpv draws into the window)\n"
        "                   or opengl (through libmpv's render API into an OpenGL surface)\n"
        "  --new-window     a window of its own even while the player already runs\n"
        "                   (otherwise the items go to the running window)\n"
        "  -h, --help       show this help and exit\n"
        "  --version        show the version and exit\n"
        "  --               end of the options: what follows is an item even when it\n"
        "                   starts with -\n"
        "\n"
        "Qt's own options (such as -platform) are accepted as well.\n"
        "See corvena-player(1) for the keys and files.\n");
}

QString CommandLineVersion()
{
    // CORVENA_VERSION must expand to a string literal, since it is joined with its neighbours at
    // compile time.
    return QStringLiteral("Corvena Video Player " CORVENA_VERSION "\n");
}
