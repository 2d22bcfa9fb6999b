/*
 * Runs a supplied check over items on a worker thread and remembers the latest answer for each.
 * Refresh starts a run or parks its list while one is going. The worker returns its answers
 * through Arrived, which merges them, starts a parked list and signals; the worker itself touches
 * neither FAnswers nor FWaiting.
 */
#include "store/fileavailability.h"

#include "common/detachedwork.h"

TFileAvailability::TFileAvailability(TCheck check, QObject *parent)
    : QObject(parent)
    , FCheck(std::move(check))
    , FWork(new TDetachedWork(this))
{
}

std::optional<bool> TFileAvailability::Available(const QString &item) const
{
    const auto found = FAnswers.constFind(item);
    return found == FAnswers.cend() ? std::nullopt : std::optional<bool>(*found);
}

void TFileAvailability::Refresh(const QStringList &items)
{
    if (FWork->IsRunning()) {
        FWaiting = items;
        return;
    }
    Start(items);
}

void TFileAvailability::Start(const QStringList &items)
{
    // A check stuck on a dead mount holds only its own thread, never the program's exit.
    FWork->Run([this, check = FCheck, items]() -> std::function<void()> {
        QHash<QString, bool> answers;
        for (const QString &item : items)
            answers.insert(item, check(item));
        return [this, answers] { Arrived(answers); }; // runs on this object's thread
    });
}

void TFileAvailability::Arrived(const QHash<QString, bool> &answers)
{
    for (auto it = answers.cbegin(); it != answers.cend(); ++it)
        FAnswers.insert(it.key(), it.value());
    // Exchange empties FWaiting as it takes the list, so a parked request runs once.
    if (FWaiting)
        Start(*std::exchange(FWaiting, std::nullopt));
    emit Changed();
}
