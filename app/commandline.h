#pragma once
// The program's command line: options first, then the items to open.
#include <QString>
#include <QStringList>

#include <optional>

#include "platform/platform.h"

struct TCommandLine {
    // --renderer=opengl or --renderer=embed; empty: the platform's default.
    std::optional<platform::TVideoOutput> Renderer;
    // Everything after the options; the first one is opened at start.
    QStringList Items;
    // One message per option that was not understood (the option is dropped).
    QStringList Errors;
};

// Options are taken only before the first item, so a file whose name starts with
// "--" is still opened when it follows another item.
TCommandLine ParseCommandLine(const QStringList &arguments);
