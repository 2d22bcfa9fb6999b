#pragma once
// The program's command line: options first, then the items to open.
#include <QString>
#include <QStringList>

#include <optional>

#include "platform/platform.h"

struct TCommandLine {
    // --renderer=opengl or --renderer=embed; empty: the platform's default.
    std::optional<platform::TVideoOutput> Renderer;
    // --new-window: a window of its own even while another copy runs.
    bool NewWindow = false;
    // Everything after the options; the first one plays, all join the playlist.
    QStringList Items;
    // One message per option value that was not understood (the option is dropped).
    QStringList Errors;
    // -h/--help and --version: answered on standard output, then the program ends.
    bool Help = false;
    bool Version = false;
    // An option nobody knows: one line for standard error, and the program ends with
    // kUsageErrorStatus. Empty when every option was understood.
    QString UsageError;
};

inline constexpr int kUsageErrorStatus = 2;

// Options are taken only before the first item (or up to "--"), so a file whose name
// starts with "-" is still opened when it follows another item or "--". Qt's own
// options (-platform xcb, -style=fusion ...) are passed over with their values, so the
// raw arguments can be read before Qt removes them.
TCommandLine ParseCommandLine(const QStringList &arguments);

// The text of --help and of --version, each ending in a newline.
QString CommandLineHelp();
QString CommandLineVersion();
