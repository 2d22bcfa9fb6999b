#include "app/commandline.h"

namespace {
const QString kRendererOption = QStringLiteral("--renderer");
}

TCommandLine ParseCommandLine(const QStringList &arguments)
{
    TCommandLine result;
    int i = 0;
    for (; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        if (arg != kRendererOption && !arg.startsWith(kRendererOption + QLatin1Char('=')))
            break;
        const QString value = arg.mid(kRendererOption.size() + 1);
        if (value == QLatin1String("opengl"))
            result.Renderer = platform::TVideoOutput::OpenGL;
        else if (value == QLatin1String("embed"))
            result.Renderer = platform::TVideoOutput::Embedded;
        else
            result.Errors << QStringLiteral("Unknown video output \"%1\" in %2: use --renderer=opengl or "
                                            "--renderer=embed")
                                 .arg(value, arg);
    }
    result.Items = arguments.mid(i);
    return result;
}
