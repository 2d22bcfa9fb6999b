#include "store/fileavailability.h"

#include <mutex>
#include <thread>

// The looking thread is never waited for: a check stuck on a dead mount must not hold
// up the program, not even its exit. It hands its answers over through this box, which
// the owner empties when it goes.
struct TFileAvailability::TMailbox {
    std::mutex Lock;
    TFileAvailability *Owner = nullptr; // not owned; cleared by the owner as it goes
};

TFileAvailability::TFileAvailability(TCheck check, QObject *parent)
    : QObject(parent)
    , FCheck(std::move(check))
    , FMailbox(std::make_shared<TMailbox>())
{
    FMailbox->Owner = this;
}

TFileAvailability::~TFileAvailability()
{
    const std::lock_guard<std::mutex> guard(FMailbox->Lock);
    FMailbox->Owner = nullptr;
}

std::optional<bool> TFileAvailability::Available(const QString &item) const
{
    const auto found = FAnswers.constFind(item);
    return found == FAnswers.cend() ? std::nullopt : std::optional<bool>(*found);
}

void TFileAvailability::Refresh(const QStringList &items)
{
    if (FLooking) {
        FWaiting = items;
        return;
    }
    Start(items);
}

void TFileAvailability::Start(const QStringList &items)
{
    FLooking = true;
    std::thread([check = FCheck, mailbox = FMailbox, items] {
        QHash<QString, bool> answers;
        for (const QString &item : items)
            answers.insert(item, check(item));
        const std::lock_guard<std::mutex> guard(mailbox->Lock);
        // Posting is safe from any thread while the owner cannot go away; a posted
        // call whose owner goes before it runs is dropped with it.
        if (TFileAvailability *owner = mailbox->Owner)
            QMetaObject::invokeMethod(owner, [owner, answers] { owner->Arrived(answers); }, Qt::QueuedConnection);
    }).detach();
}

void TFileAvailability::Arrived(const QHash<QString, bool> &answers)
{
    FLooking = false;
    for (auto it = answers.cbegin(); it != answers.cend(); ++it)
        FAnswers.insert(it.key(), it.value());
    if (FWaiting)
        Start(*std::exchange(FWaiting, std::nullopt));
    emit Changed();
}
