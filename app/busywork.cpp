#include "app/busywork.h"

TBusyRules BusyRules(TBusyWork work)
{
    switch (work) {
    case TBusyWork::None:
    case TBusyWork::LookingUpMovie:
    case TBusyWork::SavingCopy:
        // The copy holds its source, the answer is for the item it was asked about.
        return {};
    case TBusyWork::ResolvingPage:
        // The page's stream would replace whatever was opened meanwhile.
        return {true, false};
    case TBusyWork::MakingSheet:
        // The sheet seeks the player frame by frame.
        return {true, true};
    }
    return {};
}

QString BusyText(TBusyWork work)
{
    switch (work) {
    case TBusyWork::None:
        return {};
    case TBusyWork::ResolvingPage:
        return QStringLiteral("Getting the link to the video...");
    case TBusyWork::LookingUpMovie:
        return QStringLiteral("Looking up movie information...");
    case TBusyWork::SavingCopy:
        return QStringLiteral("Saving a copy...");
    case TBusyWork::MakingSheet:
        return QStringLiteral("Making thumbnails...");
    }
    return {};
}
